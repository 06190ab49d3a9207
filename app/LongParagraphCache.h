// Keeps what the text area works out when it lays out a long paragraph: its
// line breaks, script runs and glyphs. Qt throws that away after each layout
// and works it out again for the whole paragraph whenever the caret is drawn
// or a position is asked for, so a text that is one long line (1 MB without a
// line break) spent a tenth of a second and some 50 MB of fresh memory on
// every caret blink, every word shown while reading and twice more while
// being opened. Only paragraphs above a length where that matters keep it;
// the cache goes when their text changes, and comes back at the next layout.
#pragma once

#include <QObject>

class QPlainTextEdit;

namespace Vexlora {

class LongParagraphCache : public QObject {
  Q_OBJECT
 public:
  // Paragraphs from this length on (UTF-16 units) keep their layout.
  static constexpr int kLongParagraph = 16384;

  explicit LongParagraphCache(QPlainTextEdit* memo);

 private:
  // Before the text area lays out the changed text (QTextDocument emits
  // contentsChange first), so the first layout is already kept.
  void onContentsChange(int position, int removed, int added);

  QPlainTextEdit* memo_;
};

}  // namespace Vexlora
