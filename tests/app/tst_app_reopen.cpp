// Files the usual ways, and a window that remembers: a file dropped on the
// window opens as 打开 opens it (encodings and errors included) while
// dropped text is inserted; the caption names the file; the recent-files
// menu; settings and the place reached surviving a restart of the window and
// of the real program (with its own HOME), also past a damaged settings file.
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include "FormStart.h"
#include "VexloraVersion.h"
#include "ReadingSession.h"
#include "ReadingState.h"
#include "ScriptedDialogs.h"
#include "SpeechLib_TLB.h"
#include "SpeechObserver.h"
#include "Unit1.h"
#include "VoiceWaits.h"

namespace {

const QString kBase = QStringLiteral("Vexlora" VEXLORA_VERSION);

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

QByteArray gb18030(const QString& text) { return QStringEncoder("GB18030")(text); }

// A drag from a file manager: the files' addresses, and the same as text.
std::unique_ptr<QMimeData> filesData(const QStringList& paths) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  data->setUrls(urls);
  data->setText(urls.first().toString());
  return data;
}

std::unique_ptr<QMimeData> textData(const QString& text) {
  auto data = std::make_unique<QMimeData>();
  data->setText(text);
  return data;
}

// Enter, move and drop on `target` at `where`, as the X server's drag does.
bool drop(QWidget* target, const QMimeData* data, QPoint where = QPoint(20, 10)) {
  QDragEnterEvent enter(where, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDragMoveEvent move(where, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &move);
  QDropEvent dropped(where, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &dropped);
  return dropped.isAccepted();
}

// What Open makes of `path`, in a window of its own.
QString openedByOpen(const QString& path, QString* error) {
  ScriptedDialogs dialogs;
  TForm1 form(dialogs);
  AppTest::waitUntilStarted(form, dialogs);
  dialogs.answerFile(path);
  form.N3->trigger();
  *error = dialogs.errors.value(0);
  return form.Memo1->toPlainText();
}

QString xdotool(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral("timeout"), QStringList{QStringLiteral("20"), QStringLiteral("xdotool")} + arguments);
  process.waitForFinished(25000);
  return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

}  // namespace

class AppReopenTest : public QObject {
  Q_OBJECT

 private slots:
  void dropOpensFilesAsOpenDoes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("files");  // how many are dropped: the first is opened
    const QString novel = QStringLiteral("第一章 北京\n他走进了银行。𠀀字也在。\n");
    QTest::newRow("GB18030 without a mark") << gb18030(novel) << 1;
    QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") + novel.toUtf8() << 1;
    QTest::newRow("UTF-16LE, three files dropped")
        << QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(novel.utf16()), novel.size() * 2) << 3;
  }
  void dropOpensFilesAsOpenDoes() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, files);
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < files; ++i) {
      paths << dir.filePath(QStringLiteral("小说%1.txt").arg(i));
      writeFile(paths.last(), i == 0 ? bytes : QByteArray("other file"));
    }
    QString openError;
    const QString expected = openedByOpen(paths[0], &openError);
    QVERIFY(openError.isEmpty());
    QVERIFY2(expected.startsWith(QStringLiteral("第一章 北京\n他走进了银行。𠀀")), qPrintable(expected));

    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const auto data = filesData(paths);
    QVERIFY(drop(form.Memo1->viewport(), data.get()));
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    QCOMPARE(form.Memo1->toPlainText(), expected);
    QCOMPARE(form.windowTitle(), QStringLiteral("小说0.txt - ") + kBase);
    QCOMPARE(form.session()->currentFile(), paths[0]);

    // On the toolbars too, not just on the text.
    form.SpeedButton1->click();
    QCOMPARE(form.windowTitle(), kBase);
    QVERIFY(drop(form.ToolBar1, data.get(), QPoint(300, 20)));
    QCOMPARE(form.Memo1->toPlainText(), expected);
  }

  // Text (a web address too) is inserted where it is dropped; a file that
  // cannot be read gives Open's error and leaves the text alone.
  void dropTextAndUnreadableFiles() {
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const auto text = textData(QStringLiteral("拖进来的字"));
    drop(form.Memo1->viewport(), text.get(), QPoint(2, 5));
    QVERIFY2(form.Memo1->toPlainText().contains(QStringLiteral("拖进来的字")), qPrintable(form.Memo1->toPlainText()));
    QVERIFY(form.Memo1->toPlainText().contains(QStringLiteral("中国人")));

    auto web = std::make_unique<QMimeData>();
    web->setUrls({QUrl(QStringLiteral("https://example.org/a.txt"))});
    web->setText(QStringLiteral("https://example.org/a.txt"));
    drop(form.Memo1->viewport(), web.get(), QPoint(2, 5));
    QVERIFY(form.Memo1->toPlainText().contains(QStringLiteral("https://example.org/a.txt")));
    QVERIFY(dialogs.errors.isEmpty());

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("a folder.txt"));
    QVERIFY(QDir().mkdir(folder));
    QString openError;
    openedByOpen(folder, &openError);
    QVERIFY(!openError.isEmpty());
    const QString before = form.Memo1->toPlainText();
    const auto data = filesData({folder});
    // The dropped text made the document unsaved: the drop asks first.
    dialogs.answerQuestion(QStringLiteral("不保存"));
    drop(form.Memo1->viewport(), data.get());
    QCOMPARE(dialogs.questions.size(), 1);
    QCOMPARE(dialogs.errors, QStringList{openError});
    QCOMPARE(form.Memo1->toPlainText(), before);
    QCOMPARE(form.windowTitle(), kBase);
  }

  // Settings, the open file and the place reached come back in a new window.
  void restartKeepsSettingsAndPlace() {
    if (qEnvironmentVariableIsEmpty("VEXLORA_TEST_SINK")) QSKIP("VEXLORA_TEST_SINK is not set: nothing to hear");
    QTemporaryDir dir;
    TForm1::Options options;
    options.settingsFile = dir.filePath(QStringLiteral("config/vexlora/vexlora.conf"));
    const QString book = dir.filePath(QStringLiteral("book.txt"));
    const QString story = QStringLiteral("前言很短。正文从这里开始，一个字一个字地读下去，读到哪里算哪里。后记也很短。");
    writeFile(book, story.toUtf8());

    int heardAt = -1;
    QString yue;
    {
      ScriptedDialogs dialogs;
      options.fileToOpen = book;  // as `vexlora book.txt`
      TForm1 form(dialogs, options);
      AppTest::waitUntilStarted(form, dialogs);
      form.show();
      QVERIFY(QTest::qWaitForWindowExposed(&form));
      QCOMPARE(form.Memo1->toPlainText(), story);
      QCOMPARE(form.windowTitle(), QStringLiteral("book.txt - ") + kBase);
      // The first run starts as the window always did.
      QCOMPARE(form.TrackBar1->value(), 10);
      QCOMPARE(form.TrackBar2->value(), 90);
      QCOMPARE(form.ComboBox1->currentIndex(), 0);
      QCOMPARE(form.ComboBox2->currentIndex(), 0);

      form.TrackBar1->setValue(13);
      form.TrackBar2->setValue(40);
      form.ComboBox2->setCurrentIndex(7);
      form.resize(800, 560);
      SpeechObserver observer(*form.SpVoice1);
      form.SpeedButton4->click();
      QTRY_VERIFY_WITH_TIMEOUT(observer.wordCount() >= 8, 20000);
      form.SpeedButton5->click();  // Pause remembers the place, once the voice has paused
      QTRY_VERIFY_WITH_TIMEOUT(form.readingState()->isPaused(), 2000);
      heardAt = form.session()->lastHeardPosition();
      QVERIFY(heardAt > 5);
      QVERIFY(QSettings(options.settingsFile, QSettings::IniFormat).value("recent/1/position").toInt() > 0);
      form.SpeedButton6->click();
      form.SpeedButton7->click();
      QTRY_VERIFY_WITH_TIMEOUT(!form.readingState()->isReading(), 2000);
      heardAt = form.session()->lastHeardPosition();
      form.ComboBox1->setCurrentIndex(1);
      yue = TestSupport::listedVoices(*form.SpVoice1).Item(1).Id();
      form.close();
      QVERIFY(dialogs.errors.isEmpty());
    }
    {
      ScriptedDialogs dialogs;
      options.fileToOpen.clear();
      TForm1 form(dialogs, options);
      AppTest::waitUntilStarted(form, dialogs);
      form.show();
      QVERIFY(QTest::qWaitForWindowExposed(&form));
      QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
      QCOMPARE(form.Memo1->toPlainText(), story);
      QCOMPARE(form.windowTitle(), QStringLiteral("book.txt - ") + kBase);
      QCOMPARE(form.Memo1->textCursor().position(), heardAt);
      QCOMPARE(form.TrackBar1->value(), 13);
      QCOMPARE(form.TrackBar2->value(), 40);
      QCOMPARE(form.ComboBox2->currentIndex(), 7);
      QCOMPARE(form.ComboBox1->currentIndex(), 1);
      QCOMPARE(form.size(), QSize(800, 560));
      QSignalSpy queued(&form, &TForm1::readingQueued);
      form.N9->trigger();  // read from the caret: from the place reached
      QCOMPARE(queued.value(0).value(1).toString(), story.mid(heardAt));
      form.SpeedButton7->click();
      form.close();
    }
    // A voice no longer installed leaves the first voice chosen.
    {
      QSettings edit(options.settingsFile, QSettings::IniFormat);
      QCOMPARE(edit.value("voice/id").toString(), yue);
      edit.setValue("voice/id", "espeak:no-such-voice");
    }
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, options);
    AppTest::waitUntilStarted(form, dialogs);
    QCOMPARE(form.ComboBox1->currentIndex(), 0);
    QCOMPARE(form.TrackBar1->value(), 13);
  }

  // The ten last files, newest first, under 文件 after 保存; one that is
  // gone is taken off the list with a message.
  void recentFilesMenu() {
    QTemporaryDir dir;
    TForm1::Options options;
    options.settingsFile = dir.filePath(QStringLiteral("vexlora.conf"));
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, options);
    AppTest::waitUntilStarted(form, dialogs);
    QMenu* recent = form.session()->recentMenu();
    QCOMPARE(form.N1->actions().indexOf(recent->menuAction()), form.N1->actions().indexOf(form.N4) + 1);
    QVERIFY(!recent->isEnabled());

    QStringList paths;
    for (int i = 0; i < 12; ++i) {
      paths << dir.filePath(QStringLiteral("%1.txt").arg(i));
      writeFile(paths.last(), QString::number(i).toUtf8());
      dialogs.answerFile(paths.last());
      form.N3->trigger();
    }
    // Saved under a new name: that file is now the one open.
    const QString saved = dir.filePath(QStringLiteral("saved.txt"));
    dialogs.answerFile(saved);
    form.N4->trigger();
    QCOMPARE(form.windowTitle(), QStringLiteral("saved.txt - ") + kBase);
    QCOMPARE(recent->actions().size(), 10);
    QCOMPARE(recent->actions()[0]->data().toString(), saved);
    QCOMPARE(recent->actions()[1]->data().toString(), paths[11]);
    QCOMPARE(recent->actions()[9]->data().toString(), paths[3]);

    recent->actions()[4]->trigger();
    QCOMPARE(form.Memo1->toPlainText(), QStringLiteral("8"));
    QCOMPARE(recent->actions()[0]->data().toString(), paths[8]);

    QVERIFY(QFile::remove(paths[5]));
    QAction* gone = nullptr;
    for (QAction* action : recent->actions())
      if (action->data().toString() == paths[5]) gone = action;
    QVERIFY(gone);
    gone->trigger();
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY2(dialogs.messages[0].contains(QDir::toNativeSeparators(paths[5])), qPrintable(dialogs.messages[0]));
    QCOMPARE(recent->actions().size(), 9);
    QCOMPARE(form.Memo1->toPlainText(), QStringLiteral("8"));
    QVERIFY(dialogs.errors.isEmpty());
  }

  // A listed path that is now a folder or a FIFO is refused with its reason
  // and stays listed (only a path that leads nowhere is "gone"); "&" in a
  // path is shown as itself, not as a shortcut mark.
  void recentEntriesThatAreNoFiles() {
    QTemporaryDir dir;
    TForm1::Options options;
    options.settingsFile = dir.filePath(QStringLiteral("vexlora.conf"));
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, options);
    AppTest::waitUntilStarted(form, dialogs);
    const QString folder = dir.filePath(QStringLiteral("Tom & Jerry.txt"));
    const QString fifo = dir.filePath(QStringLiteral("pipe.txt"));
    for (const QString& path : {folder, fifo}) {
      writeFile(path, "text");
      dialogs.answerFile(path);
      form.N3->trigger();
    }
    QVERIFY(QFile::remove(folder) && QDir().mkdir(folder));
    QVERIFY(QFile::remove(fifo));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    form.SpeedButton1->click();  // a fresh text: nothing to lose
    QMenu* recent = form.session()->recentMenu();
    QCOMPARE(recent->actions().size(), 2);
    QCOMPARE(recent->actions()[1]->text(), QStringLiteral("&2 ") + QString(folder).replace(u'&', QStringLiteral("&&")));

    recent->actions()[0]->trigger();  // the FIFO: no writer, so an open would wait for ever
    recent->actions()[1]->trigger();
    QCOMPARE(dialogs.errors.size(), 2);
    QVERIFY2(dialogs.errors[0].contains(QStringLiteral("不是普通文件")), qPrintable(dialogs.errors[0]));
    QVERIFY2(dialogs.errors[1].contains(QStringLiteral("文件夹")), qPrintable(dialogs.errors[1]));
    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(recent->actions().size(), 2);
    QCOMPARE(form.Memo1->toPlainText(), QString());
  }

  // A settings file that cannot be written (here a file stands where its
  // folder should be) is reported once per session, with the reason, and
  // only once the window is shown; a last file that is a FIFO does not hold
  // up the start.
  void unwritableSettingsAreReportedOnce() {
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("config")), "not a folder");
    TForm1::Options options;
    options.settingsFile = dir.filePath(QStringLiteral("config/vexlora.conf"));
    const QString book = dir.filePath(QStringLiteral("book.txt"));
    writeFile(book, "一本书");
    options.fileToOpen = book;  // opening it saves the settings
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, options);
    AppTest::waitUntilStarted(form, dialogs);
    QCOMPARE(dialogs.errors, QStringList());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(dialogs.errors.size(), 1);
    QVERIFY2(dialogs.errors[0].contains(QStringLiteral("路径中有一部分不是文件夹")), qPrintable(dialogs.errors[0]));
    QVERIFY2(!dialogs.errors[0].endsWith(QStringLiteral("。.")), qPrintable(dialogs.errors[0]));
    form.SpeedButton5->click();
    form.SpeedButton7->click();
    dialogs.answerFile(book);
    form.N3->trigger();
    QCOMPARE(dialogs.errors.size(), 1);
  }

  void lastFileThatIsAFifoDoesNotHoldUpTheStart() {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.txt"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    TForm1::Options options;
    options.settingsFile = dir.filePath(QStringLiteral("vexlora.conf"));
    {
      QSettings settings(options.settingsFile, QSettings::IniFormat);
      settings.setValue("version", 1);
      settings.setValue("session/lastFile", fifo);
    }
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, options);  // a blocking open would never return
    AppTest::waitUntilStarted(form, dialogs);
    QCOMPARE(form.windowTitle(), kBase);
    QCOMPARE(dialogs.errors, QStringList());
  }

  // Saved window data that restores into a window too small for its
  // toolbars gives the start-up size: no control is hidden.
  void damagedGeometryHidesNoControl() {
    QTemporaryDir dir;
    TForm1::Options options;
    options.settingsFile = dir.filePath(QStringLiteral("vexlora.conf"));
    QByteArray tiny, startSize;
    QRect startGeometry;
    {
      ScriptedDialogs dialogs;
      TForm1 form(dialogs);
      AppTest::waitUntilStarted(form, dialogs);
      form.move(30, 40);
      startGeometry = form.geometry();
      startSize = form.saveGeometry();
      form.resize(60, 40);
      tiny = form.saveGeometry();
    }
    {
      // A window of the start-up size is no damage: it comes back as it was.
      QSettings settings(options.settingsFile, QSettings::IniFormat);
      settings.setValue("version", 1);
      settings.setValue("window/geometry", startSize);
    }
    {
      ScriptedDialogs dialogs;
      TForm1 form(dialogs, options);
      AppTest::waitUntilStarted(form, dialogs);
      QCOMPARE(form.geometry(), startGeometry);
    }
    {
      QSettings settings(options.settingsFile, QSettings::IniFormat);
      settings.setValue("version", 1);
      settings.setValue("window/geometry", tiny);
    }
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, options);
    AppTest::waitUntilStarted(form, dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    for (QWidget* control : std::initializer_list<QWidget*>{form.ComboBox1, form.TrackBar1, form.TrackBar2, form.ComboBox2,
                                                             form.SpeedButton9}) {
      QVERIFY2(control->isVisible(), qPrintable(control->objectName()));
    }
  }

  // The program itself, started twice with a HOME of its own: `vexlora FILE`
  // opens FILE, Ctrl+Q writes the settings, the next start reopens the file;
  // a damaged settings file is ignored.
  void realProgramRestart() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) QSKIP("needs the X server (DISPLAY)");
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("config"));
    const QString settings = config + QStringLiteral("/vexlora/vexlora.conf");
    const QString file = home.filePath(QStringLiteral("novel.txt"));
    writeFile(file, gb18030(QStringLiteral("第一章。他走进了银行。")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/vexlora");

    const auto run = [&](const QStringList& arguments, const QString& caption) {
      QProcess vexlora;
      vexlora.setProcessEnvironment(env);
      vexlora.start(program, arguments);
      if (!vexlora.waitForStarted(5000)) return QStringLiteral("did not start");
      const QString window = xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                                      QStringLiteral("--pid"),
                                      QString::number(vexlora.processId()), QStringLiteral("--name"),
                                      QStringLiteral("^") + QRegularExpression::escape(caption) + u'$'})
                                 .section(u'\n', 0, 0);
      if (window.isEmpty()) {
        vexlora.kill();
        vexlora.waitForFinished();
        return QStringLiteral("no window named ") + caption;
      }
      // A loaded machine (or a sanitizer build) may still be busy starting
      // when the first key arrives: the key is given again until it ends.
      for (int attempt = 0; attempt < 3 && vexlora.state() != QProcess::NotRunning; ++attempt) {
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window, QStringLiteral("key"),
                 QStringLiteral("ctrl+q")});
        vexlora.waitForFinished(10000);
      }
      if (vexlora.state() != QProcess::NotRunning) {
        vexlora.kill();
        vexlora.waitForFinished();
        return QStringLiteral("Ctrl+Q did not end it");
      }
      return vexlora.exitStatus() == QProcess::NormalExit && vexlora.exitCode() == 0 ? QString()
                                                                                      : QStringLiteral("failed exit");
    };

    QCOMPARE(run({file}, QStringLiteral("novel.txt - ") + kBase), QString());
    QCOMPARE(QSettings(settings, QSettings::IniFormat).value("session/lastFile").toString(), file);
    QCOMPARE(run({}, QStringLiteral("novel.txt - ") + kBase), QString());

    writeFile(settings, QByteArray("\x00\x01garbage\xff[[[\nversion=\n", 22));
    QCOMPARE(run({}, kBase), QString());
    QCOMPARE(QSettings(settings, QSettings::IniFormat).value("version").toInt(), 1);
  }
};

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  AppReopenTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "tst_app_reopen.moc"
