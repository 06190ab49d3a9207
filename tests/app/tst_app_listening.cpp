// The window as a listener uses it while a reading runs: one reading state
// that every part of the window follows, however the reading ends. Runs
// against the scripted engine (these are no tests of synthesis) on the test
// sound server; on the test X server when DISPLAY is set.
#include <QAction>
#include <QFile>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSlider>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QLabel>
#include <QLineEdit>
#include <QWheelEvent>
#include <cmath>

#include "ChapterPanel.h"
#include "FormStart.h"

#include "Bookmarks.h"
#include "FakeEngineScript.h"
#include "FindBar.h"
#include "MemoZoom.h"
#include "LiveControls.h"
#include "SentenceStart.h"
#include "SleepTimer.h"
#include "ReadingSession.h"
#include "ReadingState.h"
#include "ReadingStatus.h"
#include "ScriptedDialogs.h"
#include "SoundServer.h"
#include "SpeechLib_TLB.h"
#include "SpeechOnset.h"
#include "Unit1.h"
#include "WavFile.h"
#include "WordHighlighter.h"

namespace {

// At 200 samples per character the scripted engine reads this for about
// half a minute: still reading whenever a test looks.
QString longStory() {
  QString story;
  for (int i = 1; i <= 300; ++i) story += QStringLiteral("这是第%1句话。").arg(i);
  return story;
}

const QString kBook = QStringLiteral(
    "第一章 风起\n山下有一个小村子。村里的人都起得很早。\n"
    "第二章 云涌\n天上的云越来越多了。风也大了起来。\n"
    "第三章 雨落\n大雨下了整整一夜。河水涨得很高。\n");

void showWindow(TForm1& form) {
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&form));
}

// The longest stretch without sound (no 5 ms louder than -50 dBFS) in the
// recording between `fromMs` and `toMs`, in ms.
qint64 longestSilenceMs(const TestSupport::WavInfo& wav, qint64 fromMs, qint64 toMs) {
  const int window = wav.sampleRate / 200;
  const std::size_t first = std::size_t(fromMs * wav.sampleRate / 1000);
  const std::size_t last = std::min(wav.samples.size(), std::size_t(toMs * wav.sampleRate / 1000));
  qint64 longest = 0, run = 0;
  for (std::size_t at = first; at + window <= last; at += window) {
    int peak = 0;
    for (std::size_t i = at; i < at + window; ++i) peak = std::max(peak, std::abs(int(wav.samples[i])));
    run = peak > 104 ? 0 : run + 5;  // -50 dBFS of 16-bit full scale
    longest = std::max(longest, run);
  }
  return longest;
}

QStringList titlesIn(const QTreeWidget& tree) {
  QStringList titles;
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(&tree)); *it; ++it)
    titles << QString((*it)->parent() ? QStringLiteral("  ") : QString()) + (*it)->text(0);
  return titles;
}

void clickEntry(QTreeWidget& tree, const QString& title) {
  const QList<QTreeWidgetItem*> found = tree.findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
  QVERIFY2(found.size() == 1, qPrintable(title));
  tree.scrollToItem(found[0]);
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(found[0]).center());
}

// Double-clicks the text area on document position `position`.
void doubleClickAt(QPlainTextEdit& memo, int position) {
  QTextCursor place(memo.document());
  place.setPosition(position);
  const QPoint at = memo.cursorRect(place).center() + QPoint(2, 0);
  QTest::mouseDClick(memo.viewport(), Qt::LeftButton, {}, at);
}

// Milliseconds from the first to the last sound in a recording.
qint64 speechSpanMs(const TestSupport::WavInfo& wav) {
  qint64 first = -1, last = -1;
  for (std::size_t i = 0; i < wav.samples.size(); ++i) {
    if (std::abs(int(wav.samples[i])) <= 104) continue;  // -50 dBFS
    if (first < 0) first = qint64(i);
    last = qint64(i);
  }
  return first < 0 ? 0 : (last - first) * 1000 / wav.sampleRate;
}

// Types Chinese text as an input method hands it over: key events with text.
void typeText(QWidget* widget, const QString& text) {
  for (QChar c : text) QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Root mean square of the recording between two times, full scale 1.
double rmsBetween(const TestSupport::WavInfo& wav, qint64 fromMs, qint64 toMs) {
  const std::size_t from = std::size_t(fromMs * wav.sampleRate / 1000);
  const std::size_t to = std::min(wav.samples.size(), std::size_t(toMs * wav.sampleRate / 1000));
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double(wav.samples[i]) * wav.samples[i];
  return to > from ? std::sqrt(sum / double(to - from)) / 32768.0 : 0;
}

// Where the last sound of the recording is, in ms.
qint64 lastSoundMs(const TestSupport::WavInfo& wav) {
  for (std::size_t i = wav.samples.size(); i-- > 0;)
    if (std::abs(int(wav.samples[i])) > 104) return qint64(i) * 1000 / wav.sampleRate;
  return -1;
}

}  // namespace

class AppListeningTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { engine_.play(QStringLiteral("hello\nserve\n")); }

  // A reading ended by something other than 停止 (the voices reloaded after
  // an install, a failure) leaves the status, Esc, the word mark and the
  // caret as 停止 would.
  void readingEndedElsewhereLeavesTheWindowAtRest() {
    REQUIRE_SOUND_SERVER();
    QFETCH(QString, how);
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, TForm1::Options(FakeEngineScript::program()));
    AppTest::waitUntilStarted(form, dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QString story = longStory();
    form.Memo1->setPlainText(story);
    const auto* status = form.findChild<Vexlora::ReadingStatus*>();
    QAction* stop = form.findChild<QAction*>(QStringLiteral("StopItem"));

    form.N8->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(form.session()->lastHeardPosition() > 20, 10000);
    QVERIFY(stop->isEnabled());
    QVERIFY2(status->text().startsWith(QStringLiteral("朗读中")), qPrintable(status->text()));
    QVERIFY(!form.highlighter()->highlighted().isNull());

    if (how == QLatin1String("reload")) form.SpVoice1->reloadVoices();
    if (how == QLatin1String("purge")) form.SpVoice1->Speak(QString(), SVSFPurgeBeforeSpeak);
    if (how == QLatin1String("pause+reload")) {
      form.SpeedButton5Click();
      QTRY_COMPARE_WITH_TIMEOUT(status->text().left(3), QStringLiteral("已暂停"), 2000);
      form.SpVoice1->reloadVoices();
    }
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("已停止"), 3000);
    QVERIFY(!stop->isEnabled());
    QVERIFY(form.highlighter()->highlighted().isNull());
    const int heard = form.session()->lastHeardPosition();
    QVERIFY(heard > 20 && heard < story.size());
    QCOMPARE(form.Memo1->textCursor().position(), heard);
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
  }
  void readingEndedElsewhereLeavesTheWindowAtRest_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("voices reloaded") << QStringLiteral("reload");
    QTest::newRow("purged by the service's caller") << QStringLiteral("purge");
    QTest::newRow("reloaded while paused") << QStringLiteral("pause+reload");
  }

  // Reading from a place in the text hands the voice the text before it, so
  // that a family name introduced there (姓解) is read the text's way; a
  // reading from the start has none to hand over.
  void readingFromAPlaceTakesTheTextBeforeAlong() {
    REQUIRE_SOUND_SERVER();
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, TForm1::Options(FakeEngineScript::program()));
    AppTest::waitUntilStarted(form, dialogs);
    form.Memo1->setPlainText(QStringLiteral("他姓解。\n小解来了。"));
    const auto lastSpeakAndBefore = [this] {
      const QStringList log = engine_.log();
      for (qsizetype i = log.size() - 1; i > 0; --i)
        if (log[i].startsWith(QStringLiteral("speak"))) return log[i - 1];
      return QString();
    };
    QSignalSpy ended(form.SpVoice1.get(), &TSpVoice::EndStream);
    form.readFrom(5);
    QVERIFY(ended.wait(5000));
    QCOMPARE(lastSpeakAndBefore(), QStringLiteral("context start units 5"));
    form.readFrom(0);
    QVERIFY(ended.wait(5000));
    QVERIFY2(!lastSpeakAndBefore().startsWith(QStringLiteral("context")), qPrintable(lastSpeakAndBefore()));
  }

  // 停止 followed at once by a new reading: the late news of the stop does
  // not end the new one in the window.
  void stopThenReadAtOnceStaysReading() {
    REQUIRE_SOUND_SERVER();
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, TForm1::Options(FakeEngineScript::program()));
    AppTest::waitUntilStarted(form, dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Memo1->setPlainText(longStory());
    const auto* status = form.findChild<Vexlora::ReadingStatus*>();
    form.N8->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(form.readingState()->isReading(), 5000);
    form.SpeedButton7Click();
    form.N8->trigger();
    // Both state changes have been delivered once the new reading is heard.
    QSignalSpy words(form.SpVoice1.get(), &TSpVoice::Word);
    QVERIFY(words.wait(5000));
    QTest::qWait(200);
    QVERIFY(form.readingState()->isReading());
    QVERIFY2(status->text().startsWith(QStringLiteral("朗读中")), qPrintable(status->text()));
    QVERIFY(form.findChild<QAction*>(QStringLiteral("StopItem"))->isEnabled());
    form.SpeedButton7Click();
  }

  // 目录 lists the headings of a plain text; a click moves the caret there
  // when nothing is read, and the reading there while reading; 上一章 and
  // 下一章 step from where the listener is.
  void chaptersOfPlainText() {
    REQUIRE_SOUND_SERVER();
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, TForm1::Options(FakeEngineScript::program()));
    AppTest::waitUntilStarted(form, dialogs);
    showWindow(form);
    form.Memo1->setPlainText(kBook);
    form.chapterPanel()->textReplaced();
    QAction* panelItem = form.findChild<QAction*>(QStringLiteral("ChapterPanelItem"));
    QCOMPARE(panelItem->shortcut(), QKeySequence(QStringLiteral("F9")));
    QVERIFY(!form.chapterPanel()->isVisible());
    panelItem->trigger();
    QTRY_VERIFY(form.chapterPanel()->isVisible());
    auto* tree = form.chapterPanel()->findChild<QTreeWidget*>(QStringLiteral("ChapterTree"));
    QCOMPARE(titlesIn(*tree), (QStringList{"第一章 风起", "第二章 云涌", "第三章 雨落"}));
    const int second = int(kBook.indexOf(QStringLiteral("第二章")));
    const int third = int(kBook.indexOf(QStringLiteral("第三章")));

    clickEntry(*tree, QStringLiteral("第二章 云涌"));
    QCOMPARE(form.Memo1->textCursor().position(), second);
    QCOMPARE(QApplication::focusWidget(), form.Memo1);
    QAction* next = form.findChild<QAction*>(QStringLiteral("NextChapterItem"));
    QAction* previous = form.findChild<QAction*>(QStringLiteral("PreviousChapterItem"));
    next->trigger();
    QCOMPARE(form.Memo1->textCursor().position(), third);
    next->trigger();  // after the last chapter: stays
    QCOMPARE(form.Memo1->textCursor().position(), third);
    previous->trigger();
    QCOMPARE(form.Memo1->textCursor().position(), second);
    // Edits before a chapter move its entry with its heading; new headings
    // appear once typing stops.
    QTextCursor(form.Memo1->document()).insertText(QStringLiteral("序章\n引言一句。\n"));
    QTRY_COMPARE_WITH_TIMEOUT(titlesIn(*tree).value(0), QStringLiteral("序章"), 3000);
    QCOMPARE(form.chapterPanel()->chapters().value(2).position, second + 9);

    // While reading, a chapter chosen is where the reading goes on.
    form.N8->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(form.session()->lastHeardPosition() >= 0, 5000);
    QSignalSpy queued(&form, &TForm1::readingQueued);
    clickEntry(*tree, QStringLiteral("第三章 雨落"));
    QCOMPARE(queued.size(), 1);
    QVERIFY(queued[0][1].toString().startsWith(QStringLiteral("第三章 雨落")));
    QTRY_VERIFY_WITH_TIMEOUT(form.session()->lastHeardPosition() >= third + 8, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(tree->currentItem()->text(0), QStringLiteral("第三章 雨落"), 3000);
    previous->trigger();  // from the chapter being read
    QCOMPARE(queued.size(), 2);
    QVERIFY(queued[1][1].toString().startsWith(QStringLiteral("第二章 云涌")));
    form.SpeedButton7Click();
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
  }

  // A book's own table of contents replaces the headings found, nests by
  // level, and lasts until another text is opened.
  void chaptersOfABook() {
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, TForm1::Options(FakeEngineScript::program()));
    AppTest::waitUntilStarted(form, dialogs);
    form.Memo1->setPlainText(QStringLiteral("封面\n卷一\n甲\n乙\n卷二\n丙\n"));
    Vexlora::ChapterPanel& panel = *form.chapterPanel();
    panel.setChapters({{QStringLiteral("卷一"), 3, 1}, {QStringLiteral("甲"), 6, 2}, {QStringLiteral("乙"), 8, 2},
                       {QStringLiteral("卷二"), 10, 1}, {QStringLiteral("丙"), 13, 2}, {QStringLiteral("远"), 999, 1}});
    auto* tree = panel.findChild<QTreeWidget*>(QStringLiteral("ChapterTree"));
    QCOMPARE(titlesIn(*tree), (QStringList{"卷一", "  甲", "  乙", "卷二", "  丙", "远"}));
    // A position past the end is clamped to the end of the text.
    QCOMPARE(panel.chapters().last().position, form.Memo1->document()->characterCount() - 1);
    QCOMPARE(panel.nextStart(6), 8);
    QCOMPARE(panel.previousStart(9), 6);
    QCOMPARE(panel.previousStart(0), -1);
    QTest::qWait(1000);  // longer than the pause after which headings are looked for
    form.Memo1->appendPlainText(QStringLiteral("第九章 新\n"));
    QTest::qWait(1000);
    QCOMPARE(titlesIn(*tree).size(), 6);  // still the book's own
    // Another text opened: its own headings.
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    QFile file(other);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(form.Memo1->toPlainText().toUtf8());
    file.close();
    form.openFile(other);
    QCOMPARE(titlesIn(*tree), (QStringList{"开头", "第九章 新"}));
  }

  // Double-click on a paragraph while another is read: the sink hears the
  // clicked paragraph next, after a short gap (measured), and the first
  // word heard is the clicked paragraph's first.
  void readFromAClickedParagraph() {
    REQUIRE_SOUND_SERVER();
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    showWindow(form);
    const QString text = QStringLiteral(
        "第一段讲的是早上的事情。早上大家都去上班了。路上的车很多。\n"
        "第二段讲的是中午的事情。中午大家都吃午饭。\n"
        "第三段讲的是晚上的事情。晚上大家都回家了。\n");
    form.Memo1->setPlainText(text);
    const int third = int(text.indexOf(QStringLiteral("第三段")));
    form.N8->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(form.session()->lastHeardPosition() > 2, 20000);

    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("heard.wav"));
    QProcess recorder;
    QVERIFY(TestSupport::startRecordingSink(recorder, recording));
    QTest::qWait(500);  // the first paragraph is heard while the recording starts
    QSignalSpy words(form.SpVoice1.get(), &TSpVoice::Word);
    QSignalSpy queued(&form, &TForm1::readingQueued);
    QElapsedTimer sinceStart;
    sinceStart.start();
    doubleClickAt(*form.Memo1, third + 2);
    const qint64 clickedMs = sinceStart.elapsed();
    QCOMPARE(queued.size(), 1);
    const int stream = queued[0][0].toInt();
    QCOMPARE(queued[0][1].toString(), text.mid(third + 2).replace(u'\n', QStringLiteral("\r\n")));
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(words.begin(), words.end(), [&](const QList<QVariant>& w) { return w[0].toInt() == stream; }), 10000);
    const auto first = std::find_if(words.begin(), words.end(), [&](const QList<QVariant>& w) { return w[0].toInt() == stream; });
    QCOMPARE((*first)[1].toInt(), 0);  // the word clicked on comes first
    QTest::qWait(1500);
    recorder.terminate();
    QVERIFY(recorder.waitForFinished(5000));
    form.SpeedButton7Click();

    // The old reading stops at the click and the new one is heard soon
    // after: no silence in the recording is much longer than a sentence's
    // pause.
    const TestSupport::WavInfo wav = TestSupport::readWav(recording);
    QVERIFY(wav.valid());
    const qint64 gap = longestSilenceMs(wav, 0, qint64(wav.seconds() * 1000));
    qInfo("read from here: longest silence around the jump %lld ms (clicked %lld ms into the recording)", gap,
          500 + clickedMs);
    QVERIFY2(gap < 700, qPrintable(QString::number(gap)));
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
  }

  // The context menu offers 从这里朗读 first, for the place right-clicked.
  void contextMenuReadsFromThePlaceClicked() {
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, TForm1::Options(FakeEngineScript::program()));
    AppTest::waitUntilStarted(form, dialogs);
    showWindow(form);
    form.Memo1->setPlainText(kBook);
    const int second = int(kBook.indexOf(QStringLiteral("第二章")));
    QTextCursor place(form.Memo1->document());
    place.setPosition(second);
    emit form.Memo1->customContextMenuRequested(form.Memo1->cursorRect(place).center() + QPoint(2, 0));
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = form.Memo1->findChild<QMenu*>(QStringLiteral("MemoContextMenu"))) && menu->isVisible());
    QCOMPARE(menu->actions().value(0)->text(), QStringLiteral("从这里朗读"));
    QCOMPARE(menu->actions().value(0)->shortcut(), QKeySequence(QStringLiteral("Ctrl+Return")));
    QSignalSpy queued(&form, &TForm1::readingQueued);
    menu->actions().value(0)->trigger();
    menu->close();
    QCOMPARE(queued.size(), 1);
    QVERIFY(queued[0][1].toString().startsWith(QStringLiteral("第二章 云涌")));
    form.SpeedButton7Click();
  }

  // Where a changed control may take over: at the start of a sentence or
  // paragraph, and at a clause once a sentence has run on.
  void sentenceStarts_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("clauses");
    QTest::addColumn<bool>("begins");
    QTest::newRow("start of the text") << "" << false << true;
    QTest::newRow("after 。") << "天亮了。" << false << true;
    QTest::newRow("after ！ and a closing quote") << "他说：“走吧！”" << false << true;
    QTest::newRow("after ？」and blanks") << "是吗？」  " << false << true;
    QTest::newRow("after …") << "然后……" << false << true;
    QTest::newRow("paragraph") << "没有句号" + QString(QChar::ParagraphSeparator) << false << true;
    QTest::newRow("line feed") << "没有句号\n" << false << true;
    QTest::newRow("English full stop") << "It rained. " << false << true;
    QTest::newRow("decimal point") << "3." << false << false;
    QTest::newRow("inside a sentence") << "今天天气" << false << false;
    QTest::newRow("comma, sentence wanted") << "今天，" << false << false;
    QTest::newRow("comma, clause will do") << "今天，" << true << true;
    QTest::newRow("enumeration comma, clause will do") << "苹果、" << true << true;
    QTest::newRow("no mark, clause will do") << "今天天气" << true << false;
  }
  void sentenceStarts() {
    QFETCH(QString, before);
    QFETCH(bool, clauses);
    QFETCH(bool, begins);
    QCOMPARE(Vexlora::SentenceStart::follows(before, clauses), begins);
  }

  // The rate slider moved while reading: the reading goes on from the next
  // sentence, faster (the whole text takes less time on the sink than a
  // reading left alone), nothing is skipped, and the window stays reading.
  void rateChangeWhileReadingIsHeardFaster() {
    REQUIRE_SOUND_SERVER();
    const QString text = QStringLiteral(
        "今天早上天气很好。我们一起去公园散步。公园里有很多花。孩子们在草地上玩。中午我们回家吃饭。");
    const int secondSentence = int(text.indexOf(QStringLiteral("我们一起")));
    // Returns the time from the first to the last sound, and puts the
    // longest silence between into *silenceMs.
    const auto readAll = [&](bool speedUp, QStringList* queuedTexts, qint64* silenceMs) -> qint64 {
      ScriptedDialogs dialogs;
      TForm1 form(dialogs);
      showWindow(form);
      form.Memo1->setPlainText(text);
      QTemporaryDir dir;
      const QString recording = dir.filePath(QStringLiteral("heard.wav"));
      QProcess recorder;
      if (!TestSupport::startRecordingSink(recorder, recording)) return -1;
      QSignalSpy queued(&form, &TForm1::readingQueued);
      QSignalSpy ended(form.readingState(), &Vexlora::ReadingState::cameToRest);
      form.N8->trigger();
      if (speedUp) {
        // While the first sentence is heard.
        if (!QTest::qWaitFor([&] { return form.session()->lastHeardPosition() > 2; }, 20000)) return -2;
        if (form.session()->lastHeardPosition() >= secondSentence) return -3;
        form.TrackBar1->setValue(20);
        if (!form.findChild<Vexlora::LiveControls*>()->isPending()) return -4;
      }
      if (!ended.wait(60000)) return -5;
      recorder.terminate();
      recorder.waitForFinished(5000);
      for (const QList<QVariant>& call : queued) queuedTexts->append(call[1].toString());
      if (!dialogs.errors.isEmpty()) return -6;
      const TestSupport::WavInfo wav = TestSupport::readWav(recording);
      const qint64 span = speechSpanMs(wav);
      // Between the first and the last sound: the recording's own start and
      // end are quiet.
      qint64 first = 0;
      while (first < qint64(wav.samples.size()) && std::abs(int(wav.samples[first])) <= 104) ++first;
      const qint64 firstMs = first * 1000 / std::max(1, wav.sampleRate);
      *silenceMs = longestSilenceMs(wav, firstMs, firstMs + span);
      return span;
    };
    QStringList plain, changed;
    qint64 plainSilence = 0, changedSilence = 0;
    const qint64 plainMs = readAll(false, &plain, &plainSilence);
    const qint64 fasterMs = readAll(true, &changed, &changedSilence);
    qInfo("whole text: %lld ms as started, %lld ms with the rate raised to +10 in the first sentence; "
          "longest silence %lld ms as started, %lld ms with the change",
          plainMs, fasterMs, plainSilence, changedSilence);
    QVERIFY2(plainMs > 0 && fasterMs > 0, qPrintable(QStringLiteral("%1 %2").arg(plainMs).arg(fasterMs)));
    QCOMPARE(plain, QStringList{text});
    // The second reading starts where the second sentence does.
    QCOMPARE(changed, (QStringList{text, text.mid(secondSentence)}));
    QVERIFY2(fasterMs < plainMs * 8 / 10, qPrintable(QStringLiteral("%1 vs %2 ms").arg(fasterMs).arg(plainMs)));
    // The switch falls into a sentence's pause and does not lengthen it much.
    QVERIFY2(changedSilence < plainSilence + 200,
             qPrintable(QStringLiteral("%1 vs %2 ms").arg(changedSilence).arg(plainSilence)));
  }

  // 15 minutes (of 400 ms each here): the status bar counts down, the
  // reading fades out over the last seconds (measured on the sink) and stops
  // where a sentence begins, and 从光标处朗读 goes on from there.
  void sleepTimerEndsTheReadingAtASentenceEnd() {
    REQUIRE_SOUND_SERVER();
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    showWindow(form);
    QString text;
    for (int i = 1; i <= 40; ++i) text += QStringLiteral("这是第%1句话，我们慢慢地读。").arg(i);
    form.Memo1->setPlainText(text);
    auto* timer = form.findChild<Vexlora::SleepTimer*>();
    timer->setMinuteLength(std::chrono::milliseconds(400));
    timer->setFadeLength(std::chrono::milliseconds(4000));
    auto* label = form.findChild<QLabel*>(QStringLiteral("SleepTimerStatus"));
    QVERIFY(!label->isVisible());

    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("heard.wav"));
    QProcess recorder;
    QVERIFY(TestSupport::startRecordingSink(recorder, recording));
    form.N8->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(form.session()->lastHeardPosition() >= 0, 20000);
    QSignalSpy stopped(timer, &Vexlora::SleepTimer::readingStopped);
    QElapsedTimer clock;
    clock.start();
    form.findChild<QAction*>(QStringLiteral("Sleep15"))->trigger();
    QVERIFY(label->isVisible());
    QVERIFY2(label->text().startsWith(QStringLiteral("定时停止 剩余 1")), qPrintable(label->text()));
    QTRY_VERIFY_WITH_TIMEOUT(label->text().startsWith(QStringLiteral("定时停止 剩余 7:")), 5000);
    QVERIFY(stopped.wait(25000));
    const qint64 stoppedAfter = clock.elapsed();
    QVERIFY2(stoppedAfter >= 6000, qPrintable(QString::number(stoppedAfter)));
    QTRY_VERIFY_WITH_TIMEOUT(!form.readingState()->isReading(), 2000);
    QTest::qWait(300);  // the recording takes in the end
    recorder.terminate();
    QVERIFY(recorder.waitForFinished(5000));
    QVERIFY(!label->isVisible());
    QVERIFY(form.findChild<QAction*>(QStringLiteral("SleepOff"))->isChecked());

    // Stopped where a sentence begins, with the caret there.
    const int caret = form.Memo1->textCursor().position();
    QVERIFY2(caret > 0 && text.left(caret).endsWith(u'。'), qPrintable(text.left(caret).right(12)));
    // Faded: the last second heard is much softer than the reading before
    // the fade began.
    const TestSupport::WavInfo wav = TestSupport::readWav(recording);
    const qint64 end = lastSoundMs(wav);
    const double before = rmsBetween(wav, 0, 1500);
    const double last = rmsBetween(wav, end - 1000, end);
    qInfo("sleep timer: stopped %lld ms after 15 of 400 ms minutes; loudness before the fade %.4f, last second %.4f",
          stoppedAfter, before, last);
    QVERIFY2(before > 0 && last < before * 0.5, qPrintable(QStringLiteral("%1 → %2").arg(before).arg(last)));

    // The place is kept: reading from the caret goes on from there, at full
    // volume again.
    QSignalSpy queued(&form, &TForm1::readingQueued);
    form.N9->trigger();
    QCOMPARE(queued.size(), 1);
    QCOMPARE(queued[0][1].toString(), text.mid(caret));
    form.SpeedButton7Click();
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
  }

  // 本章结束时: the reading stops as the next chapter's heading is reached.
  void sleepTimerAtChapterEnd() {
    REQUIRE_SOUND_SERVER();
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, TForm1::Options(FakeEngineScript::program()));
    showWindow(form);
    form.Memo1->setPlainText(kBook);
    form.chapterPanel()->textReplaced();
    auto* timer = form.findChild<Vexlora::SleepTimer*>();
    QSignalSpy stopped(timer, &Vexlora::SleepTimer::readingStopped);
    form.findChild<QAction*>(QStringLiteral("SleepChapterEnd"))->trigger();
    QCOMPARE(form.findChild<QLabel*>(QStringLiteral("SleepTimerStatus"))->text(), QStringLiteral("本章结束时停止"));
    form.N8->trigger();
    QVERIFY(stopped.wait(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!form.readingState()->isReading(), 2000);
    QCOMPARE(form.Memo1->textCursor().position(), int(kBook.indexOf(QStringLiteral("第二章"))));
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
  }

  // The find bar, by key, while a reading goes on: it finds forward and
  // back, round the ends, says when nothing is there, and Esc in it closes
  // the bar without stopping the reading.
  void findBar() {
    REQUIRE_SOUND_SERVER();
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, TForm1::Options(FakeEngineScript::program()));
    showWindow(form);
    form.Memo1->setPlainText(longStory() + kBook);
    form.N8->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(form.readingState()->isReading(), 5000);
    auto* bar = form.findChild<Vexlora::FindBar*>();
    QVERIFY(!bar->isVisible());
    form.Memo1->setFocus();
    QTest::keySequence(form.Memo1, QKeySequence(QStringLiteral("Ctrl+F")));
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(QApplication::focusWidget(), bar->field());
    typeText(bar->field(), QStringLiteral("风"));
    const int first = int(form.Memo1->toPlainText().indexOf(u'风'));
    const int second = int(form.Memo1->toPlainText().indexOf(u'风', first + 1));
    QVERIFY(first > 0 && second > first);
    QCOMPARE(form.Memo1->textCursor().selectionStart(), first);
    struct Step {
      const char* key;
      int at;
      const char* status;
    };
    for (const Step& step : {Step{"F3", second, ""}, Step{"F3", first, "已从头开始"}, Step{"Shift+F3", second, "已从末尾开始"},
                             Step{"Shift+F3", first, ""}}) {
      QTest::keySequence(QApplication::focusWidget(), QKeySequence(QString::fromLatin1(step.key)));
      QCOMPARE(form.Memo1->textCursor().selectionStart(), step.at);
      QCOMPARE(bar->status(), QString::fromUtf8(step.status));
    }
    typeText(bar->field(), QStringLiteral("马"));  // 风马: not in the text
    QCOMPARE(bar->status(), QStringLiteral("未找到"));
    QCOMPARE(form.Memo1->textCursor().selectionStart(), first);
    QTest::keyClick(bar->field(), Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QCOMPARE(QApplication::focusWidget(), form.Memo1);
    QVERIFY(form.readingState()->isReading());  // Esc in the bar is not 停止
    form.SpeedButton7Click();
  }

  // Ctrl+plus, Ctrl+minus and Ctrl+wheel change the text's size, within
  // limits, and the next start of the window has the same size.
  void fontSizeIsRemembered() {
    QTemporaryDir dir;
    TForm1::Options options(FakeEngineScript::program());
    options.settingsFile = dir.filePath(QStringLiteral("vexlora.conf"));
    int chosen = 0;
    {
      ScriptedDialogs dialogs;
      TForm1 form(dialogs, options);
      showWindow(form);
      Vexlora::MemoZoom* zoom = form.memoZoom();
      const int usual = zoom->pixelSize();
      QCOMPARE(usual, zoom->usualSize());
      form.Memo1->setFocus();
      QTest::keySequence(form.Memo1, QKeySequence(QStringLiteral("Ctrl++")));
      QCOMPARE(zoom->pixelSize(), usual + 2);
      QTest::keySequence(form.Memo1, QKeySequence(QStringLiteral("Ctrl+-")));
      QTest::keySequence(form.Memo1, QKeySequence(QStringLiteral("Ctrl+-")));
      QCOMPARE(zoom->pixelSize(), usual - 2);
      // Two notches of the wheel with Ctrl held; without Ctrl it scrolls.
      const QPoint at = form.Memo1->viewport()->rect().center();
      for (int notch = 0; notch < 2; ++notch) {
        QWheelEvent wheel(at, form.Memo1->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(form.Memo1->viewport(), &wheel);
      }
      QCOMPARE(zoom->pixelSize(), usual + 2);
      QCOMPARE(form.Memo1->font().pixelSize(), usual + 2);
      for (int i = 0; i < 100; ++i) zoom->step(1);
      QCOMPARE(zoom->pixelSize(), Vexlora::MemoZoom::kLargest);
      zoom->step(-2);
      chosen = zoom->pixelSize();
      form.close();
    }
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, options);
    QCOMPARE(form.memoZoom()->pixelSize(), chosen);
    form.findChild<QAction*>(QStringLiteral("UsualFontItem"))->trigger();
    QCOMPARE(form.memoZoom()->pixelSize(), form.memoZoom()->usualSize());
  }

  // Bookmarks belong to a file: added at the caret, listed in the order of
  // the text, there again in the next run, and a jump goes to the place.
  void bookmarksPerFile() {
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("book.txt"));
    {
      QFile file(book);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(kBook.toUtf8());
    }
    TForm1::Options options(FakeEngineScript::program());
    options.settingsFile = dir.filePath(QStringLiteral("vexlora.conf"));
    options.fileToOpen = book;
    const int second = int(kBook.indexOf(QStringLiteral("第二章")));
    const int third = int(kBook.indexOf(QStringLiteral("第三章")));
    const auto placeCaret = [](TForm1& form, int position) {
      QTextCursor caret = form.Memo1->textCursor();
      caret.setPosition(position);
      form.Memo1->setTextCursor(caret);
    };
    const auto listed = [](TForm1& form) {
      auto* marks = form.findChild<Vexlora::Bookmarks*>();
      emit marks->menu()->aboutToShow();
      QStringList texts;
      for (QAction* action : marks->menu()->actions())
        if (action->data().isValid()) texts << action->text();
      return texts;
    };
    {
      ScriptedDialogs dialogs;
      TForm1 form(dialogs, options);
      auto* marks = form.findChild<Vexlora::Bookmarks*>();
      placeCaret(form, third);
      QVERIFY(marks->add());
      placeCaret(form, second);
      QVERIFY(marks->add());
      QVERIFY(marks->add());  // the same place once
      QCOMPARE(listed(form), (QStringList{"第 3 行  第二章 云涌", "第 5 行  第三章 雨落"}));
      form.close();
    }
    ScriptedDialogs dialogs;
    options.fileToOpen.clear();  // the last file comes back by itself
    TForm1 form(dialogs, options);
    QCOMPARE(listed(form), (QStringList{"第 3 行  第二章 云涌", "第 5 行  第三章 雨落"}));
    placeCaret(form, 0);
    auto* marks = form.findChild<Vexlora::Bookmarks*>();
    for (QAction* action : marks->menu()->actions())
      if (action->data().toInt() == third) action->trigger();
    QCOMPARE(form.Memo1->textCursor().position(), third);
    // Another text, not yet a file, has none and gets none.
    form.SpeedButton1Click();
    QCOMPARE(listed(form), QStringList());
    QVERIFY(!marks->add());
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
  }

 private:
  FakeEngineScript engine_;
};

QTEST_MAIN(AppListeningTest)
#include "tst_app_listening.moc"
