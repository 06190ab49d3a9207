// The window used from the keyboard and while it reads: every shortcut runs
// its command and is shown in the menu, the text area keeps the focus, the
// status bar tells what the voice is doing, Stop leaves the caret on the
// word last heard so reading from the caret goes on from there (heard on the
// sound server's null sink), and the clipboard is read without touching the
// text area.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <sndfile.h>
#include <vector>

#include "FormStart.h"
#include "PanelStatusBar.h"
#include "ReadingSession.h"
#include "ReadingState.h"
#include "ReadingStatus.h"
#include "ScriptedDialogs.h"
#include "SoundServer.h"
#include "SpeechLib_TLB.h"
#include "SpeechObserver.h"
#include "Unit1.h"
#include "WordHighlighter.h"

namespace {

#define REQUIRE_SINK()                                  \
  if (qEnvironmentVariableIsEmpty("VEXLORA_TEST_SINK")) \
    QSKIP("VEXLORA_TEST_SINK is not set: no sound server to play on");

// Long enough to be still reading after several seconds.
const QString kStory = QStringLiteral(
    "第一句话讲的是早上的事情。第二句话讲的是中午的事情。第三句话讲的是下午的事情。"
    "第四句话讲的是晚上的事情。第五句话讲的是夜里的事情。第六句话讲的是明天的事情。"
    "第七句话讲的是后天的事情。第八句话讲的是下个星期的事情。第九句话讲的是明年的事情。");

Vexlora::ReadingStatus* statusOf(TForm1& form) { return form.findChild<Vexlora::ReadingStatus*>(); }

// Keys go to the widget with the focus, as the keyboard's do; Qt's shortcut
// handling sees them first, exactly as for keys from the X server.
void press(TForm1& form, const QKeySequence& keys) {
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
  QTest::keySequence(target, keys);
}

void showActive(TForm1& form) {
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form));
}

// Seconds of the recording louder than -40 dBFS, in 20 ms windows.
double loudSeconds(const QString& path) {
  SF_INFO info{};
  SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
  if (!file) return -1;
  const int window = info.samplerate / 50;
  std::vector<float> samples(std::size_t(window) * info.channels);
  int loud = 0;
  while (sf_readf_float(file, samples.data(), window) == window) {
    double sum = 0;
    for (float s : samples) sum += double(s) * s;
    if (std::sqrt(sum / samples.size()) > 0.01) ++loud;
  }
  sf_close(file);
  return loud / 50.0;
}

}  // namespace

class AppKeysTest : public QObject {
  Q_OBJECT

 private slots:
  // Each key does what its menu item does, the menu shows the key, and the
  // text area has the focus afterwards.
  void shortcuts() {
    REQUIRE_SINK();
    struct Case {
      const char* key;
      const char* item;
      const char* effect;
    };
    const Case cases[] = {
        {"Ctrl+N", "N2", "cleared"},        {"Ctrl+O", "N3", "open dialog"},   {"Ctrl+S", "N4", "save dialog"},
        {"F5", "N8", "reads all"},          {"F6", "N9", "reads from caret"}, {"F7", "PauseItem", "paused"},
        {"F8", "ResumeItem", "resumed"},    {"Esc", "StopItem", "stopped"},   {"Ctrl+Shift+V", "ReadClipboardItem", "reads clipboard"},
        {"Ctrl+Q", "N7", "closed"},
    };
    for (const Case& c : cases) {
      const QString row = QString::fromLatin1(c.key);
      ScriptedDialogs dialogs;
      TForm1 form(dialogs);
      AppTest::waitUntilStarted(form, dialogs);
      showActive(form);
      const QString text = QStringLiteral("一二三四五六七八九十");
      form.Memo1->setPlainText(text);
      QTextCursor caret = form.Memo1->textCursor();
      caret.setPosition(4);
      form.Memo1->setTextCursor(caret);
      QApplication::clipboard()->setText(QStringLiteral("剪贴板里的话"));
      QSignalSpy queued(&form, &TForm1::readingQueued);

      auto* action = form.findChild<QAction*>(QString::fromLatin1(c.item));
      QVERIFY2(action, c.item);
      QCOMPARE(action->shortcut(), QKeySequence(row));
      // Pause and Resume act on a reading; Esc exists only while one runs.
      const QString effect = QString::fromLatin1(c.effect);
      if (effect == "paused" || effect == "resumed" || effect == "stopped") {
        QVERIFY2(!form.findChild<QAction*>(QStringLiteral("StopItem"))->isEnabled(), "Esc is live before reading");
        form.SpeedButton4->click();
        QTRY_VERIFY_WITH_TIMEOUT(statusOf(form)->isActive(), 5000);
        if (effect == "resumed") form.SpeedButton5->click();
        queued.clear();
      }

      press(form, QKeySequence(row));
      QVERIFY2(dialogs.errors.isEmpty(), qPrintable(row + dialogs.errors.join(u'\n')));

      QString observed;
      if (!form.isVisible()) {
        observed = "closed";
      } else if (!dialogs.fileRequests.isEmpty()) {
        observed = dialogs.fileRequests[0].save ? "save dialog" : "open dialog";
      } else if (form.Memo1->toPlainText().isEmpty()) {
        observed = "cleared";
      } else if (queued.size() == 1) {
        const QString spoken = queued[0][1].toString();
        observed = spoken == text ? "reads all" : spoken == text.mid(4) ? "reads from caret"
                 : spoken == QApplication::clipboard()->text() ? "reads clipboard" : "reads " + spoken;
      } else if (form.SpVoice1->state() == TSpVoice::State::Paused) {
        observed = "paused";
      } else if (effect == "resumed" && form.SpVoice1->state() != TSpVoice::State::Paused) {
        observed = "resumed";
      } else if (effect == "stopped" &&
                 // the voice's state reaches the status from the event loop
                 QTest::qWaitFor([&] { return !statusOf(form)->isActive(); }, 2000)) {
        observed = "stopped";
      }
      QVERIFY2(observed == effect, qPrintable(row + ": " + observed));
      if (effect == "reads clipboard") QCOMPARE(form.Memo1->toPlainText(), text);
      if (form.isVisible()) QCOMPARE(QApplication::focusWidget(), form.Memo1);
      form.SpeedButton7->click();
    }
  }

  // Typing right after start-up lands in the text; after a command run from
  // a toolbar button or a chooser the focus goes back there.
  void focusStaysInText() {
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    showActive(form);
    QCOMPARE(QApplication::focusWidget(), form.Memo1);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
    QCOMPARE(form.Memo1->toPlainText(), QStringLiteral("abc中国人"));

    form.ComboBox1->setFocus();
    QTest::mouseClick(form.SpeedButton9, Qt::LeftButton);  // About
    QCOMPARE(QApplication::focusWidget(), form.Memo1);
    form.ComboBox2->setFocus();
    emit form.ComboBox2->activated(3);
    QCOMPARE(QApplication::focusWidget(), form.Memo1);
  }

  // 朗读中 with the share read and, once the speed is known, the time left;
  // 已暂停 while paused; 已停止 after Stop and after the end.
  void statusTexts() {
    REQUIRE_SINK();
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    showActive(form);
    Vexlora::ReadingStatus* status = statusOf(form);
    QCOMPARE(status->text(), QStringLiteral("已停止"));
    QCOMPARE(form.StatusBar1->panelText(0), QStringLiteral("Zemrowa工作室出品"));
    form.Memo1->setPlainText(kStory);

    press(form, QKeySequence(Qt::Key_F5));
    QTRY_VERIFY_WITH_TIMEOUT(status->text().contains(QStringLiteral("剩余")), 10000);
    const QRegularExpression reading(QStringLiteral("^朗读中  (\\d+)%  剩余 (\\d+):(\\d\\d)$"));
    QRegularExpressionMatch match = reading.match(status->text());
    QVERIFY2(match.hasMatch(), qPrintable(status->text()));
    const int firstShare = match.captured(1).toInt();
    const int secondsLeft = match.captured(2).toInt() * 60 + match.captured(3).toInt();
    QVERIFY2(firstShare > 0 && firstShare < 60, qPrintable(status->text()));
    QVERIFY2(secondsLeft > 3 && secondsLeft < 120, qPrintable(status->text()));

    press(form, QKeySequence(Qt::Key_F7));
    // The voice's state reaches the window from the event loop.
    QTRY_VERIFY2_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("已暂停  ")), qPrintable(status->text()), 2000);
    const QString whilePaused = status->text();
    QTest::qWait(1200);
    QCOMPARE(status->text(), whilePaused);  // nothing moves while paused

    press(form, QKeySequence(Qt::Key_F8));
    QTRY_VERIFY2_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("朗读中  ")), qPrintable(status->text()), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(reading.match(status->text()).captured(1).toInt() > firstShare, 10000);

    press(form, QKeySequence(Qt::Key_Escape));
    // The status follows the voice's state, which arrives from the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("已停止"), 2000);
    QVERIFY(!form.findChild<QAction*>(QStringLiteral("StopItem"))->isEnabled());

    // A short reading ends by itself.
    form.Memo1->setPlainText(QStringLiteral("你好。"));
    SpeechObserver observer(*form.SpVoice1);
    press(form, QKeySequence(Qt::Key_F5));
    QVERIFY(observer.waitForEnd());
    QCOMPARE(status->text(), QStringLiteral("已停止"));
    QCOMPARE(form.StatusBar1->panelText(0), QStringLiteral("Zemrowa工作室出品"));
    QCOMPARE(form.StatusBar1->panelText(1), QString());
    // Stop after a reading that ran to its end leaves the caret where it is.
    QTextCursor caret = form.Memo1->textCursor();
    caret.setPosition(1);
    form.Memo1->setTextCursor(caret);
    form.SpeedButton7->click();
    QCOMPARE(form.Memo1->textCursor().position(), 1);
  }

  // Stop in the middle of the text, then read from the caret: the second
  // reading starts at the word where the first stopped, and is heard.
  void stopThenReadFromCaretGoesOn() {
    REQUIRE_SINK();
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    showActive(form);
    form.Memo1->setPlainText(kStory);

    SpeechObserver first(*form.SpVoice1);
    press(form, QKeySequence(Qt::Key_F5));
    const int third = int(kStory.indexOf(QStringLiteral("第三句")));
    QTRY_VERIFY_WITH_TIMEOUT(form.session()->lastHeardPosition() > third, 30000);
    press(form, QKeySequence(Qt::Key_Escape));
    QTRY_VERIFY_WITH_TIMEOUT(!form.readingState()->isReading(), 2000);
    const int stoppedAt = form.session()->lastHeardPosition();
    QVERIFY2(stoppedAt > third, qPrintable(QString::number(stoppedAt)));
    QCOMPARE(form.Memo1->textCursor().position(), stoppedAt);
    QVERIFY(!form.Memo1->textCursor().hasSelection());

    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("heard.wav"));
    QProcess recorder;
    QVERIFY2(TestSupport::startRecordingSink(recorder, recording), "parecord did not start");
    QTest::qWait(300);

    SpeechObserver second(*form.SpVoice1);
    QSignalSpy queued(&form, &TForm1::readingQueued);
    press(form, QKeySequence(Qt::Key_F6));
    QCOMPARE(queued.size(), 1);
    const QString spoken = queued[0][1].toString();
    QCOMPARE(spoken, kStory.mid(stoppedAt));
    QTRY_VERIFY_WITH_TIMEOUT(second.wordCount() >= 4, 20000);
    press(form, QKeySequence(Qt::Key_Escape));
    QTest::qWait(300);
    recorder.terminate();
    QVERIFY(recorder.waitForFinished(5000));

    // The first word heard is the one the first reading stopped on.
    const QString words = second.wordsIn(spoken);
    QVERIFY2(!words.isEmpty() && kStory.mid(stoppedAt).startsWith(words.section(u'|', 0, 0)), qPrintable(words));
    QVERIFY2(!words.contains(QStringLiteral("第一")), qPrintable(words));
    const double heard = loudSeconds(recording);
    QVERIFY2(heard >= 0.3, qPrintable(QStringLiteral("heard %1 s").arg(heard)));
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
  }

  // The clipboard is read as it is; an empty one says so.
  void readClipboard() {
    REQUIRE_SINK();
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    showActive(form);
    QApplication::clipboard()->clear();
    press(form, QKeySequence(QStringLiteral("Ctrl+Shift+V")));
    QCOMPARE(dialogs.messages, QStringList{QStringLiteral("剪贴板中没有可以朗读的文本")});

    const QString copied = QStringLiteral("北京欢迎你。");
    QApplication::clipboard()->setText(copied);
    SpeechObserver observer(*form.SpVoice1);
    press(form, QKeySequence(QStringLiteral("Ctrl+Shift+V")));
    QVERIFY(observer.waitForEnd());
    QCOMPARE(observer.wordsIn(copied).remove(u'|'), QStringLiteral("北京欢迎你"));
    QCOMPARE(form.Memo1->toPlainText(), QStringLiteral("中国人"));
    QVERIFY(form.highlighter()->highlighted().isNull());
  }

  // The voice list is as wide as its longest name; the box keeps its width.
  void voiceListShowsWholeNames() {
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    showActive(form);
    QCOMPARE(form.ComboBox1->width(), 169);
    QVERIFY(form.ComboBox1->count() > 0);
    QVERIFY(form.ComboBox1->itemText(0).startsWith(QStringLiteral("普通话")));
    QVERIFY(form.ComboBox1->itemText(1).startsWith(QStringLiteral("粤语")));
    int longest = 0;
    const QFontMetrics metrics(form.ComboBox1->view()->font());
    for (int i = 0; i < form.ComboBox1->count(); ++i)
      longest = std::max(longest, metrics.horizontalAdvance(form.ComboBox1->itemText(i)));
    QVERIFY2(longest > 169, "no voice name is longer than the box: nothing to show");
    form.ComboBox1->showPopup();
    QTRY_VERIFY(form.ComboBox1->view()->isVisible());
    QVERIFY2(form.ComboBox1->view()->viewport()->width() >= longest,
             qPrintable(QStringLiteral("%1 < %2").arg(form.ComboBox1->view()->viewport()->width()).arg(longest)));
    form.ComboBox1->hidePopup();
    QCOMPARE(form.ComboBox1->width(), 169);
  }
};

// On the X server when there is one, offscreen otherwise.
int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  AppKeysTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "tst_app_keys.moc"
