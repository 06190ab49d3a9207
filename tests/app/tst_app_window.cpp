// The main window: its state after start-up (with and without a working
// engine), the controls and commands it offers, the error box, and the
// read commands observed through the real voice.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "VexloraVersion.h"
#include "ErrorBox.h"
#include "FormStart.h"
#include "PanelStatusBar.h"
#include "ScriptedDialogs.h"
#include "SoundServer.h"
#include "SpeechLib_TLB.h"
#include "SpeechObserver.h"
#include "Unit1.h"
#include "VisualStyle.h"
#include "VoiceWaits.h"

namespace {

// Compared with the window's message as a whole, so a change of one character in either place
// fails pauseStopAndReadAgain().
const QString kPauseMessage = QStringLiteral("系统正处于暂停状态，请先点继续");


// Puts the caret at `start` and, when `end` differs, selects up to it
// (text area positions).
void select(QPlainTextEdit* memo, int start, int end) {
  QTextCursor cursor = memo->textCursor();
  // Moving without KeepAnchor takes the anchor along, so `start` becomes the anchor and the next
  // call moves only the caret. In "one two\nthree four", 4 and 13 select "two\nthree"; 8 and 8
  // leave a bare caret before "three".
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  // textCursor() hands out a copy; until it is set back, the text area keeps its old caret and
  // selection.
  memo->setTextCursor(cursor);
}

// Gives the first entry whose text contains `part`, case included, or -1 when there is none. Check
// for -1 before passing the result to setCurrentIndex(), which would take it as "no voice chosen".
int indexOfVoice(const QComboBox* chooser, const QString& part) {
  for (int i = 0; i < chooser->count(); ++i)
    if (chooser->itemText(i).contains(part)) return i;
  return -1;
}

}  // namespace

// Qt Test runs the private slots in the order they stand here, a slot with a matching _data() once
// per row. The tests share no window: each one that needs a form builds its own, with the
// ScriptedDialogs declared first so that it is destroyed after the form that refers to it.
class AppWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void startUpState() {
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    QCOMPARE(form.windowTitle(), QStringLiteral("Vexlora" VEXLORA_VERSION));
    QCOMPARE(form.Edit_SoftVer->text(), QStringLiteral(VEXLORA_VERSION));
    // The form is not shown in this test, so isVisible() would be false for its children in any
    // case. isVisibleTo() asks whether the field would appear once the form does.
    QVERIFY(!form.Edit_SoftVer->isVisibleTo(&form));
    QCOMPARE(form.SpVoice1->EventInterests(), 33790);

    // The expected names come from the speech service itself, so the check does not depend on
    // which voices the machine has.
    const ISpeechObjectTokens voices = TestSupport::listedVoices(*form.SpVoice1);
    QVERIFY(voices.Count() > 0);
    // The voices, then the entry that opens the voice catalogue.
    QCOMPARE(form.ComboBox1->count(), voices.Count() + 1);
    for (int i = 0; i < voices.Count(); ++i) QCOMPARE(form.ComboBox1->itemText(i), voices.Item(i).GetDescription(0));
    // The voices take the indexes 0 to Count() - 1, so the extra entry sits at Count(): with 3
    // voices the chooser holds 4 entries and this one has index 3. This holds while no natural
    // voice is installed; with one, the entry is gone.
    QCOMPARE(form.ComboBox1->itemText(voices.Count()), QStringLiteral("下载自然语音…"));
    QCOMPARE(form.ComboBox1->currentIndex(), 0);

    QCOMPARE(form.TrackBar1->minimum(), 0);
    QCOMPARE(form.TrackBar1->maximum(), 20);
    // The middle of 0 to 20 stands for the normal rate: position 10 gives the voice rate 0, as
    // rateAndVolumeFollowTheSliders() checks.
    QCOMPARE(form.TrackBar1->value(), 10);
    QCOMPARE(form.TrackBar2->minimum(), 0);
    QCOMPARE(form.TrackBar2->maximum(), 100);
    QCOMPARE(form.TrackBar2->value(), 90);

    // The order counts: an entry's index is also the index of its code in FormatTypes. Entry 4,
    // 22kHz 16Bit Mono, goes with code 22. The double spaces belong to the texts and are compared
    // too.
    const QStringList qualities{"16kHz  8Bit  Mono",   "16kHz  8Bit  Stereo",  "16kHz  16Bit  Mono",
                                "16kHz  16Bit  Stereo", "22kHz  16Bit  Mono",  "22kHz  16Bit  Stereo",
                                "32kHz  16Bit  Mono",   "32kHz  16Bit  Stereo", "44kHz  16Bit  Mono",
                                "44kHz  16Bit  Stereo"};
    QCOMPARE(form.ComboBox2->count(), qualities.size());
    for (int i = 0; i < qualities.size(); ++i) QCOMPARE(form.ComboBox2->itemText(i), qualities[i]);
    QCOMPARE(form.ComboBox2->currentIndex(), 0);
    QCOMPARE(form.ComboBox2->currentText(), qualities[0]);
    const std::array<std::int32_t, 10> codes{16, 17, 18, 19, 22, 23, 30, 31, 34, 35};
    QCOMPARE(form.FormatTypes, codes);
    QCOMPARE(form.SpVoice1->state(), TSpVoice::State::Ready);

    QCOMPARE(form.Memo1->toPlainText(), QStringLiteral("中国人"));
    QCOMPARE(form.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(form.Memo1->font().pixelSize(), 15);
    // value(0) gives an empty string for an empty list, so a font without families fails the
    // comparison instead of reading out of range.
    QCOMPARE(form.Memo1->font().families().value(0), QStringLiteral("微软雅黑"));
    QVERIFY(form.Memo1->font().families().contains(QStringLiteral("Noto Sans CJK SC")));
    QCOMPARE(form.StatusBar1->panelCount(), 2);
    QCOMPARE(form.StatusBar1->panelText(0), QStringLiteral("Zemrowa工作室出品"));
    QCOMPARE(form.StatusBar1->panelText(1), QString());
    QCOMPARE(form.ComboBox1->toolTip(), QStringLiteral("选择语音库"));
    QCOMPARE(form.ComboBox2->toolTip(), QStringLiteral("选择输出文件音质"));
    QVERIFY(form.ComboBox1->isEditable() && form.ComboBox2->isEditable());
    QVERIFY(!form.ToolBar1->isMovable() && !form.ToolBar2->isMovable());
    for (int size : {16, 24, 32, 48, 64, 72, 96, 128})
      QVERIFY2(form.windowIcon().availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
  }

  // Without an engine, missing or failing to start, the window still opens:
  // the error is shown and the controls stay as the start-up left them
  // before it needed the engine (layout positions, placeholders, no format
  // codes). An engine installed afterwards is used by the next command,
  // which lists the voices then.
  void startUpWithoutEngine_data() {
    QTest::addColumn<QByteArray>("engine");  // the engine file's content; empty: no file
    QTest::newRow("missing") << QByteArray();
    // The script's line on standard error has to reach the person: the test looks for "no voice
    // data" in the error box.
    QTest::newRow("exits at once") << QByteArray("#!/bin/sh\necho 'no voice data' >&2\nexit 1\n");
  }
  void startUpWithoutEngine() {
    QFETCH(QByteArray, engine);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Both rows hand this one path to the window. At first it holds nothing or the failing script,
    // and later a link to the real engine, so the window has to try the path again at a command
    // rather than remember the first failure.
    const QString missing = folder.filePath(QStringLiteral("vexlora-engine"));
    if (!engine.isEmpty()) {
      QFile script(missing);
      QVERIFY(script.open(QIODevice::WriteOnly));
      script.write(engine);
      // Closed before the window starts it: the content has to be written out, and Linux can
      // refuse to run a file that is still open for writing.
      script.close();
      // Without the execute permission the start would fail before the script could print its
      // message, and the row would test another failure.
      QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, {missing});
    AppTest::waitUntilStarted(form, dialogs);
    QCOMPARE(dialogs.errors.size(), 1);
    // A missing engine is reported with its path, one that exits with what it wrote to standard
    // error.
    QVERIFY2(dialogs.errors[0].contains(engine.isEmpty() ? missing : QStringLiteral("no voice data")), qPrintable(dialogs.errors[0]));
    // Shows that the start-up error went through the ending rule of ErrorBox: with its last
    // character cut off, text() must restore it. "not found." becomes "not found" and then "not
    // found." again, so the message has to end in the full stop that the box adds.
    QCOMPARE(dialogs.errors[0], Vexlora::ErrorBox::text(dialogs.errors[0].chopped(1)));
    QCOMPARE(form.windowTitle(), QStringLiteral("Vexlora" VEXLORA_VERSION));
    QCOMPARE(form.ComboBox1->count(), 0);
    QCOMPARE(form.ComboBox1->currentIndex(), -1);
    // An editable box with no entry chosen returns the text of its edit field, here still the
    // placeholder.
    QCOMPARE(form.ComboBox1->currentText(), QStringLiteral("ComboBox1"));
    // 1 and 2 are the layout's positions. The start-up sets 10 and 90 only after the point where
    // it needed the engine.
    QCOMPARE(form.TrackBar1->value(), 1);
    QCOMPARE(form.TrackBar2->value(), 2);
    QCOMPARE(form.ComboBox2->count(), 10);
    QCOMPARE(form.ComboBox2->currentIndex(), -1);
    QCOMPARE(form.ComboBox2->currentText(), QStringLiteral("ComboBox2"));
    QVERIFY(std::all_of(form.FormatTypes.begin(), form.FormatTypes.end(), [](std::int32_t code) { return code == 0; }));
    // QFile::link() does not replace an existing file, so the failing script has to go before the
    // real engine is linked under the same name.
    if (!engine.isEmpty()) QVERIFY(QFile::remove(missing));

    // The window stays usable: a command that needs the engine fails into
    // the error box, one that does not just works.
    form.show();
    // Reading needs the engine, so this click adds the second error; it is waited for because it
    // may come after the click has returned. The click on SpeedButton1 below only empties the text
    // and must leave the count at 2.
    QTest::mouseClick(form.SpeedButton4, Qt::LeftButton);
    QTRY_COMPARE(dialogs.errors.size(), 2);
    QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
    QCOMPARE(form.Memo1->toPlainText(), QString());
    QCOMPARE(dialogs.errors.size(), 2);

    // The engine appears: reading works without a restart.
    QVERIFY(QFile::link(QCoreApplication::applicationDirPath() + QStringLiteral("/vexlora-engine"), missing));
    // SpeedButton1 has just emptied the text area, so there has to be a text again for the engine
    // to read.
    form.Memo1->setPlainText(QStringLiteral("中国人"));
    QTest::mouseClick(form.SpeedButton4, Qt::LeftButton);
    QVERIFY2(dialogs.errors.size() == 2, qPrintable(dialogs.errors.join(QLatin1Char('\n'))));
    // The engine that reads names the voices: the chooser fills then.
    QTRY_VERIFY_WITH_TIMEOUT(form.ComboBox1->count() > 1, 20000);
    QCOMPARE(form.ComboBox1->currentIndex(), 0);
    // Waits for the reading to finish, so that an error during the speech is also counted by the
    // check that follows.
    QVERIFY(TestSupport::waitUntilDone(*form.SpVoice1, 20000));
    QCOMPARE(dialogs.errors.size(), 2);
  }

  // The rule the rows pin down: text() adds a "." unless the message already ends a sentence. A
  // Chinese closing bracket or quote is looked through to the character before it, so "。）" stays
  // as it is while "够）" gets a stop.
  void errorBoxText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Style 'Sky' not found" << "Style 'Sky' not found.";
    QTest::newRow("full stop") << "done." << "done.";
    QTest::newRow("Chinese full stop") << "失败。" << "失败。";
    QTest::newRow("Chinese question mark") << "是否继续？" << "是否继续？";
    QTest::newRow("Chinese exclamation mark") << "失败！" << "失败！";
    QTest::newRow("ellipsis") << "正在保存…" << "正在保存…";
    QTest::newRow("Chinese character") << "无法打开文件" << "无法打开文件.";
    QTest::newRow("full stop inside brackets") << "语音引擎意外退出（找不到数据。）" << "语音引擎意外退出（找不到数据。）";
    QTest::newRow("question inside quotes") << "他问：“继续吗？”" << "他问：“继续吗？”";
    QTest::newRow("brackets without a stop") << "无法打开（权限不够）" << "无法打开（权限不够）.";
    // There is no character before the bracket to judge by, so the stop is added; looking one
    // character back must not leave the string.
    QTest::newRow("only a bracket") << "）" << "）.";
    // This row and the next stand on either side of the full stop, code 46: the slash at 47 gets a
    // stop, the hyphen at 45 does not. The ASCII ")" at 41 is also left alone, whatever comes
    // before it, unlike the Chinese bracket.
    QTest::newRow("slash, code 47") << "a/" << "a/.";
    QTest::newRow("hyphen, code 45") << "a-" << "a-";
    QTest::newRow("exclamation mark") << "stop!" << "stop!";
    QTest::newRow("closing parenthesis") << "(x)" << "(x)";
    QTest::newRow("empty") << "" << "";
  }
  void errorBoxText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(Vexlora::ErrorBox::text(message), shown);
    ScriptedDialogs dialogs;
    Vexlora::ErrorBox box(dialogs, nullptr);
    // run() has to catch the exception and show its text by the same rule. toStdString() gives
    // UTF-8, so the Chinese rows also check that what() is read back as UTF-8. The empty message
    // still counts as one error, with an empty text.
    box.run([&] { throw std::runtime_error(message.toStdString()); });
    QCOMPARE(dialogs.errors, QStringList{shown});
  }

  void visualStyle() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    Vexlora::VisualStyle::apply(*app, QStringLiteral("Sky"));
    QVERIFY(app->styleSheet().contains(QStringLiteral("QToolBar")));
    // The style sheet belongs to the whole application. Emptying it lets the last check show that
    // the failed apply() set nothing, and keeps the later tests free of the Sky style.
    app->setStyleSheet(QString());
    try {
      Vexlora::VisualStyle::apply(*app, QStringLiteral("Dusk"));
      // Reached only when apply() did not throw. QFAIL records the failure and returns from the
      // test, so the handler below does not see it.
      QFAIL("a missing style was applied");
    } catch (const std::runtime_error& error) {
      QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Style 'Dusk' not found"));
    }
    QCOMPARE(app->styleSheet(), QString());
  }

  void speedButtons_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("visible");
    QTest::newRow("1") << "SpeedButton1" << "新建" << "新建一个文本朗读材料" << true;
    QTest::newRow("2") << "SpeedButton2" << "打开" << "打开一个现有的文本文件" << true;
    QTest::newRow("3") << "SpeedButton3" << "保存" << "将当前文档保存为文本" << true;
    QTest::newRow("4") << "SpeedButton4" << "朗读1" << "从文章开头朗读，\n或朗读选中的文本" << true;
    QTest::newRow("10") << "SpeedButton10" << "朗读2" << "从当前光标处开始朗读" << false;
    QTest::newRow("5") << "SpeedButton5" << "暂停" << "暂停文本朗读" << true;
    QTest::newRow("6") << "SpeedButton6" << "继续" << "继续暂停的朗读" << true;
    QTest::newRow("7") << "SpeedButton7" << "停止" << "停止朗读" << true;
    QTest::newRow("8") << "SpeedButton8" << "WAV" << "将文本语音输出到一个音频文件" << true;
    QTest::newRow("9") << "SpeedButton9" << "关于" << "关于作者" << true;
  }
  void speedButtons() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(bool, visible);
    ScriptedDialogs dialogs;
    // Looks and layout need no engine, so a path that does not exist saves starting one. The
    // start-up error this causes lands in `dialogs` and is not checked here.
    TForm1 form(dialogs, {QStringLiteral("/nonexistent/engine")});
    AppTest::waitUntilStarted(form, dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* button = form.ToolBar1->findChild<QToolButton*>(name);
    QVERIFY(button);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->toolTip(), hint);
    // isVisible() is true only when the window is shown as well, hence the wait above.
    // SpeedButton10 is the one row that must stay hidden.
    QCOMPARE(button->isVisible(), visible);
    // A button that took the focus on a click would take it from the text area, where
    // readCommands() expects it after a read.
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(button->iconSize(), QSize(32, 32));
    QVERIFY(!button->icon().isNull());
  }

  // The buttons and separators of the first toolbar, in order, and that
  // every control of the second toolbar fits the window at its start size.
  void toolBarOrderAndFit() {
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, {QStringLiteral("/nonexistent/engine")});
    AppTest::waitUntilStarted(form, dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QStringList order;
    // actions() also lists what is hidden, so SpeedButton10 appears in the order although it is
    // not to be seen. A separator has no name of interest and is written as "|".
    for (QAction* action : form.ToolBar1->actions()) {
      if (action->isSeparator())
        order << "|";
      else if (QWidget* widget = form.ToolBar1->widgetForAction(action))
        order << widget->objectName();
    }
    QCOMPARE(order.join(u' '), QStringLiteral("SpeedButton1 SpeedButton2 | SpeedButton3 | SpeedButton4 SpeedButton10 | "
                                              "SpeedButton5 SpeedButton6 SpeedButton7 | SpeedButton8 SpeedButton9"));
    for (QWidget* control : std::initializer_list<QWidget*>{form.ComboBox1, form.TrackBar1, form.TrackBar2, form.ComboBox2}) {
      QVERIFY2(control->isVisible(), qPrintable(control->objectName()));
      // geometry() is relative to the parent, the toolbar, and so can be compared with the
      // toolbar's own rect(). A control that finds no room is hidden by QToolBar, which the
      // visibility check before this one catches.
      QVERIFY2(form.ToolBar2->rect().contains(control->geometry()), qPrintable(control->objectName()));
    }
    QCOMPARE(form.TrackBar1->width(), 101);
    QCOMPARE(form.TrackBar2->width(), 100);
    QCOMPARE(form.ComboBox1->width(), 169);
    QVERIFY(form.ComboBox2->width() >= 132);
    QCOMPARE(form.centralWidget(), form.Memo1);
  }

  // Every menu's items in order: name=caption, [keys] where the item has
  // them, '-' for a separator.
  void menu_data() {
    // `menu` is the menu's object name and title joined by "=". `items` holds the entries joined
    // by ";", and several keys for one item are parted by a space, as in [Ctrl++ Ctrl+=].
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("items");
    QTest::newRow("N1") << "N1=文件(&F)" << "N2=新建[Ctrl+N];N3=打开[Ctrl+O];N4=保存[Ctrl+S];RecentFilesItem=最近打开;N5=-;N13=升级;N14=-;N7=退出[Ctrl+Q]";
    QTest::newRow("N6") << "N6=朗读(&R)" << "N8=从开头朗读[F5];N9=从光标处朗读[F6];ReadFromHereItem=从这里朗读[Ctrl+Return];N10=-;MP31=文本转WAV;"
                            "ChapterExportItem=按章节导出…;SubtitlesItem=导出字幕;DictionaryItem=读音词典…;"
                            "N6Separator2=-;PauseItem=暂停[F7];ResumeItem=继续[F8];StopItem=停止[Esc];N6Separator3=-;"
                            "ReadClipboardItem=朗读剪贴板[Ctrl+Shift+V];N6Separator4=-;FasterItem=加快语速[Ctrl+]];SlowerItem=减慢语速[Ctrl+[];"
                            "LouderItem=增大音量[Ctrl+Alt+Up];SofterItem=减小音量[Ctrl+Alt+Down];SleepTimerItem=定时停止";
    QTest::newRow("A1") << "A1=关于(&A)" << "AboutH1=About(&H)";
    QTest::newRow("ViewMenu") << "ViewMenu=查看(&V)" << "ChapterPanelItem=目录[F9];PreviousChapterItem=上一章[Ctrl+PgUp];NextChapterItem=下一章[Ctrl+PgDown];ViewSeparator1=-;"
                                   "FindItem=查找…[Ctrl+F];FindNextItem=查找下一个[F3];FindPreviousItem=查找上一个[Shift+F3];ViewSeparator2=-;"
                                   "LargerFontItem=放大字体[Ctrl++ Ctrl+=];SmallerFontItem=缩小字体[Ctrl+-];UsualFontItem=默认字号[Ctrl+0];ThemeItem=主题;ViewSeparator3=-;BookmarksItem=书签";
    QTest::newRow("N11") << "N11=语音包"
                         << "N12=微软TTS语音引擎 (TTS Engines) 5.1版，包括 Sam / Mary / Mike 三种美国英语语音包下载;"
                            "MicrosftTTS1=Microsft TTS 男声简体中文朗读语音库;"
                            "NeoSpeechTTS1=更优秀的语音包 NeoSpeech TTS语音包;"
                            "N11Separator1=-;InstallVoiceItem=安装语音包…;VoiceCatalogueItem=下载自然语音…";
  }
  void menu() {
    QFETCH(QString, menu);
    QFETCH(QString, items);
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, {QStringLiteral("/nonexistent/engine")});
    AppTest::waitUntilStarted(form, dialogs);
    // Only the menu's own name and title are split at "=". The item list is compared as one
    // string, so the "=" in a shortcut such as Ctrl+= does no harm.
    const QStringList head = menu.split(u'=');
    auto* popup = form.menuBar()->findChild<QMenu*>(head[0]);
    QVERIFY(popup);
    QCOMPARE(popup->title(), head[1]);
    QStringList actual;
    for (QAction* action : popup->actions()) {
      QStringList keys;
      // PortableText spells the keys the same way on each platform and in each language; the
      // native form may be translated.
      for (const QKeySequence& key : action->shortcuts()) keys << key.toString(QKeySequence::PortableText);
      // Builds the same form as the expected rows: the object name N2, the text 新建 and the key
      // Ctrl+N give "N2=新建[Ctrl+N]". Separators are compared by name too, with "-" in place of a
      // text.
      actual << action->objectName() + u'=' + (action->isSeparator() ? QStringLiteral("-") : action->text()) +
                    (keys.isEmpty() ? QString() : u'[' + keys.join(u' ') + u']');
    }
    QCOMPARE(actual.join(u';'), items);
  }

  // Each button and menu item runs its command: observed through what the
  // command does first (a file dialog, a message, an emptied text area).
  void commandWiring_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("effect");
    const QString open = "open 文本文件(*.txt)|*.txt|电子书|*.epub;*.fb2;*.htm;*.html;*.xhtml;*.docx;*.odt;*.pdf", save = "save 文本文件(*.txt)|*.txt",
                  wav = "save 波形文件(*.wav)|*.wav|MP3 (*.mp3)|*.mp3|Ogg Vorbis (*.ogg)|*.ogg|Opus (*.opus)|*.opus|FLAC (*.flac)|*.flac", about = "message  Vexlora   \n\n\n     Zemrowa 软件工作室 出品   ";
    QTest::newRow("SpeedButton1") << "SpeedButton1" << "cleared";
    QTest::newRow("N2") << "N2" << "cleared";
    QTest::newRow("SpeedButton2") << "SpeedButton2" << open;
    QTest::newRow("N3") << "N3" << open;
    QTest::newRow("SpeedButton3") << "SpeedButton3" << save;
    QTest::newRow("N4") << "N4" << save;
    QTest::newRow("SpeedButton8") << "SpeedButton8" << wav;
    QTest::newRow("MP31") << "MP31" << wav;
    QTest::newRow("SpeedButton9") << "SpeedButton9" << about;
    QTest::newRow("AboutH1") << "AboutH1" << about;
    QTest::newRow("SpeedButton5") << "SpeedButton5" << "paused";
    QTest::newRow("N7") << "N7" << "closed";
  }
  void commandWiring() {
    QFETCH(QString, control);
    QFETCH(QString, effect);
    // Unlike the layout tests, this one uses the real engine: a start-up error would fail the
    // check below, and the "paused" row needs a voice that can be paused.
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    if (auto* button = form.findChild<QToolButton*>(control))
      QTest::mouseClick(button, Qt::LeftButton);
    else if (auto* action = form.findChild<QAction*>(control))
      action->trigger();
    else
      QFAIL("no such control");
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    // The first effect that matches wins, from the dialogs to the state of the window. A control
    // wired to nothing matches none of them and leaves this empty, which equals no expected
    // effect. Closing sets SpVoice1 to null, so the "paused" test has to look at the pointer
    // before asking for the state.
    QString observed;
    if (!dialogs.fileRequests.isEmpty())
      observed = (dialogs.fileRequests[0].save ? "save " : "open ") + dialogs.fileRequests[0].request.filter;
    else if (!dialogs.messages.isEmpty())
      observed = "message " + dialogs.messages[0];
    else if (form.Memo1->toPlainText().isEmpty())
      observed = "cleared";
    else if (form.SpVoice1 && form.SpVoice1->state() == TSpVoice::State::Paused)
      observed = "paused";
    else if (!form.isVisible() && !form.SpVoice1)
      observed = "closed";
    QCOMPARE(observed, effect);
  }

  // What the read commands hand to the voice, seen through the words the
  // voice reports while it plays. Positions are text area positions; the
  // expected text is the document's (CR LF breaks).
  void readCommands_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("spoken");
    // The text area counts the line break as one position, the document as two characters. "three"
    // therefore starts at position 8 in the rows but at offset 9 in this string; a command that
    // mixed up the two would start one character off.
    const QString text = "one two\r\nthree four";
    QTest::newRow("read 1, selection") << "SpeedButton4" << 4 << 13 << "two\r\nthree";
    // The caret stands inside "three", yet reading 1 without a selection starts at the beginning.
    QTest::newRow("read 1, caret ignored") << "SpeedButton4" << 12 << 12 << text;
    QTest::newRow("menu read from start, selection") << "N8" << 0 << 3 << "one";
    QTest::newRow("read from caret, selection") << "N9" << 8 << 13 << "three";
    QTest::newRow("read from caret, after the break") << "N9" << 8 << 8 << "three four";
    QTest::newRow("read from caret, before the break") << "N9" << 4 << 4 << "two\r\nthree four";
    QTest::newRow("read from caret, at the start") << "N9" << 0 << 0 << text;
  }
  void readCommands() {
    REQUIRE_SOUND_SERVER();
    QFETCH(QString, command);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, spoken);
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const int english = indexOfVoice(form.ComboBox1, QStringLiteral("slt"));
    QVERIFY(english >= 0);
    form.ComboBox1->setCurrentIndex(english);
    // The highest position gives rate 10, which keeps the playing short; the last check of this
    // test confirms that the voice received it.
    form.TrackBar1->setValue(20);
    form.Memo1->setPlainText(QStringLiteral("one two\nthree four"));
    select(form.Memo1, start, end);
    // Attached before the command runs, so that the first words are not missed.
    SpeechObserver observer(*form.SpVoice1);
    if (auto* button = form.findChild<QToolButton*>(command))
      QTest::mouseClick(button, Qt::LeftButton);
    else
      form.findChild<QAction*>(command)->trigger();
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    QVERIFY(observer.waitForEnd());
    // Turns the expected text into the observer's form, words joined by "|": "two\r\nthree"
    // becomes "two|three".
    const QString expectedWords = QString(spoken).replace(QStringLiteral("\r\n"), QStringLiteral(" ")).split(u' ').join(u'|');
    QCOMPARE(observer.wordsIn(spoken), expectedWords);
    // The text area kept its selection and has the focus.
    QCOMPARE(form.Memo1->textCursor().selectionStart(), std::min(start, end));
    QCOMPARE(form.Memo1->textCursor().selectionEnd(), std::max(start, end));
    // On an X server that gives the focus to no window of the program, hasFocus() cannot be true,
    // so the check counts only when one of its windows has the focus.
    QVERIFY(form.Memo1->hasFocus() || !QApplication::focusWindow());
    QCOMPARE(form.SpVoice1->Rate(), 10);
  }

  void readFromCaretAtEndSpeaksNothing() {
    REQUIRE_SOUND_SERVER();
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.Memo1->setPlainText(QStringLiteral("中国人\n你好"));
    // Position 6 is the very end: three characters, the break and two more. Nothing is left to
    // read after the caret.
    select(form.Memo1, 6, 6);
    SpeechObserver observer(*form.SpVoice1);
    form.N9Click();
    QVERIFY(dialogs.errors.isEmpty());
    // An empty request may still start and end; it says no word.
    QVERIFY(TestSupport::waitUntilDone(*form.SpVoice1, 10000));
    QVERIFY(!observer.started() || observer.waitForEnd(10000));
    QCOMPARE(observer.wordCount(), 0);
  }

  // The rate is the slider's position less 10, so 0 to 20 becomes -10 to 10; the volume is taken
  // over unchanged.
  void rateAndVolumeFollowTheSliders_data() {
    QTest::addColumn<int>("rateSlider");
    QTest::addColumn<int>("volumeSlider");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("volume");
    QTest::newRow("lowest") << 0 << 0 << -10 << 0;
    QTest::newRow("start") << 10 << 90 << 0 << 90;
    QTest::newRow("highest") << 20 << 100 << 10 << 100;
  }
  void rateAndVolumeFollowTheSliders() {
    REQUIRE_SOUND_SERVER();
    QFETCH(int, rateSlider);
    QFETCH(int, volumeSlider);
    QFETCH(int, rate);
    QFETCH(int, volume);
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.Memo1->clear();  // nothing to hear
    const int last = form.ComboBox1->count() - 2;  // the last voice; after it comes 下载自然语音…
    form.ComboBox1->setCurrentIndex(last);
    form.TrackBar1->setValue(rateSlider);
    form.TrackBar2->setValue(volumeSlider);
    // Both ways of reading, from the start and from the caret, have to pass on the sliders and the
    // chosen voice by themselves.
    for (auto command : {&TForm1::SpeedButton4Click, &TForm1::N9Click}) {
      // 5 and 50 are expected by no row, so a command that left the voice's old rate or volume in
      // place would fail.
      form.SpVoice1->setRate(5);
      form.SpVoice1->setVolume(50);
      (form.*command)();
      QCOMPARE(form.SpVoice1->Rate(), rate);
      QCOMPARE(form.SpVoice1->Volume(), volume);
      // The chooser's index has to be the voice's index in the service's list, which holds because
      // both are in the same order.
      QCOMPARE(form.SpVoice1->Voice().index(), last);
    }
  }

  // Pause is remembered until Resume: Stop keeps it, and a read while
  // paused warns and still queues its text.
  void pauseStopAndReadAgain() {
    REQUIRE_SOUND_SERVER();
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.SpeedButton5Click();
    QCOMPARE(form.SpVoice1->state(), TSpVoice::State::Paused);
    form.SpeedButton7Click();
    QCOMPARE(form.SpVoice1->state(), TSpVoice::State::Paused);
    QVERIFY(dialogs.messages.isEmpty());
    form.SpeedButton4Click();
    QCOMPARE(dialogs.messages, QStringList{kPauseMessage});
    QVERIFY(form.SpVoice1->isBusy());  // queued behind the pause
    // The warning comes with each read while paused, from the caret as well, not just with the
    // first.
    form.N9Click();
    QCOMPARE(dialogs.messages.size(), 2);
    form.SpeedButton6Click();
    QVERIFY(form.SpVoice1->state() != TSpVoice::State::Paused);
    // After Resume, Stop must not bring the pause back. The next read then runs without a third
    // message.
    form.SpeedButton7Click();
    QVERIFY(form.SpVoice1->state() != TSpVoice::State::Paused);
    form.SpeedButton4Click();
    QCOMPARE(dialogs.messages.size(), 2);
    form.SpeedButton7Click();
    QVERIFY(dialogs.errors.isEmpty());
  }

  // Closing destroys the voice while the form object lives on, so code that runs after a close has
  // to expect SpVoice1 to be null. commandWiring() relies on this to recognise "closed".
  void closeFreesTheVoice() {
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.N7Click();
    QVERIFY(!form.isVisible());
    QVERIFY(!form.SpVoice1);
    QVERIFY(dialogs.errors.isEmpty());
  }
};

// Creates the QApplication that the widgets need and runs the slots. The class with Q_OBJECT is
// defined in a .cpp file, so its generated moc code has to be included after it.
QTEST_MAIN(AppWindowTest)
#include "tst_app_window.moc"
