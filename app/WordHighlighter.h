// Follow-along highlighting: while the sound device plays a request, the word
// being heard is marked in the text area with a strong background and a thick
// underline (drawn again on top by WordMarkOverlay, so the mark stays visible
// inside a selection), and the text area scrolls to keep it in view.
//
// The mark is an extra selection of the text area and nothing more: the
// text, the user's selection and the caret are never touched, so the read
// commands keep seeing exactly what the user selected. Extra selections set by
// anyone else are kept.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <chrono>
#include <map>
#include <vector>

class QPlainTextEdit;
class TSpVoice;
class WordMarkOverlay;

class WordHighlighter : public QObject {
  Q_OBJECT
 public:
  WordHighlighter(QPlainTextEdit* memo, TSpVoice* voice, QObject* parent = nullptr);
  ~WordHighlighter() override;

  // Follows request `stream`, just returned by Speak on the sound device.
  // documentStart is the document position where spokenText begins, and
  // spokenText is exactly the text handed to Speak (CR LF line breaks, each
  // of which is one document position). Stream 0 (nothing queued) is
  // ignored. Throws std::range_error when the spoken text would reach
  // outside the document.
  void track(int stream, int documentStart, const QString& spokenText);

  // Document position where request `stream`'s text ends now; -1 when the
  // request is not followed.
  int spanEnd(int stream) const;

  // Removes the mark and forgets every followed request (speech was stopped).
  void clear();

  // The document range marked now, or a null cursor.
  QTextCursor highlighted() const;

  // How long after the user scrolled the text area by hand the mark stops
  // pulling the view along (3 s by default).
  void setScrollHoldOff(std::chrono::milliseconds holdOff);

  // The look of the mark, and whether an extra selection is this class's.
  static QTextCharFormat highlightFormat();
  static bool isWordHighlight(const QTextEdit::ExtraSelection& selection);

 signals:
  // The word of request `stream` now heard, as a document range.
  void wordShown(int stream, const QTextCursor& word);

 private:
  struct Request {
    QTextCursor start;  // follows edits; text typed at it goes before the span
    QTextCursor end;    // follows edits; text typed at it goes after the span
    QString text;
    std::vector<int> pairedLineFeeds;  // index in text of the LF of each CR LF
    int documentLength = 0;
    int lastPosition = -1;
  };

  void onStartStream(int stream);
  void onWord(int stream, int position, int length);
  void onEndStream(int stream);

  // Document offset, from the span's start, of a position in the spoken text.
  static int documentOffset(const Request& request, int spokenPosition);
  // Where the word [from, to) of the spoken text is in the document now;
  // a null cursor when its text is gone.
  QTextCursor locate(const Request& request, int from, int to) const;
  void show(int stream, const QTextCursor& word);
  void hide();
  void bringIntoView(const QTextCursor& word);
  void noteUserScroll();
  bool userScrolledRecently() const;

  QPointer<QPlainTextEdit> memo_;
  QPointer<WordMarkOverlay> overlay_;
  std::map<int, Request> requests_;
  int shownStream_ = 0;
  QTextCursor shown_;
  QElapsedTimer lastUserScroll_;
  std::chrono::milliseconds holdOff_{3000};
};
