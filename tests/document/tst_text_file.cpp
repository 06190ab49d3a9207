#include <signal.h>
#include <sys/stat.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "TestFiles.h"
#include "MemoText.h"
#include "TextFile.h"

using namespace Vexlora;

namespace {

// Runs `f`, which must throw std::runtime_error with exactly `message`.
template <typename F>
void expectError(F f, const QString& message) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    QCOMPARE(QString::fromUtf8(e.what()), message);
    return;
  }
  QFAIL("no error");
}

}  // namespace

class TestTextFile : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  QString path(const QString& name) const { return dir_.filePath(name); }

 private slots:
  void init() { qputenv("LC_ALL", "C.UTF-8"); }

  void openThenSaveKeepsTheBytes_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTF-16LE with mark") << QByteArray::fromHex("fffe2d4e0d000a0040d800dc") << u"中\r\n𠀀"_qs;
    QTest::newRow("GB18030") << QByteArray::fromHex("d6d00d0a95328236") << u"中\r\n𠀀"_qs;
    QTest::newRow("UTF-8 without mark") << u"中\r\n𠀀"_qs.toUtf8() << u"中\r\n𠀀"_qs;
  }
  void openThenSaveKeepsTheBytes() {
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    TestSupport::putFile(path("in.txt"), file);
    const DecodedText decoded = TextFile::read(path("in.txt"));
    QCOMPARE(decoded.text, text);
    TestSupport::putFile(path("out.txt"), "an older, longer file that is replaced");
    TextFile::write(path("out.txt"), decoded.text, decoded.encoding);
    QCOMPARE(TestSupport::fileContents(path("out.txt")).toHex(' '), file.toHex(' '));
  }

  // The reasons are the system's, in Chinese, as the sound-file exports give them.
  void unreadableFiles() {
    QVERIFY(QDir::setCurrent(dir_.path()));
    const QString missing = QDir(dir_.path()).absoluteFilePath("missing.txt");
    expectError([] { TextFile::read("missing.txt"); },
                QStringLiteral("Cannot open file \"%1\". 文件或文件夹不存在").arg(missing));
    QVERIFY(QDir(dir_.path()).mkpath("folder.txt"));
    expectError([&] { TextFile::read(path("folder.txt")); },
                QStringLiteral("Cannot open file \"%1\". 这是一个文件夹").arg(path("folder.txt")));
    // A FIFO without a writer would block the open itself, then every read.
    QCOMPARE(::mkfifo(QFile::encodeName(path("fifo.txt")).constData(), 0644), 0);
    expectError([&] { TextFile::read(path("fifo.txt")); },
                QStringLiteral("Cannot open file \"%1\". 这不是普通文件，而是管道、设备或套接字").arg(path("fifo.txt")));
    expectError([&] { TextFile::read("/dev/zero"); },
                QStringLiteral("Cannot open file \"/dev/zero\". 这不是普通文件，而是管道、设备或套接字"));
  }

  void uncreatableFiles() {
    const QString inMissingFolder = path("no-such-folder/out.txt");
    expectError([&] { TextFile::write(inMissingFolder, u"x"_qs, TextEncoding::utf8()); },
                QStringLiteral("Cannot create file \"%1\". 文件或文件夹不存在").arg(inMissingFolder));
    QVERIFY(QDir(dir_.path()).mkpath("taken.txt"));
    expectError([&] { TextFile::write(path("taken.txt"), u"x"_qs, TextEncoding::utf8()); },
                QStringLiteral("Cannot create file \"%1\". 这是一个文件夹").arg(path("taken.txt")));
  }

  // Save replaces only what the WAV export may replace: a regular file the
  // user may write, also through a link (which stays a link); a FIFO, a
  // read-only file (also through a link) and a folder are left as they were.
  void saveTargets_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("written");
    QTest::newRow("regular file") << "regular" << true;
    QTest::newRow("link to a regular file") << "link" << true;
    QTest::newRow("FIFO") << "fifo" << false;
    QTest::newRow("mode 444 file") << "readonly" << false;
    QTest::newRow("link to a mode 444 file") << "link-readonly" << false;
  }
  void saveTargets() {
    QFETCH(QString, kind);
    QFETCH(bool, written);
    QTemporaryDir folder;
    const QString target = folder.filePath("doc.txt"), real = folder.filePath("real.txt");
    const QString file = kind.startsWith("link") ? real : target;
    if (kind == "fifo") {
      QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0644), 0);
    } else {
      TestSupport::putFile(file, "earlier text");
      if (kind.endsWith("readonly")) QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
      if (kind.startsWith("link")) QVERIFY(QFile::link("real.txt", target));
    }
    bool refused = false;
    try {
      TextFile::write(target, u"新的"_qs, TextEncoding::ansi("UTF-8"));
    } catch (const std::runtime_error& e) {
      refused = QString::fromUtf8(e.what()).startsWith(QStringLiteral("Cannot create file \"%1\".").arg(target));
    }
    QCOMPARE(refused, !written);
    if (kind != "fifo") QCOMPARE(TestSupport::fileContents(file), written ? u"新的"_qs.toUtf8() : QByteArray("earlier text"));
    QCOMPARE(QFileInfo(target).isSymLink(), kind.startsWith("link"));
    if (kind == "fifo") QVERIFY(!QFileInfo(target).isFile());
  }

  // The disk fills up in the middle of a Save (a file size limit stands in
  // for a full disk): the earlier file stays as it was and nothing is left
  // behind.
  void failedSaveLeavesTheEarlierFile() {
    QTemporaryDir folder;
    const QString target = folder.filePath("doc.txt");
    TestSupport::putFile(target, "earlier text");
    const QString big(100000, u'字');

    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    try {
      TextFile::write(target, big, TextEncoding::ansi("UTF-8"));
    } catch (const std::runtime_error& e) {
      message = QString::fromUtf8(e.what());
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    QCOMPARE(message, QStringLiteral("Cannot create file \"%1\". 文件超出了允许的大小").arg(target));
    QCOMPARE(TestSupport::fileContents(target), QByteArray("earlier text"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.txt"});
  }

  // The capacity counts the characters as the file holds them: a CR LF
  // pair as two, a lone LF as one, although the document text holds every
  // break as CR LF.
  void capacity_data() {
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<qsizetype>("characters");
    QTest::addColumn<bool>("fits");
    QTest::newRow("LF, at the capacity") << QByteArray("\n") << kMemoCapacity << true;
    QTest::newRow("LF, one more") << QByteArray("\n") << kMemoCapacity + 1 << false;
    QTest::newRow("CR LF, at the capacity") << QByteArray("\r\n") << kMemoCapacity << true;
    QTest::newRow("CR LF, one more") << QByteArray("\r\n") << kMemoCapacity + 2 << false;
    QTest::newRow("mixed, at the capacity") << QByteArray("\r\n\n") << kMemoCapacity - kMemoCapacity % 3 << true;
    QTest::newRow("mixed, one more") << QByteArray("\r\n\n") << kMemoCapacity - kMemoCapacity % 3 + 3 << false;
  }
  void capacity() {
    QFETCH(QByteArray, unit);
    QFETCH(qsizetype, characters);
    QFETCH(bool, fits);
    TestSupport::putFile(path("big.txt"), unit.repeated(characters / unit.size()));
    if (fits) {
      const DecodedText decoded = TextFile::read(path("big.txt"));
      QCOMPARE(decoded.text.size(), characters / unit.size() * (unit.count('\n') * 2));
    } else {
      expectError([&] { TextFile::read(path("big.txt")); }, QStringLiteral("Text exceeds memo capacity. 文件里的文字超过了文本区能容纳的上限（1677 万个字符），无法打开。"));
    }
    QFile::remove(path("big.txt"));
  }

  // A file far larger than the capacity is refused without reading it.
  void hugeFileIsRefusedUnread() {
    QFile file(path("huge.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(qint64(8) * 1024 * 1024 * 1024));  // sparse: takes no disk space
    file.close();
    expectError([&] { TextFile::read(path("huge.txt")); }, QStringLiteral("Text exceeds memo capacity. 文件里的文字超过了文本区能容纳的上限（1677 万个字符），无法打开。"));
    file.remove();
  }

  // In a legacy locale, files without a mark that are not UTF-8 are in its
  // code page. A small
  // Big5 locale is compiled for the test when localedef and the charmap are
  // there.
  void legacyLocale() {
    const QString localedef = QStandardPaths::findExecutable("localedef");
    if (localedef.isEmpty() || !QFile::exists("/usr/share/i18n/charmaps/BIG5.gz"))
      QSKIP("localedef or the BIG5 charmap is missing");
    QTemporaryDir locales;
    TestSupport::putFile(locales.filePath("ctype"), "LC_CTYPE\ncopy \"POSIX\"\nEND LC_CTYPE\n");
    QProcess::execute(localedef, {"-c", "-i", locales.filePath("ctype"), "-f", "BIG5", locales.filePath("zh_TW.BIG5")});
    if (!QFile::exists(locales.filePath("zh_TW.BIG5/LC_CTYPE"))) QSKIP("localedef could not compile a Big5 locale");

    qputenv("LOCPATH", locales.path().toLocal8Bit());
    qputenv("LC_ALL", "zh_TW.BIG5");
    TestSupport::putFile(path("big5.txt"), QByteArray::fromHex("a4a4a4e50a"));
    // A UTF-8 file is UTF-8 there as well, and saved unchanged byte for byte.
    TestSupport::putFile(path("utf8.txt"), u"中文。\n"_qs.toUtf8());
    const DecodedText decoded = TextFile::read(path("big5.txt"));
    const DecodedText utf8 = TextFile::read(path("utf8.txt"));
    qunsetenv("LOCPATH");
    QCOMPARE(decoded.encoding, TextEncoding::ansi("BIG5"));
    QCOMPARE(decoded.text, u"中文\r\n"_qs);
    QCOMPARE(utf8.encoding, TextEncoding::ansi("UTF-8"));
    QCOMPARE(utf8.text, u"中文。\r\n"_qs);
    TextFile::write(path("utf8.txt"), utf8.text, utf8.format());
    QCOMPARE(TestSupport::fileContents(path("utf8.txt")), u"中文。\n"_qs.toUtf8());
  }
};

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_text_file.moc"
