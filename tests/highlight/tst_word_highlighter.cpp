/*
 * Checks that the word being spoken is marked on the right characters of a text area, and that the
 * mark moves, holds and goes away when it should. A request is registered with track() under its
 * stream number, its start in the document and the spoken text. The voice's signals then drive the
 * highlighter, and mark() reads the outcome back from the text area's extra selections. Positions
 * live in two systems: the spoken text has CR LF breaks, while the document counts one character
 * per break. The last three cases let the real voice speak; the others emit its signals by hand,
 * so they need no sound server.
 */
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "SoundServer.h"
#include "SpeechLib_TLB.h"
#include "VoiceWaits.h"
#include "WordHighlighter.h"
#include "WordMarkOverlay.h"

namespace {

// The mark the highlighter put on the text area; a null cursor when none.
QTextCursor mark(const QPlainTextEdit& memo) {
  QTextCursor found;
  int count = 0;
  for (const QTextEdit::ExtraSelection& selection : memo.extraSelections()) {
    if (WordHighlighter::isWordHighlight(selection)) {
      found = selection.cursor;
      ++count;
    }
  }
  if (count > 1) qWarning("more than one word mark");
  // Two or more marks also give a null cursor, so a leftover mark fails the caller's comparison
  // instead of passing as whichever came last.
  return count == 1 ? found : QTextCursor();
}

// What the window hands to Speak: the text area's text with CR LF breaks.
QString withCrLf(QString text) { return text.replace(u'\n', QStringLiteral("\r\n")); }

// A text area, a voice and the highlighter on them, as the window has them.
struct Reader {
  QPlainTextEdit memo;
  TSpVoice voice;
  // Declared last because it is built from the addresses of the two members above; members are
  // destroyed in reverse order, so it also goes before them.
  WordHighlighter highlighter{&memo, &voice};

  explicit Reader(const QString& text) { memo.setPlainText(text); }

  // Tracks `stream` as if the window had spoken the document from `start`.
  QString trackFrom(int stream, int start, int length = -1) {
    // The start and length count document characters and are applied before the breaks are
    // widened; a length of -1 takes everything up to the end.
    const QString spoken = withCrLf(memo.toPlainText().mid(start, length));
    highlighter.track(stream, start, spoken);
    return spoken;
  }
  // Emits the signal as the voice would, with the position counted in the spoken text, so a case
  // can choose odd orders and values that real speech gives only by chance.
  void word(int stream, int position, int length) { emit voice.Word(stream, position, length); }
  void showSmall() {
    // Small enough that 80 numbered lines do not fit, which gives the scrolling cases something to
    // scroll.
    memo.resize(260, 120);
    memo.show();
    // QVERIFY returns only from this helper when it fails; the calling case runs on, although it
    // is already recorded as failed.
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
  }
};

QString numberedLines(int count) {
  QStringList lines;
  for (int i = 0; i < count; ++i) lines << QStringLiteral("第%1行 line %1").arg(i);
  return lines.join(u'\n');
}

// Looks only at the start of the word and only at the vertical direction. cursorRect() is in
// viewport coordinates, so a line scrolled off above has a negative top.
bool wordInView(const QPlainTextEdit& memo, const QTextCursor& word) {
  QTextCursor probe(memo.document());
  probe.setPosition(word.selectionStart());
  const QRect rect = memo.cursorRect(probe);
  return rect.top() >= 0 && rect.bottom() <= memo.viewport()->height();
}

}  // namespace

class TestWordHighlighter : public QObject {
  Q_OBJECT
 private slots:
  void wordLandsOnItsCharacters_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("documentStart");
    QTest::addColumn<int>("position");  // in the spoken text
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("expectedStart");  // in the document
    QTest::addColumn<QString>("expectedText");

    QTest::newRow("english") << "Hello brave world" << 0 << 12 << 5 << 12 << "world";
    QTest::newRow("chinese character") << "中国人民" << 0 << 1 << 1 << 1 << "国";
    QTest::newRow("chinese word, selection read") << "我们爱中国人" << 3 << 1 << 2 << 4 << "国人";
    // Positions count UTF-16 units, so the character outside the BMP has length 2 and the one
    // after it starts at 3, not 2.
    QTest::newRow("outside the BMP") << "读𠀀字" << 0 << 1 << 2 << 1 << "𠀀";
    QTest::newRow("after a character outside the BMP") << "读𠀀字" << 0 << 3 << 1 << 3 << "字";
    QTest::newRow("number") << "价格 3.5 元" << 0 << 3 << 3 << 3 << "3.5";
    // Each break before the word costs one extra character in the spoken text: 14 there, less two
    // breaks, is 12 in the document.
    QTest::newRow("last of several lines") << "第一行\n第二行\nthe last line" << 0 << 14 << 4 << 12 << "last";
    // The start is added and the breaks taken off: the spoken text is "b", "cd", "ef" with CR LF
    // between, so 1 + 7 - 2 = 6.
    QTest::newRow("lines, read from the caret") << "ab\ncd\nef" << 1 << 7 << 2 << 6 << "ef";
    QTest::newRow("empty lines") << "a\n\n\nword" << 0 << 7 << 4 << 4 << "word";
    QTest::newRow("word running past the text is cut") << "读书" << 0 << 1 << 5 << 1 << "书";
  }
  void wordLandsOnItsCharacters() {
    QFETCH(QString, document);
    QFETCH(int, documentStart);
    QFETCH(int, position);
    QFETCH(int, length);
    QFETCH(int, expectedStart);
    QFETCH(QString, expectedText);

    Reader reader(document);
    reader.trackFrom(7, documentStart);
    // No StartStream is sent first: a tracked request is marked from its first word even without
    // one.
    reader.word(7, position, length);
    const QTextCursor marked = mark(reader.memo);
    QVERIFY(!marked.isNull());
    QCOMPARE(marked.selectionStart(), expectedStart);
    QCOMPARE(marked.selectedText(), expectedText);
    QCOMPARE(reader.highlighter.highlighted().selectedText(), expectedText);
  }

  // The mark is a decoration: the user's selection, the caret and the
  // window's own extra selections stay as they are, also when the view
  // scrolls to a word out of sight.
  void leavesSelectionCaretAndOtherMarksAlone() {
    Reader reader(numberedLines(80));
    reader.showSmall();
    QTextCursor selection(reader.memo.document());
    selection.setPosition(9);
    // The selection runs backwards, anchor 9 and caret 3, so the later checks also notice if the
    // two ends are swapped or the selection is rebuilt from its start and end.
    selection.setPosition(3, QTextCursor::KeepAnchor);
    reader.memo.setTextCursor(selection);
    QTextEdit::ExtraSelection own{QTextCursor(reader.memo.document()), QTextCharFormat()};
    own.cursor.setPosition(0);
    own.cursor.setPosition(2, QTextCursor::KeepAnchor);
    own.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    reader.memo.setExtraSelections({own});
    const QString text = reader.memo.toPlainText();

    const QString spoken = reader.trackFrom(1, 0);
    // The last "79" is the one closing the final line, far below the visible part, so marking it
    // has to scroll the view.
    const int nearEnd = int(spoken.lastIndexOf(QStringLiteral("79")));
    reader.word(1, 0, 3);
    reader.word(1, nearEnd, 2);

    QCOMPARE(mark(reader.memo).selectedText(), QStringLiteral("79"));
    QVERIFY(reader.memo.verticalScrollBar()->value() > 0);
    QVERIFY(wordInView(reader.memo, mark(reader.memo)));
    QCOMPARE(reader.memo.textCursor().anchor(), 9);
    QCOMPARE(reader.memo.textCursor().position(), 3);
    QCOMPARE(reader.memo.toPlainText(), text);
    const QList<QTextEdit::ExtraSelection> all = reader.memo.extraSelections();
    QCOMPARE(all.size(), 2);
    // The window's own selection must still come first in the list, with the word mark added
    // behind it.
    QCOMPARE(all.first().cursor, own.cursor);

    // clear() may take away only the highlighter's own entry; emptying the whole list would lose
    // the window's wavy underline.
    reader.highlighter.clear();
    QCOMPARE(reader.memo.extraSelections().size(), 1);
    QCOMPARE(reader.memo.extraSelections().first().cursor, own.cursor);
  }

  // The mark can be seen: on the screen, the pixels of the word change when
  // it is marked, also when the word lies inside the user's selection (which
  // the text area paints over any extra selection), and only there.
  void markIsVisibleInAndOutsideASelection_data() {
    QTest::addColumn<bool>("selected");
    QTest::newRow("plain text") << false;
    QTest::newRow("inside a selection") << true;
  }
  void markIsVisibleInAndOutsideASelection() {
    QFETCH(bool, selected);
    Reader reader(QStringLiteral("第一句话。第二句话。第三句话。"));
    reader.showSmall();
    reader.memo.setFocus();
    if (selected) reader.memo.selectAll();
    const QTextCursor before = reader.memo.textCursor();
    const auto shot = [&] {
      QCoreApplication::processEvents();
      // The whole text area: the mark is drawn on a layer above its viewport.
      return reader.memo.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage plain = shot();
    reader.trackFrom(1, 0);
    reader.word(1, 5, 2);  // 第二
    const QImage marked = shot();
    QCOMPARE(mark(reader.memo).selectedText(), QStringLiteral("第二"));

    const QList<QRect> rects = WordMarkOverlay::rangeRects(reader.memo, mark(reader.memo));
    QCOMPARE(rects.size(), 1);
    // The rectangles are relative to the viewport but the picture shows the whole text area, so
    // they are shifted by the viewport's place in it.
    const QRect word = rects[0].translated(reader.memo.viewport()->pos());
    // Four pixels of margin leave room for a frame drawn just outside the characters; a change
    // beyond that counts as outside and fails the case.
    const QRect around = word.adjusted(-4, -4, 4, 4);
    int inside = 0, outside = 0;
    for (int y = 0; y < plain.height(); ++y)
      for (int x = 0; x < plain.width(); ++x)
        if (plain.pixel(x, y) != marked.pixel(x, y)) ++(around.contains(x, y) ? inside : outside);
    QVERIFY2(inside > word.width() * word.height() / 4, qPrintable(QStringLiteral("%1 pixels changed").arg(inside)));
    QCOMPARE(outside, 0);
    // The mark's colour itself is on the screen, whatever the selection's is.
    int markColoured = 0;
    // The widened rectangle can reach past the edge of the picture, so each point is tested with
    // valid() before its pixel is read.
    for (int y = around.top(); y <= around.bottom(); ++y)
      for (int x = around.left(); x <= around.right(); ++x)
        if (marked.valid(x, y) && QColor(marked.pixel(x, y)) == WordMarkOverlay::frameColor()) ++markColoured;
    QVERIFY2(markColoured >= word.width(), qPrintable(QString::number(markColoured)));

    QCOMPARE(reader.memo.textCursor(), before);
    reader.highlighter.clear();
    // After clear() the picture must equal the first one pixel for pixel, so the layer leaves
    // nothing behind.
    QCOMPARE(shot(), plain);
  }

  // Numbers make the engine report positions again or backwards, and a
  // trailing empty word: the mark only moves forward.
  void markOnlyMovesForward() {
    Reader reader("读 2024 年");
    reader.trackFrom(1, 0);
    reader.word(1, 2, 4);
    // Position 0 lies before the marked 2, so this word is ignored and "2024" stays marked.
    reader.word(1, 0, 1);
    QCOMPARE(mark(reader.memo).selectedText(), QStringLiteral("2024"));
    reader.word(1, 2, 4);
    QCOMPARE(mark(reader.memo).selectedText(), QStringLiteral("2024"));
    reader.word(1, 7, 0);
    // Neither the empty word at 7 nor the one past the end may count as progress: if 99 were
    // remembered as the furthest position, the real word at 7 below would be refused.
    reader.word(1, 99, 1);
    QCOMPARE(mark(reader.memo).selectedText(), QStringLiteral("2024"));
    reader.word(1, 7, 1);
    QCOMPARE(mark(reader.memo).selectedText(), QStringLiteral("年"));
  }

  void endOfSpeechAndStopRemoveTheMark_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("end of the stream") << "end";
    QTest::newRow("stop") << "clear";
    QTest::newRow("request failed") << "error";
  }
  void endOfSpeechAndStopRemoveTheMark() {
    QFETCH(QString, how);
    Reader reader("one two three");
    reader.trackFrom(4, 0);
    emit reader.voice.StartStream(4);
    reader.word(4, 4, 3);
    // The end of a stream that is not being tracked must leave the mark of stream 4 alone.
    emit reader.voice.EndStream(3);  // someone else's stream
    QCOMPARE(mark(reader.memo).selectedText(), QStringLiteral("two"));

    if (how == "end") emit reader.voice.EndStream(4);
    if (how == "clear") reader.highlighter.clear();
    if (how == "error") emit reader.voice.errorOccurred(TSpVoice::ErrorReason::Engine, QStringLiteral("语音引擎意外退出"));
    QVERIFY(mark(reader.memo).isNull());
    QVERIFY(reader.highlighter.highlighted().isNull());

    // Once ended or stopped, late words of the request mark nothing.
    if (how != "error") {
      reader.word(4, 8, 5);
      QVERIFY(mark(reader.memo).isNull());
    }
  }

  void queuedRequestsMarkTheirOwnSpans() {
    Reader reader("甲乙 丙丁\n戊己 庚辛");
    reader.trackFrom(5, 0, 5);  // "甲乙 丙丁"
    // Both requests are tracked before either starts, and their spans overlap on "丙丁"; tracking
    // the second must not drop the first.
    reader.trackFrom(6, 3);     // "丙丁\r\n戊己 庚辛"
    emit reader.voice.StartStream(5);
    reader.word(5, 3, 2);
    QCOMPARE(mark(reader.memo).selectionStart(), 3);
    emit reader.voice.EndStream(5);
    QVERIFY(mark(reader.memo).isNull());
    emit reader.voice.StartStream(6);
    // Positions begin again at 0 with each stream, so the forward-only rule has to hold per
    // request: stream 5 had already reached 3.
    reader.word(6, 0, 2);
    QCOMPARE(mark(reader.memo).selectionStart(), 3);
    QCOMPARE(mark(reader.memo).selectedText(), QStringLiteral("丙丁"));
    // One break lies before this word, so it lands at 3 + 7 - 1 = 9.
    reader.word(6, 7, 2);
    QCOMPARE(mark(reader.memo).selectionStart(), 9);
    QCOMPARE(mark(reader.memo).selectedText(), QStringLiteral("庚辛"));
  }

  // Export to a file speaks requests the window does not track.
  void untrackedStreamMarksNothing() {
    Reader reader("one two three");
    reader.trackFrom(2, 0);
    emit reader.voice.StartStream(3);
    reader.word(3, 4, 3);
    // Neither the word nor the end of stream 3 may disturb stream 2, whose word is still marked
    // afterwards.
    emit reader.voice.EndStream(3);
    QVERIFY(mark(reader.memo).isNull());
    reader.word(2, 4, 3);
    QCOMPARE(mark(reader.memo).selectedText(), QStringLiteral("two"));
  }

  void editsWhileSpeaking_data() {
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<int>("expectedStart");  // -1: no mark

    // The document is "intro: read these words now. outro"; the request is
    // "read these words now." from 7, the word "words" is at 18.
    QTest::newRow("typed before the span") << 0 << 0 << "NEW " << 22;
    QTest::newRow("deleted before the span") << 0 << 3 << "" << 15;
    // Text typed exactly at the start pushes the span along and does not become part of it: 18 + 2
    // = 20.
    QTest::newRow("typed at the span's start") << 7 << 0 << "xx" << 20;
    QTest::newRow("typed inside the span, before the word") << 12 << 0 << "all " << 22;
    QTest::newRow("typed after the word") << 24 << 0 << "zz" << 18;
    QTest::newRow("line break typed before the span") << 2 << 0 << "\n" << 19;
    QTest::newRow("span deleted") << 7 << 21 << "" << -1;
    QTest::newRow("word replaced") << 18 << 5 << "WORDS" << -1;
    // The same text is put back, yet no mark is expected: the span follows the characters that
    // were spoken, not equal text in the same place.
    QTest::newRow("whole text replaced") << 0 << 34 << "intro: read these words now. outro" << -1;
  }
  void editsWhileSpeaking() {
    QFETCH(int, at);
    QFETCH(int, removed);
    QFETCH(QString, inserted);
    QFETCH(int, expectedStart);

    Reader reader("intro: read these words now. outro");
    reader.trackFrom(1, 7, 21);
    reader.word(1, 5, 5);
    QCOMPARE(mark(reader.memo).selectedText(), QStringLiteral("these"));

    QTextCursor edit(reader.memo.document());
    edit.setPosition(at);
    edit.setPosition(at + removed, QTextCursor::KeepAnchor);
    // Replaces the selected characters; with nothing removed the selection is empty and this is a
    // plain insertion.
    edit.insertText(inserted);

    reader.word(1, 11, 5);
    const QTextCursor marked = mark(reader.memo);
    if (expectedStart < 0) {
      // "these" was marked before the edit, so a word whose characters are gone must also take the
      // old mark away, not just fail to set a new one.
      QVERIFY(marked.isNull());
    } else {
      QCOMPARE(marked.selectionStart(), expectedStart);
      QCOMPARE(marked.selectedText(), QStringLiteral("words"));
    }
  }

  void trackRejectsASpanOutsideTheDocument() {
    Reader reader("short");
    // Six characters from 3 would end at 9 in a document of 5; the last call shows that a span
    // filling the document exactly is accepted.
    QVERIFY_THROWS_EXCEPTION(std::range_error, reader.highlighter.track(1, 3, QStringLiteral("longer")));
    QVERIFY_THROWS_EXCEPTION(std::range_error, reader.highlighter.track(1, -1, QStringLiteral("s")));
    reader.highlighter.track(1, 0, QStringLiteral("short"));
  }

  void userScrollHoldsTheView_data() {
    QTest::addColumn<bool>("wheel");
    QTest::newRow("scroll bar") << false;
    QTest::newRow("wheel") << true;
  }
  void userScrollHoldsTheView() {
    QFETCH(bool, wheel);
    Reader reader(numberedLines(80));
    reader.showSmall();
    const QString spoken = reader.trackFrom(1, 0);
    QScrollBar* bar = reader.memo.verticalScrollBar();

    if (wheel) {
      const QPointF at(20, 20);
      QWheelEvent event(at, reader.memo.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(reader.memo.viewport(), &event);
    } else {
      // triggerAction() moves the bar and reports an action the way a click on it does, which
      // setValue() would not.
      bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    }
    const int scrolledTo = bar->value();
    QVERIFY(scrolledTo > 0);

    // The word is far below the page just scrolled to; it gets its mark, but the view must stay
    // where the user put it.
    reader.word(1, int(spoken.indexOf(QStringLiteral("line 60"))), 4);
    QCOMPARE(bar->value(), scrolledTo);
    QVERIFY(!wordInView(reader.memo, mark(reader.memo)));

    // Once the hold-off is over, the view follows the voice again.
    reader.highlighter.setScrollHoldOff(std::chrono::milliseconds(0));
    reader.word(1, int(spoken.indexOf(QStringLiteral("line 70"))), 4);
    QVERIFY(wordInView(reader.memo, mark(reader.memo)));
  }

  // The real speech service on the test sink: every word heard is marked on
  // its own characters, the selection and caret never move, and the mark
  // goes with the end of speech.
  void followsRealSpeech() {
    REQUIRE_SOUND_SERVER();
    Reader reader("前言\n读 2024 年的书，𠀀 字。\nhello world 3.5");
    QTextCursor caret(reader.memo.document());
    caret.setPosition(1);
    reader.memo.setTextCursor(caret);
    reader.voice.setEventInterests(SVEAllEvents);

    QStringList wrong;
    int marked = 0;
    int furthest = -1;
    // Starts at 3, past "前言" and its break, so that a start offset is covered; the caret at 1
    // stays outside the spoken part.
    const QString spoken = withCrLf(reader.memo.toPlainText().mid(3));
    // Qt calls slots in the order they were connected, and this check needs the highlighter to
    // have placed its mark before it runs.
    connect(&reader.voice, &TSpVoice::Word, this, [&](int, int position, int length) {
      // Skips the words the highlighter ignores, those going backwards or empty; a repeat of the
      // same position is still checked.
      if (position < furthest || length <= 0) return;
      furthest = position;
      QString expected = spoken.mid(position, length);
      // selectedText() gives a paragraph separator for a line break, so the expected text needs
      // the same character in place of CR LF.
      expected.replace(QStringLiteral("\r\n"), QString(QChar::ParagraphSeparator));
      const QString got = mark(reader.memo).selectedText();
      if (got == expected) {
        ++marked;
      } else {
        wrong << QStringLiteral("%1+%2: '%3' for '%4'").arg(position).arg(length).arg(got, expected);
      }
      if (reader.memo.textCursor().position() != 1 || reader.memo.textCursor().hasSelection()) wrong << "caret moved";
    });
    QSignalSpy ended(&reader.voice, &TSpVoice::EndStream);

    const int stream = reader.voice.Speak(spoken, SVSFlagsAsync);
    // The request can only be tracked after Speak, which returns the stream number that its events
    // will carry.
    reader.highlighter.track(stream, 3, spoken);
    QTRY_VERIFY_WITH_TIMEOUT(ended.contains(QVariantList{stream}), 60000);

    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    QVERIFY(marked >= 5);
    QVERIFY(mark(reader.memo).isNull());
  }

  void pauseFreezesAndStopClearsRealSpeech() {
    REQUIRE_SOUND_SERVER();
    Reader reader(QStringLiteral("这是一段比较长的文字，用来听暂停和停止。").repeated(6));
    reader.voice.setEventInterests(SVEAllEvents);
    const QString spoken = reader.memo.toPlainText();
    reader.highlighter.track(reader.voice.Speak(spoken, SVSFlagsAsync), 0, spoken);

    QTRY_VERIFY_WITH_TIMEOUT(!mark(reader.memo).isNull(), 30000);
    reader.voice.Pause();
    const QTextCursor frozen = mark(reader.memo);
    QTest::qWait(800);
    QCOMPARE(mark(reader.memo), frozen);

    reader.voice.Resume();
    // Waits for a later word, not just any mark, because the frozen one is still there right after
    // Resume.
    QTRY_VERIFY_WITH_TIMEOUT(mark(reader.memo).selectionStart() > frozen.selectionStart(), 30000);

    reader.voice.Speak(QString(), SVSFPurgeBeforeSpeak);
    reader.highlighter.clear();
    QVERIFY(mark(reader.memo).isNull());
    // Gives words already on their way time to arrive; they must not bring the mark back.
    QTest::qWait(500);
    QVERIFY(mark(reader.memo).isNull());
  }

  void exportMarksNothing() {
    REQUIRE_SOUND_SERVER();
    Reader reader("导出的文字不标记 words");
    reader.voice.setEventInterests(SVEAllEvents);
    QTemporaryDir dir;
    TSpFileStream file;
    file.Open(dir.filePath("out.wav"));
    reader.voice.setAudioOutputStream(&file);
    int markedWords = 0;
    QSignalSpy words(&reader.voice, &TSpVoice::Word);
    // Looks at the mark at every word, since a mark that came and went during the export would not
    // show at the end.
    connect(&reader.voice, &TSpVoice::Word, this, [&] { markedWords += !mark(reader.memo).isNull(); });
    reader.voice.Speak(reader.memo.toPlainText(), SVSFlagsAsync);
    QVERIFY(TestSupport::waitUntilDone(reader.voice, 60000));
    file.Close();
    // The file is declared after the reader and destroyed before it, so the voice must let go of
    // it here.
    reader.voice.setAudioOutputStream(nullptr);
    // Without any words the count of marked ones would be zero for the wrong reason.
    QVERIFY(words.size() > 0);
    QCOMPARE(markedWords, 0);
  }
};

// The text area is a widget and needs a QApplication, which this macro creates in a widgets build;
// the guiless variant would not.
QTEST_MAIN(TestWordHighlighter)
#include "tst_word_highlighter.moc"
