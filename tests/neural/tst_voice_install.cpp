// Installing a voice from an archive or a folder: published layouts go in
// under their own name; hostile archives (paths out of the folder, links,
// special files, sizes past the limits or the disk, sparse members, models
// the voice list would not take) are refused before anything is written
// outside a hidden folder in the voices folder, and that is gone again
// afterwards, or at the next installation when one was killed.
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <archive.h>
#include <archive_entry.h>

#include <fstream>
#include <sys/mount.h>
#include <unistd.h>

#include "AbandonedInstallations.h"
#include "VoiceInstaller.h"

using namespace Vexlora::Engine;

namespace {

struct Member {
  enum Kind { File, Folder, Symlink, Hardlink, Fifo } kind = File;
  std::string name;
  std::string content;  // or the link's target
};
using Members = std::vector<Member>;

Member file(const std::string& name, const std::string& content = "x") { return {Member::File, name, content}; }
// The smallest file the engine reads as an ONNX model: ir_version 7 and an
// empty graph.
const std::string kModel("\x08\x07\x3a\x00", 4);

// A .tar.bz2 written with libarchive, so that any name or link can be put in.
bool writeArchive(const QString& path, const Members& members) {
  archive* a = archive_write_new();
  archive_write_add_filter_bzip2(a);
  archive_write_set_format_pax_restricted(a);
  if (archive_write_open_filename(a, QFile::encodeName(path).constData()) != ARCHIVE_OK) return false;
  for (const Member& m : members) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, m.name.c_str());
    archive_entry_set_perm(e, 0644);
    switch (m.kind) {
      case Member::File:
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_size(e, la_int64_t(m.content.size()));
        break;
      case Member::Folder: archive_entry_set_filetype(e, AE_IFDIR); break;
      case Member::Symlink:
        archive_entry_set_filetype(e, AE_IFLNK);
        archive_entry_set_symlink(e, m.content.c_str());
        break;
      case Member::Hardlink:
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_hardlink(e, m.content.c_str());
        break;
      case Member::Fifo: archive_entry_set_filetype(e, AE_IFIFO); break;
    }
    archive_write_header(a, e);
    if (m.kind == Member::File) archive_write_data(a, m.content.data(), m.content.size());
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
  return true;
}

// Every file and folder under a folder, hidden ones too.
QStringList contents(const QString& folder) {
  QStringList out;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
  out.sort();
  return out;
}

QString install(const QString& source, const QString& voices, const VoiceInstallLimits& limits = {}) {
  try {
    installVoice(source.toStdString(), voices.toStdString(), limits);
    return {};
  } catch (const std::runtime_error& e) {
    return QString::fromUtf8(e.what());
  }
}

}  // namespace

Q_DECLARE_METATYPE(Members)

class TestVoiceInstall : public QObject {
  Q_OBJECT

 private slots:
  void installsOrRefusesArchives_data() {
    QTest::addColumn<QString>("archiveName");
    QTest::addColumn<Members>("members");
    QTest::addColumn<QString>("problem");     // empty: installed
    QTest::addColumn<QStringList>("installed");  // the voices folder afterwards
    // "OUTSIDE" stands for a folder beside the voices folder.
    const Members tiny = {{Member::Folder, "tiny/", ""}, file("tiny/model.onnx", kModel), file("tiny/tokens.txt"),
                          file("tiny/lexicon.txt"), file("tiny/dict/jieba.dict.utf8")};
    QTest::newRow("voice in a folder of its own") << "vits-tiny.tar.bz2" << tiny << ""
                                                  << QStringList{"tiny", "tiny/dict", "tiny/dict/jieba.dict.utf8",
                                                                 "tiny/lexicon.txt", "tiny/model.onnx", "tiny/tokens.txt"};
    QTest::newRow("files at the top: the archive's name")
        << "flat-voice.tar.bz2" << Members{file("./model.onnx", kModel), file("./tokens.txt"), file("./lexicon.txt")} << ""
        << QStringList{"flat-voice", "flat-voice/lexicon.txt", "flat-voice/model.onnx", "flat-voice/tokens.txt"};
    QTest::newRow("../ at the start") << "a.tar.bz2" << Members{file("tiny/tokens.txt"), file("../evil")} << "指向包外"
                                      << QStringList{};
    QTest::newRow("../ in the middle") << "a.tar.bz2" << Members{file("tiny/../../evil")} << "指向包外" << QStringList{};
    QTest::newRow("absolute path") << "a.tar.bz2" << Members{file("OUTSIDE/evil")} << "绝对路径" << QStringList{};
    QTest::newRow("symlink out, then a file through it")
        << "a.tar.bz2" << Members{{Member::Symlink, "tiny/link", "OUTSIDE"}, file("tiny/link/evil")} << "链接"
        << QStringList{};
    QTest::newRow("relative symlink up") << "a.tar.bz2" << Members{{Member::Symlink, "tiny/up", "../../.."}} << "链接"
                                         << QStringList{};
    QTest::newRow("hard link") << "a.tar.bz2" << Members{file("tiny/tokens.txt"), {Member::Hardlink, "tiny/h", "/etc/passwd"}}
                               << "链接" << QStringList{};
    QTest::newRow("fifo") << "a.tar.bz2" << Members{{Member::Fifo, "tiny/fifo", ""}} << "特殊文件" << QStringList{};
    QTest::newRow("no voice in it") << "a.tar.bz2" << Members{file("docs/readme.txt"), file("docs/model.txt")}
                                    << "不是可识别的语音模型" << QStringList{};
    QTest::newRow("two voices' halves") << "a.tar.bz2" << Members{file("a/model.onnx"), file("b/tokens.txt"), file("b/lexicon.txt")}
                                        << "不是可识别的语音模型" << QStringList{};
    // The voice list would show it as unusable: not installed.
    QTest::newRow("a model that is no ONNX model")
        << "a.tar.bz2" << Members{file("tiny/model.onnx", "not a model"), file("tiny/tokens.txt"), file("tiny/lexicon.txt")}
        << "模型文件“model.onnx”无法使用：模型文件不是完整的 ONNX 模型" << QStringList{};
    std::string emptyFields;
    for (int i = 0; i < 100000; ++i) emptyFields += kModel;
    QTest::newRow("a model of a hundred thousand fields")
        << "a.tar.bz2" << Members{file("tiny/model.onnx", emptyFields), file("tiny/tokens.txt"), file("tiny/lexicon.txt")}
        << "字段多得不合常理" << QStringList{};
    QTest::newRow("a file past the size limit")
        << "a.tar.bz2" << Members{file("tiny/model.onnx", std::string(3 << 20, 'm')), file("tiny/tokens.txt"), file("tiny/lexicon.txt")}
        << "太大" << QStringList{};
  }
  void installsOrRefusesArchives() {
    QFETCH(QString, archiveName);
    QFETCH(Members, members);
    QFETCH(QString, problem);
    QFETCH(QStringList, installed);
    QTemporaryDir dir;
    const QString outside = dir.filePath("outside");
    const QString voices = dir.filePath("voices");
    QVERIFY(QDir().mkpath(outside));
    for (Member& m : members) {
      for (std::string* s : {&m.name, &m.content}) {
        if (s->rfind("OUTSIDE", 0) == 0) s->replace(0, 7, outside.toStdString());
      }
    }
    const QString archive = dir.filePath(archiveName);
    QVERIFY(writeArchive(archive, members));
    VoiceInstallLimits limits;
    limits.maxFileBytes = 2 << 20;
    const QString message = install(archive, voices, limits);
    QVERIFY2(problem.isEmpty() ? message.isEmpty() : message.contains(problem), qPrintable(message));
    QCOMPARE(contents(voices), installed);
    QCOMPARE(contents(outside), QStringList{});
    QVERIFY(!QFile::exists(dir.filePath("evil")));
  }

  // A member that declares 10 GB (sparse: the archive itself is tiny) is
  // refused from its header, before anything is written.
  void refusesA10GBSparseMember() {
    QTemporaryDir dir;
    const QString voice = dir.filePath("src/huge");
    QVERIFY(QDir().mkpath(voice));
    for (const char* name : {"tokens.txt", "lexicon.txt"}) std::ofstream((voice + "/" + name).toStdString()) << "a 1\n";
    std::ofstream(QString(voice + "/model.onnx").toStdString()) << "";
    QVERIFY(QFile::resize(voice + "/model.onnx", 10ll << 30));
    const QString archive = dir.filePath("huge.tar.bz2");
    QProcess tar;
    tar.start("tar", {"-cjSf", archive, "-C", dir.filePath("src"), "huge"});
    QVERIFY(tar.waitForFinished(60000) && tar.exitCode() == 0);
    QVERIFY(QFileInfo(archive).size() < (1 << 20));
    const QString voices = dir.filePath("voices");
    QVERIFY(install(archive, voices).contains("太大"));
    QCOMPARE(contents(voices), QStringList{});
  }

  // A sparse member (holes the archive does not hold) is refused, whatever
  // size it declares.
  void refusesASparseMember() {
    QTemporaryDir dir;
    const QString voice = dir.filePath("src/holes");
    QVERIFY(QDir().mkpath(voice));
    for (const char* name : {"tokens.txt", "lexicon.txt"}) std::ofstream((voice + "/" + name).toStdString()) << "a 1\n";
    std::ofstream(QString(voice + "/model.onnx").toStdString()) << kModel;
    QVERIFY(QFile::resize(voice + "/model.onnx", 1 << 20));
    const QString archive = dir.filePath("holes.tar.bz2");
    QProcess tar;
    tar.start("tar", {"-cjSf", archive, "-C", dir.filePath("src"), "holes"});
    QVERIFY(tar.waitForFinished(60000) && tar.exitCode() == 0);
    const QString voices = dir.filePath("voices");
    const QString problem = install(archive, voices);
    QVERIFY2(problem.contains("稀疏文件"), qPrintable(problem));
    QCOMPARE(contents(voices), QStringList{});
  }

  // The unpacked size is checked against the disk's free space before a
  // byte is written: a voice of 40 MB on a disk of 80 MB (less the margin
  // kept for others) is refused with both sizes, and nothing is left.
  void refusesWhatTheDiskCannotHold() {
    QTemporaryDir dir;
    const QString disk = dir.filePath("disk");
    QVERIFY(QDir().mkpath(disk));
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=80m") != 0) {
      QSKIP("cannot mount a small tmpfs here (needs root)");
    }
    const QString archive = dir.filePath("big.tar.bz2");
    QVERIFY(writeArchive(archive, {file("big/model.onnx", kModel + std::string(40 << 20, '\0')), file("big/tokens.txt"),
                                   file("big/lexicon.txt")}));
    const QString voices = disk + "/voices";
    const QString problem = install(archive, voices);
    const QStringList left = contents(voices);
    ::umount(QFile::encodeName(disk).constData());
    QVERIFY2(problem.contains("磁盘空间不足：语音包解压后至少要 41 MB，语音文件夹所在的磁盘只剩 80 MB"), qPrintable(problem));
    QCOMPARE(left, QStringList{});
  }

  // What a killed installation left (its hidden folder, which nobody holds)
  // is removed by the next one; a folder an installation under way holds,
  // and other hidden folders (a download's), stay.
  void removesWhatAKilledInstallationLeft() {
    QTemporaryDir dir;
    const QString voices = dir.filePath("voices");
    for (const char* folder : {".installing-dead01", ".installing-live01", ".part-download"}) {
      QVERIFY(QDir().mkpath(voices + "/" + folder + "/sub"));
      std::ofstream((voices + "/" + folder + "/sub/model.onnx").toStdString()) << "half";
    }
    const int held = lockInstallationFolder((voices + "/.installing-live01").toStdString());
    QVERIFY(held >= 0);
    const QString archive = dir.filePath("flat-voice.tar.bz2");
    QVERIFY(writeArchive(archive, {file("model.onnx", kModel), file("tokens.txt"), file("lexicon.txt")}));
    QCOMPARE(install(archive, voices), QString());
    const QStringList left = QDir(voices).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(left, (QStringList{".installing-live01", ".part-download", "flat-voice"}));
    ::close(held);
    QCOMPARE(removeAbandonedInstallations(voices.toStdString()), 1);
    QCOMPARE(removeAbandonedInstallations(voices.toStdString()), 0);
  }

  void refusesABrokenArchive() {
    QTemporaryDir dir;
    const QString archive = dir.filePath("a.tar.bz2");
    QVERIFY(writeArchive(archive, {file("tiny/model.onnx", std::string(200000, 'q')), file("tiny/tokens.txt"),
                                   file("tiny/lexicon.txt")}));
    QFile f(archive);
    QVERIFY(f.resize(f.size() / 2));
    const QString voices = dir.filePath("voices");
    const QString problem = install(archive, voices);
    QVERIFY2(problem.startsWith("无法安装语音包：") && problem.contains("损坏"), qPrintable(problem));
    QCOMPARE(contents(voices), QStringList{});
  }

  void installsAFolderOnceAndRefusesLinks() {
    QTemporaryDir dir;
    const QString source = dir.filePath("my-voice");
    QVERIFY(QDir().mkpath(source + "/espeak-ng-data"));
    for (const char* name : {"en.onnx", "tokens.txt", "espeak-ng-data/phontab"}) {
      std::ofstream((source + "/" + name).toStdString()) << (QByteArray(name).endsWith(".onnx") ? kModel : "data");
    }
    const QString voices = dir.filePath("voices");
    QCOMPARE(install(source, voices), QString());
    const QStringList once = contents(voices);
    QCOMPARE(once, (QStringList{"my-voice", "my-voice/en.onnx", "my-voice/espeak-ng-data", "my-voice/espeak-ng-data/phontab",
                                "my-voice/tokens.txt"}));
    // Again: refused, and the installed voice is left as it was.
    QVERIFY(install(source, voices).contains("已经安装了同名的语音“my-voice”"));
    QCOMPARE(contents(voices), once);

    const QString linked = dir.filePath("linked-voice");
    QVERIFY(QDir().mkpath(linked));
    for (const char* name : {"model.onnx", "tokens.txt", "lexicon.txt"}) std::ofstream((linked + "/" + name).toStdString()) << "d";
    QVERIFY(QFile::link("/etc", linked + "/etc"));
    const QString problem = install(linked, voices);
    QVERIFY2(problem.contains("链接"), qPrintable(problem));
    QCOMPARE(contents(voices), once);
  }
};

QTEST_GUILESS_MAIN(TestVoiceInstall)
#include "tst_voice_install.moc"
