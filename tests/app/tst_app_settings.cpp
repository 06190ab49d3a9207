// What the program remembers between runs, as a file: values that survive a
// save and load, and files that must be ignored (never a crash, never
// values half taken from a damaged file); the recent-file list's rules.
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "RecentFiles.h"
#include "UserSettings.h"

using Vexlora::RecentFile;
using Vexlora::RecentFiles;
using Vexlora::UserSettings;
using Origin = Vexlora::UserSettings::Origin;

Q_DECLARE_METATYPE(Vexlora::UserSettings::Origin)

namespace {
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
}  // namespace

class SettingsTest : public QObject {
  Q_OBJECT
 private slots:
  void valuesSurviveSaveAndLoad() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/folder/vexlora.conf"));  // folders are made
    UserSettings saved;
    saved.voiceId = QStringLiteral("espeak:yue");
    saved.rate = 14;
    saved.volume = 0;  // a real choice, not "missing"
    saved.quality = 9;
    saved.geometry = QByteArray("\x01\x02\xff\x00geometry", 12);
    saved.chapterFolder = QStringLiteral("/home/读者/有声书");
    saved.chapterType = QStringLiteral("opus");
    saved.lastFile = QStringLiteral("/home/读者/小说 第一卷.txt");
    saved.recentFiles = {{saved.lastFile, 12345}, {QStringLiteral("/tmp/b.txt"), 0}};
    saved.save(path);
    QVERIFY(!QFile::exists(path + QStringLiteral(".new")));

    const UserSettings loaded = UserSettings::load(path);
    QCOMPARE(loaded.origin, Origin::Loaded);
    QCOMPARE(loaded.voiceId, saved.voiceId);
    QCOMPARE(loaded.rate, saved.rate);
    QCOMPARE(loaded.volume, saved.volume);
    QCOMPARE(loaded.quality, saved.quality);
    QCOMPARE(loaded.geometry, saved.geometry);
    QCOMPARE(loaded.chapterFolder, saved.chapterFolder);
    QCOMPARE(loaded.chapterType, saved.chapterType);
    QCOMPARE(loaded.lastFile, saved.lastFile);
    QCOMPARE(loaded.recentFiles, saved.recentFiles);
  }

  // Files that are not ours to use: every value stays at its default.
  void unusableFilesGiveDefaults_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("directory");
    QTest::addColumn<Origin>("origin");
    QTest::newRow("missing") << QByteArray() << false << Origin::Missing;
    QTest::newRow("random bytes") << QByteArray("\x89PNG\r\n\x1a\n\x00\x00\xff\xfe rate=3\n", 21) << false
                                  << Origin::Corrupt;
    QTest::newRow("values without a version") << QByteArray("[voice]\nrate=3\nvolume=40\n") << false
                                              << Origin::Corrupt;
    QTest::newRow("version not a number") << QByteArray("version=one\n[voice]\nrate=3\n") << false << Origin::Corrupt;
    QTest::newRow("newer version") << QByteArray("version=7\n[voice]\nrate=3\nvolume=40\n") << false << Origin::Newer;
    QTest::newRow("unreadable (a folder)") << QByteArray() << true << Origin::Unreadable;
  }
  void unusableFilesGiveDefaults() {
    QFETCH(QByteArray, content);
    QFETCH(bool, directory);
    QFETCH(Origin, origin);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vexlora.conf"));
    if (directory) QVERIFY(QDir().mkdir(path));
    if (!content.isEmpty()) writeFile(path, content);

    const UserSettings loaded = UserSettings::load(path);
    QCOMPARE(loaded.origin, origin);
    QVERIFY(!loaded.rate && !loaded.volume && !loaded.quality && !loaded.voiceId);
    QVERIFY(loaded.geometry.isEmpty() && loaded.lastFile.isEmpty() && loaded.recentFiles.isEmpty());
  }

  // A corrupt file is replaced by a good one; a newer version's file is left
  // exactly as it is; a folder in the way is an error with a message.
  void savingOverUnusableFiles() {
    QTemporaryDir dir;
    const QString corrupt = dir.filePath(QStringLiteral("corrupt.conf"));
    writeFile(corrupt, QByteArray("\xff\xfe\x00garbage[[[\n", 14));
    UserSettings fromCorrupt = UserSettings::load(corrupt);
    fromCorrupt.rate = 5;
    fromCorrupt.save(corrupt);
    QCOMPARE(UserSettings::load(corrupt).rate, std::optional<int>(5));

    const QString newer = dir.filePath(QStringLiteral("newer.conf"));
    const QByteArray newerContent("version=2\n[voice]\nrate=3\n[future]\nthing=1\n");
    writeFile(newer, newerContent);
    UserSettings fromNewer = UserSettings::load(newer);
    fromNewer.rate = 20;
    fromNewer.save(newer);
    QCOMPARE(readFile(newer), newerContent);

    const QString folder = dir.filePath(QStringLiteral("folder.conf"));
    QVERIFY(QDir().mkdir(folder));
    UserSettings settings;
    try {
      settings.save(folder);
      QFAIL("saving over a folder succeeded");
    } catch (const std::runtime_error& error) {
      QVERIFY2(QString::fromUtf8(error.what()).contains(QStringLiteral("无法保存设置")), error.what());
    }
  }

  // A settings file that is a symbolic link stays one: the file it leads to
  // is written, also when it does not exist yet.
  void symbolicLinkIsKept() {
    QTemporaryDir dir;
    QVERIFY(QDir().mkdir(dir.filePath(QStringLiteral("dotfiles"))));
    const QString target = dir.filePath(QStringLiteral("dotfiles/vexlora.conf"));
    const QString link = dir.filePath(QStringLiteral("vexlora.conf"));
    QVERIFY(QFile::link(target, link));
    UserSettings settings;
    settings.rate = 7;
    settings.save(link);
    settings.rate = 8;
    settings.save(link);
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(UserSettings::load(target).rate, std::optional<int>(8));
    QCOMPARE(QDir(dir.filePath(QStringLiteral("dotfiles"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("vexlora.conf")});
  }

  // Files that are not read at all: one far larger than any this program
  // writes, and a FIFO (which would wait for a writer).
  void oddFilesAreNotRead() {
    QTemporaryDir dir;
    const QString large = dir.filePath(QStringLiteral("large.conf"));
    QByteArray content("version=1\n[voice]\nrate=3\n");
    content += "[padding]\n" + QByteArray(UserSettings::kMaximumBytes, 'x') + "=1\n";
    writeFile(large, content);
    QCOMPARE(UserSettings::load(large).origin, Origin::Corrupt);
    QVERIFY(!UserSettings::load(large).rate);

    const QString fifo = dir.filePath(QStringLiteral("fifo.conf"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    QCOMPARE(UserSettings::load(fifo).origin, Origin::Unreadable);
  }

  // A failed save names the system's reason.
  void saveFailureGivesTheReason() {
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("config")), "a file where the folder should be");
    try {
      UserSettings().save(dir.filePath(QStringLiteral("config/vexlora.conf")));
      QFAIL("saved below a file");
    } catch (const std::runtime_error& error) {
      QCOMPARE(QString::fromUtf8(error.what()),
               QStringLiteral("无法保存设置到“%1”：路径中有一部分不是文件夹").arg(dir.filePath(QStringLiteral("config/vexlora.conf"))));
    }
  }

  // Each value is checked on its own: one out of range does not spoil the rest.
  void valuesOutOfRangeAreDropped() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vexlora.conf"));
    writeFile(path, "version=1\n[voice]\nrate=21\nvolume=-1\nquality=abc\nid=mandarin\n"
                    "[recent]\nsize=3\n1\\path=/a.txt\n1\\position=-5\n2\\path=\n3\\path=/a.txt\n");
    const UserSettings loaded = UserSettings::load(path);
    QCOMPARE(loaded.origin, Origin::Loaded);
    QVERIFY(!loaded.rate && !loaded.volume && !loaded.quality);
    QCOMPARE(loaded.voiceId, std::optional<QString>(QStringLiteral("mandarin")));
    QCOMPARE(loaded.recentFiles, (QList<RecentFile>{{QStringLiteral("/a.txt"), 0}}));
  }

  void recentFilesKeepTenNewestFirst() {
    RecentFiles recent;
    for (int i = 0; i < 12; ++i) recent.touch(QStringLiteral("/f%1.txt").arg(i));
    QCOMPARE(recent.entries().size(), RecentFiles::kMaximum);
    QCOMPARE(recent.entries().first().path, QStringLiteral("/f11.txt"));
    QCOMPARE(recent.entries().last().path, QStringLiteral("/f2.txt"));

    // Opening a listed file again moves it to the front with its place.
    recent.setPosition(QStringLiteral("/f5.txt"), 777);
    recent.touch(QStringLiteral("/f5.txt"));
    QCOMPARE(recent.entries().first(), (RecentFile{QStringLiteral("/f5.txt"), 777}));
    QCOMPARE(recent.entries().size(), RecentFiles::kMaximum);
    QCOMPARE(recent.position(QStringLiteral("/f5.txt")), 777);

    recent.remove(QStringLiteral("/f5.txt"));
    QCOMPARE(recent.position(QStringLiteral("/f5.txt")), 0);
    QCOMPARE(recent.entries().size(), RecentFiles::kMaximum - 1);
    recent.setPosition(QStringLiteral("/unlisted.txt"), 5);  // not added by a position
    QCOMPARE(recent.entries().size(), RecentFiles::kMaximum - 1);
  }
};

QTEST_GUILESS_MAIN(SettingsTest)
#include "tst_app_settings.moc"
