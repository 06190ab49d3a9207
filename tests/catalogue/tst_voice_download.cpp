// Downloading and installing catalogue voices from a real HTTP host on
// 127.0.0.1 that drops connections, fails, redirects and crawls on request:
// resumption by Range, retries, sources in turn, refusals of wrong bytes, and
// that nothing is left behind and no installed voice is touched when it fails.
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>
#include <sys/mount.h>

#include "CatalogueFixture.h"
#include "CatalogueSource.h"
#include "DownloadedFiles.h"
#include "InstalledVoices.h"
#include "VoiceCatalogue.h"
#include "VoiceDownload.h"

using namespace Vexlora::Catalogue;

class TestVoiceDownload : public QObject {
  Q_OBJECT

  CatalogueFixture host_;
  QTemporaryDir home_;
  QNetworkAccessManager network_;

  QString voices() const { return home_.path() + "/voices"; }

  CatalogueVoice entry(const QJsonArray& files, qint64 installedBytes = 400000) {
    return VoiceCatalogue::parse(CatalogueFixture::catalogue({CatalogueFixture::voice(files, "vits-tiny-zh", installedBytes)}))
        .voices()
        .first();
  }

  // Runs a download to its end (installed or failed) within a deadline.
  VoiceDownload::State runToEnd(VoiceDownload& job) {
    QSignalSpy done(&job, &VoiceDownload::stateChanged);
    job.start();
    QDeadlineTimer deadline(30000);
    while ((job.state() == VoiceDownload::State::Downloading || job.state() == VoiceDownload::State::Installing) &&
           !deadline.hasExpired()) {
      done.wait(int(deadline.remainingTime()));
    }
    return job.state();
  }

  DownloadOptions quick() const {
    DownloadOptions options;
    options.retryDelaysMs = {20, 40};
    options.transferTimeoutMs = 5000;
    return options;
  }

  int requestsFor(const QString& kind) const {
    int n = 0;
    for (const QJsonValue& r : host_.log()) n += r.toArray()[0].toString().startsWith("/" + kind + "/");
    return n;
  }

 private slots:
  void initTestCase() { QVERIFY2(host_.setUp(), qPrintable(host_.error)); }
  void cleanup() { QDir(voices()).removeRecursively(); }

  // Through a redirect, then installed: the voice folder is there, the
  // partial folder is gone.
  // A second file (a Matcha model's vocoder) lands in the voice's folder.
  void downloadsAndInstalls() {
    QFile extra(host_.served + "/vocoder-extra.onnx");
    QVERIFY(extra.open(QIODevice::WriteOnly));
    extra.write(QByteArray(5000, 'v'));
    extra.close();
    VoiceDownload job(entry({host_.file({host_.url("redirect")}), host_.file({host_.url("files", "vocoder-extra.onnx")}, "vocoder-extra.onnx")}),
                      voices(), &network_, quick());
    QSignalSpy installed(&job, &VoiceDownload::installed);
    QCOMPARE(runToEnd(job), VoiceDownload::State::Installed);
    QCOMPARE(installed.count(), 1);
    QCOMPARE(job.installedFolder(), voices() + "/vits-tiny-zh");
    QCOMPARE(QFileInfo(voices() + "/vits-tiny-zh/vocoder-extra.onnx").size(), 5000);
    QCOMPARE(InstalledVoices(voices()).state(job.voice()), VoiceState::Installed);
    QCOMPARE(CatalogueFixture::listing(voices()).contains(".downloading"), false);
    QCOMPARE(job.received(), 0);
  }

  // The host closes the connection halfway: the second request asks for
  // the rest only, and the voice installs.
  void resumesADroppedConnectionWithRange() {
    VoiceDownload job(entry({host_.file({host_.url("drop")})}), voices(), &network_, quick());
    QVERIFY2(runToEnd(job) == VoiceDownload::State::Installed, qPrintable(job.errorMessage()));
    QStringList ranges;
    for (const QJsonValue& r : host_.log()) {
      if (r.toArray()[0].toString().startsWith("/drop/")) ranges << r.toArray()[1].toString();
    }
    const qint64 half = host_.archive().size() / 2;
    // Qt may send the first request again on its own when the connection
    // breaks early (both without Range); once the partial file is resumed,
    // every request asks only for the rest, and the checksum has passed.
    QVERIFY2(ranges.size() >= 2 && ranges.first().isEmpty(), qPrintable(ranges.join(',')));
    const qsizetype resumed = ranges.indexOf(QStringLiteral("bytes=%1-").arg(half));
    QVERIFY2(resumed > 0, qPrintable(ranges.join(',')));
    for (qsizetype i = resumed; i < ranges.size(); ++i) QVERIFY2(!ranges[i].isEmpty(), qPrintable(ranges.join(',')));
  }

  // Stopped in the middle (the program closed), started again by a new
  // object: the partial file is kept and resumed, not fetched again.
  void resumesAfterARestart() {
    const CatalogueVoice voice = entry({host_.file({host_.url("slow")})});
    qint64 kept = 0;
    {
      VoiceDownload first(voice, voices(), &network_, quick());
      first.start();
      QTRY_VERIFY_WITH_TIMEOUT(first.received() > 40000, 10000);
      first.pause();
      QCOMPARE(first.state(), VoiceDownload::State::Paused);
      kept = QFileInfo(voices() + "/.downloading/vits-tiny-zh/vits-tiny-zh.tar.bz2").size();
      QVERIFY(kept > 0);
    }
    // What a start does with partial folders: a catalogue voice's stays.
    DownloadedFiles::removeStale(voices(), VoiceCatalogue::parse(CatalogueFixture::catalogue({CatalogueFixture::voice({host_.file({host_.url("slow")})})})));
    QCOMPARE(InstalledVoices(voices()).state(voice), VoiceState::Partial);
    VoiceDownload second(voice, voices(), &network_, quick());
    QCOMPARE(second.received(), kept);
    QCOMPARE(runToEnd(second), VoiceDownload::State::Installed);
    const QJsonArray log = host_.log();
    QCOMPARE(log.last().toArray()[1].toString(), QStringLiteral("bytes=%1-").arg(kept));
  }

  void retriesServerErrorsThenSucceeds() {
    VoiceDownload job(entry({host_.file({host_.url("flaky/2")})}), voices(), &network_, quick());
    QCOMPARE(runToEnd(job), VoiceDownload::State::Installed);
    QCOMPARE(requestsFor("flaky"), 3);
  }

  // The first source fails for good; the next one (the mirror) is used. A
  // mirror base from the settings is tried before either.
  void triesSourcesInTurn() {
    VoiceDownload job(entry({host_.file({host_.url("missing"), host_.url("files")})}), voices(), &network_, quick());
    QCOMPARE(runToEnd(job), VoiceDownload::State::Installed);
    QDir(voices()).removeRecursively();

    DownloadOptions mirrored = quick();
    mirrored.mirrorBase = QStringLiteral("http://127.0.0.1:%1/flaky/0/").arg(host_.port);
    VoiceDownload viaMirror(entry({host_.file({host_.url("missing")})}), voices(), &network_, mirrored);
    QCOMPARE(runToEnd(viaMirror), VoiceDownload::State::Installed);
    QCOMPARE(host_.log().last().toArray()[0].toString(), "/flaky/0/missing/vits-tiny-zh.tar.bz2");
  }

  // Refusals: each names what went wrong, installs nothing and leaves no
  // partial folder behind.
  void refusesBadDownloads_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QByteArray>("sha256");
    QTest::addColumn<QString>("message");
    const QByteArray wrongSum(64, 'a');
    QTest::newRow("404") << "missing" << qint64(-1) << QByteArray() << "127.0.0.1：服务器上没有这个文件（404）";
    QTest::newRow("redirect to file://") << "redirect-file" << qint64(-1) << QByteArray() << "重定向到不允许的地址“file:///etc/passwd”";
    QTest::newRow("wrong size") << "files" << qint64(1234) << QByteArray() << "大小不对";
    QTest::newRow("wrong checksum") << "files" << qint64(-1) << wrongSum << "校验和不对";
  }
  void refusesBadDownloads() {
    QFETCH(QString, kind);
    QFETCH(qint64, bytes);
    QFETCH(QByteArray, sha256);
    QFETCH(QString, message);
    VoiceDownload job(entry({host_.file({host_.url(kind)}, "vits-tiny-zh.tar.bz2", bytes, sha256)}), voices(), &network_, quick());
    QSignalSpy failed(&job, &VoiceDownload::failed);
    QCOMPARE(runToEnd(job), VoiceDownload::State::Failed);
    QCOMPARE(failed.count(), 1);
    QVERIFY2(job.errorMessage().contains(message), qPrintable(job.errorMessage()));
    if (kind == "missing") QVERIFY(job.errorMessage().contains("镜像"));
    QCOMPARE(CatalogueFixture::listing(voices()), QString());
  }

  // A download that fails its check never reaches an installed voice of
  // the same name: every file stays as it was.
  void leavesAnInstalledVoiceAlone() {
    VoiceDownload good(entry({host_.file({host_.url("files")})}), voices(), &network_, quick());
    QCOMPARE(runToEnd(good), VoiceDownload::State::Installed);
    const QString before = CatalogueFixture::listing(voices());
    const QByteArray model = [this] {
      QFile f(voices() + "/vits-tiny-zh/model.onnx");
      f.open(QIODevice::ReadOnly);
      return f.readAll();
    }();
    VoiceDownload bad(entry({host_.file({host_.url("files")}, "vits-tiny-zh.tar.bz2", -1, QByteArray(64, 'b'))}), voices(),
                      &network_, quick());
    QCOMPARE(runToEnd(bad), VoiceDownload::State::Failed);
    QCOMPARE(CatalogueFixture::listing(voices()), before);
    QFile after(voices() + "/vits-tiny-zh/model.onnx");
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), model);
  }

  // Archives that pass the size and checksum but are no voice: the
  // installer's refusal reaches the person, nothing is installed.
  void showsTheInstallersRefusal_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("truncated") << "truncated.tar.bz2" << "无法安装语音包";
    QTest::newRow("path out of the folder") << "hostile.tar" << "指向包外";
  }
  void showsTheInstallersRefusal() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    if (name == "truncated.tar.bz2") {
      QFile f(host_.served + "/" + name);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(host_.archive().left(host_.archive().size() / 3));
    } else {
      QProcess tar;
      QDir(host_.dir.path()).mkpath("h/voice");
      QFile::copy(host_.dir.path() + "/source/vits-tiny-zh/tokens.txt", host_.dir.path() + "/h/voice/tokens.txt");
      tar.start("tar", {"-cf", host_.served + "/" + name, "-C", host_.dir.path() + "/h/voice", "--transform", "s,^,../,", "tokens.txt"});
      QVERIFY(tar.waitForFinished() && tar.exitCode() == 0);
    }
    VoiceDownload job(entry({host_.file({host_.url("files", name)}, name)}), voices(), &network_, quick());
    QCOMPARE(runToEnd(job), VoiceDownload::State::Failed);
    QVERIFY2(job.errorMessage().contains(message), qPrintable(job.errorMessage()));
    QCOMPARE(CatalogueFixture::listing(voices()), QString());
  }

  // 取消 during a slow transfer: no partial file, no folder.
  void cancelLeavesNothing() {
    VoiceDownload job(entry({host_.file({host_.url("slow")})}), voices(), &network_, quick());
    job.start();
    QTRY_VERIFY_WITH_TIMEOUT(job.received() > 20000, 10000);
    job.cancel();
    QCOMPARE(job.state(), VoiceDownload::State::Cancelled);
    QCOMPARE(CatalogueFixture::listing(voices()), QString());
  }

  // A disk too small: refused before a byte is fetched when the catalogue's
  // sizes do not fit; a write failure when the bytes are larger than told.
  void fullDisk() {
    const QString disk = home_.path() + "/small";
    QDir().mkpath(disk);
    if (::mount("tmpfs", disk.toLocal8Bit().constData(), "tmpfs", 0, "size=200k") != 0) QSKIP("cannot mount a tmpfs here (needs root)");
    const auto unmount = qScopeGuard([&] { ::umount(disk.toLocal8Bit().constData()); });
    const int before = host_.log().size();
    VoiceDownload tooLarge(entry({host_.file({host_.url("files")})}, 50000000), disk + "/voices", &network_, quick());
    QCOMPARE(runToEnd(tooLarge), VoiceDownload::State::Failed);
    QVERIFY2(tooLarge.errorMessage().contains("磁盘空间不足"), qPrintable(tooLarge.errorMessage()));
    QCOMPARE(host_.log().size(), before);

    QJsonObject understated = host_.file({host_.url("files")});
    understated.remove("bytes");
    QJsonObject voiceJson = CatalogueFixture::voice({understated}, "vits-tiny-zh", 1000);
    voiceJson["downloadBytes"] = 1000;
    const CatalogueVoice small = VoiceCatalogue::parse(CatalogueFixture::catalogue({voiceJson})).voices().first();
    VoiceDownload overflow(small, disk + "/voices", &network_, quick());
    QCOMPARE(runToEnd(overflow), VoiceDownload::State::Failed);
    QVERIFY2(overflow.errorMessage().contains("磁盘已满"), qPrintable(overflow.errorMessage()));
  }

  void removesAnInstalledVoice() {
    VoiceDownload job(entry({host_.file({host_.url("files")})}), voices(), &network_, quick());
    QCOMPARE(runToEnd(job), VoiceDownload::State::Installed);
    const qint64 freed = InstalledVoices(voices()).remove(job.voice());
    QVERIFY2(freed > 300000, qPrintable(QString::number(freed)));
    QCOMPARE(InstalledVoices(voices()).state(job.voice()), VoiceState::NotInstalled);
    QCOMPARE(CatalogueFixture::listing(voices()), QString());
  }
};

QTEST_GUILESS_MAIN(TestVoiceDownload)
#include "tst_voice_download.moc"
