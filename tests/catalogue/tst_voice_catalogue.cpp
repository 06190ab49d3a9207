// The catalogue document: the shipped one is valid and lists Chinese voices
// first; a damaged or hostile one is refused with a reason, and the program
// falls back to the shipped one; leftovers in the partial folder are removed.
#include <QtTest>

#include <unistd.h>

#include "AbandonedInstallations.h"
#include "CatalogueSource.h"
#include "CrashLeftovers.h"
#include "DownloadedFiles.h"
#include "VoiceCatalogue.h"

using namespace Vexlora::Catalogue;

namespace {

QByteArray withVoice(const QString& voiceJson) {
  return QStringLiteral(R"({"format":1,"version":3,"voices":[%1]})").arg(voiceJson).toUtf8();
}

const QString kGoodVoice = QStringLiteral(
    R"({"id":"v1","name":"甲","languages":["zh"],"speakers":2,"downloadBytes":10,"installedBytes":20,"licence":"MIT","quality":"",)"
    R"("files":[{"name":"v1.tar.bz2","urls":["https://a.example/v1.tar.bz2","http://b.example/v1.tar.bz2"],"bytes":10,)"
    R"("sha256":"0000000000000000000000000000000000000000000000000000000000000000"}]})");

}  // namespace

class TestVoiceCatalogue : public QObject {
  Q_OBJECT

 private slots:
  void shippedCatalogueIsValidChineseFirst() {
    const VoiceCatalogue shipped = VoiceCatalogue::shipped();
    QVERIFY(shipped.voices().size() >= 5);
    QVERIFY(shipped.voices().first().languages.contains("zh"));
    bool english = false;
    for (const CatalogueVoice& v : shipped.voices()) {
      QVERIFY2(!english || !v.languages.contains("zh"), qPrintable(v.id + " comes after an English-only voice"));
      english = english || !v.languages.contains("zh");
      for (const CatalogueFile& f : v.files) QVERIFY2(f.urls.size() >= 2, qPrintable(v.id + ": a release URL and a mirror"));
    }
    // A Matcha model names its vocoder as a second file.
    QCOMPARE(shipped.find("matcha-icefall-zh-baker")->files.size(), 2);
  }

  void parsesAGoodEntry() {
    const VoiceCatalogue c = VoiceCatalogue::parse(withVoice(kGoodVoice));
    QCOMPARE(c.version(), 3);
    const CatalogueVoice& v = c.voices().first();
    QCOMPARE(v.speakers, 2);
    QCOMPARE(v.files.first().urls.size(), 2);
    QCOMPARE(v.files.first().bytes, 10);
    QCOMPARE(v.languageNames(), "中文");
  }

  void refusesBrokenDocuments_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not json") << QByteArray("{\"format\":1,") << "不是有效的 JSON";
    QTest::newRow("other format") << QByteArray(R"({"format":2,"version":1,"voices":[]})") << "格式版本";
    QTest::newRow("no voices") << QByteArray(R"({"format":1,"version":1,"voices":[]})") << "1 到 1000";
    QString v = kGoodVoice;
    QTest::newRow("path in id") << withVoice(QString(v).replace(R"("id":"v1")", R"("id":"../v1")")) << "不能用作文件名";
    QTest::newRow("dot file name") << withVoice(QString(v).replace(R"("name":"v1.tar.bz2")", R"("name":".hidden")")) << "不能用作文件名";
    QTest::newRow("file url") << withVoice(QString(v).replace("https://a.example/v1.tar.bz2", "file:///etc/passwd")) << "不是 http(s)";
    QTest::newRow("bad checksum") << withVoice(QString(v).replace(QString(64, '0'), "xyz")) << "sha256";
    QTest::newRow("negative size") << withVoice(QString(v).replace(R"("downloadBytes":10)", R"("downloadBytes":-5)")) << "downloadBytes";
    QTest::newRow("missing licence") << withVoice(QString(v).replace(R"("licence":"MIT",)", "")) << "licence";
    QTest::newRow("twice") << withVoice(v + "," + v) << "出现两次";
  }
  void refusesBrokenDocuments() {
    QFETCH(QByteArray, json);
    QFETCH(QString, reason);
    try {
      VoiceCatalogue::parse(json);
      QFAIL("accepted");
    } catch (const std::runtime_error& e) {
      const QString message = QString::fromUtf8(e.what());
      QVERIFY2(message.startsWith("语音目录有误") && message.contains(reason), qPrintable(message));
    }
  }

  // A damaged catalogue file: the shipped one is used, and the message says
  // which file and why.
  void damagedFileFallsBackToShipped() {
    QTemporaryDir dir;
    const QString path = dir.path() + "/damaged.json";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(R"({"format":1,"version":9,"voices":[{"id":)");
    f.close();
    CatalogueSettings settings;
    settings.catalogueFile = path;
    const LoadedCatalogue loaded = CatalogueSource::load(settings);
    QVERIFY2(loaded.warning.contains(path) && loaded.warning.contains("已改用程序自带的语音目录"), qPrintable(loaded.warning));
    QCOMPARE(loaded.catalogue.version(), VoiceCatalogue::shipped().version());
    QVERIFY(loaded.origin.isEmpty());
  }

  // At start, what a killed program left goes: an abandoned installation,
  // a half-done removal, the partial download of a voice no catalogue
  // lists. What another process holds a lock on (an installation, removal
  // or download under way) stays, as do resumable parts and voices.
  void crashLeftoversGoUnlessHeld() {
    QTemporaryDir dir;
    const QString root = DownloadedFiles::partialRoot(dir.path());
    const QStringList folders{".installing-dead", ".installing-busy", ".removing-old", ".removing-busy",
                              ".downloading/gone", ".downloading/busy", ".downloading/v1", "v3"};
    for (const QString& folder : folders) QVERIFY(QDir().mkpath(dir.filePath(folder + "/inner")));
    QFile part(root + "/v1/v1.tar.bz2");
    QVERIFY(part.open(QIODevice::WriteOnly));
    part.write("1234");
    part.close();
    std::vector<int> locks;
    for (const char* busy : {".installing-busy", ".removing-busy", ".downloading/busy"}) {
      locks.push_back(Vexlora::Engine::lockInstallationFolder(QFile::encodeName(dir.filePath(busy)).toStdString()));
      QVERIFY(locks.back() >= 0);
    }
    CrashLeftovers::remove(dir.path(), VoiceCatalogue::parse(withVoice(kGoodVoice)));
    for (const int fd : locks) ::close(fd);
    for (const QString& folder : folders) {
      const bool kept = folder.contains("busy") || folder == ".downloading/v1" || folder == "v3";
      QVERIFY2(QFileInfo::exists(dir.filePath(folder)) == kept, qPrintable(folder));
    }
    QVERIFY(QFileInfo::exists(root + "/v1/v1.tar.bz2"));

    // At start it runs on a worker thread, with the catalogue in use.
    CrashLeftovers::removeInBackground(dir.path());
    QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
    QVERIFY(!QFileInfo::exists(dir.filePath(".installing-busy")));
    QVERIFY(!QFileInfo::exists(dir.filePath(".removing-busy")));
    QVERIFY(QFileInfo::exists(dir.filePath("v3")));
  }

  // Leftovers: folders of voices no catalogue lists, unknown files, a
  // partial file longer than its known size and a half-removed voice go; a
  // resumable part and installed voices stay.
  void removesStalePartials() {
    QTemporaryDir dir;
    const QString root = DownloadedFiles::partialRoot(dir.path());
    auto write = [&](const QString& relative, int bytes) {
      QDir().mkpath(QFileInfo(root + "/" + relative).absolutePath());
      QFile f(root + "/" + relative);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QByteArray(bytes, 'x'));
    };
    write("v1/v1.tar.bz2", 4);       // resumable: kept
    write("v1/other.bin", 4);        // no file of the voice
    write("gone/gone.tar.bz2", 4);   // no such voice
    QVERIFY(QDir().mkpath(dir.path() + "/.removing-v2/inner"));  // a removal a crash cut short
    QVERIFY(QDir().mkpath(dir.path() + "/v3"));                   // an installed voice: untouched
    const VoiceCatalogue c = VoiceCatalogue::parse(withVoice(kGoodVoice));
    DownloadedFiles::removeStale(dir.path(), c);
    QVERIFY(!QFileInfo::exists(dir.path() + "/.removing-v2"));
    QVERIFY(QFileInfo(dir.path() + "/v3").isDir());
    QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"v1"});
    QCOMPARE(QDir(root + "/v1").entryList(QDir::Files | QDir::Hidden), QStringList{"v1.tar.bz2"});
    write("v1/v1.tar.bz2", 11);      // longer than the catalogue's 10 bytes: cannot be resumed
    DownloadedFiles::removeStale(dir.path(), c);
    QVERIFY(!QFileInfo::exists(root));
  }
};

QTEST_GUILESS_MAIN(TestVoiceCatalogue)
#include "tst_voice_catalogue.moc"
