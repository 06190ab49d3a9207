#include "WordMarkOverlay.h"

#include <QEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>

#include "WordHighlighter.h"

WordMarkOverlay::WordMarkOverlay(QPlainTextEdit* memo) : QWidget(memo), memo_(memo), viewport_(memo->viewport()) {
  setObjectName(QStringLiteral("WordMarkOverlay"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  viewport_->installEventFilter(this);
  // Scrolling and edits move the word on the screen; the overlay follows
  // the next time it is painted.
  connect(memo->verticalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
  connect(memo->document(), &QTextDocument::contentsChanged, this, qOverload<>(&QWidget::update));
  fitToViewport();
  hide();
}

QColor WordMarkOverlay::frameColor() { return QColor(0xd9, 0x48, 0x00); }

void WordMarkOverlay::setMark(const QTextCursor& word) {
  mark_ = word;
  const bool visible = !word.isNull() && word.hasSelection();
  if (visible) {
    fitToViewport();
    raise();
  }
  setVisible(visible);
  update();
}

bool WordMarkOverlay::eventFilter(QObject* watched, QEvent* event) {
  // The viewport is asked directly: while the text area is being destroyed
  // its viewport still moves, and the text area is no longer one.
  if (watched == viewport_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
    fitToViewport();
  }
  return QWidget::eventFilter(watched, event);
}

void WordMarkOverlay::fitToViewport() { setGeometry(viewport_->geometry()); }

QList<WordMarkOverlay::Piece> WordMarkOverlay::pieces(const QPlainTextEdit& memo, const QTextCursor& range) {
  // cursorRect is the public way to ask where a position is drawn; a word is
  // a handful of characters, so asking position by position is cheap and
  // splits the range where the line wraps.
  QList<Piece> result;
  QTextDocument* document = range.document();
  QTextCursor probe(document);
  for (int position = range.selectionStart(); position < range.selectionEnd(); ++position) {
    const QChar character = document->characterAt(position);
    probe.setPosition(position);
    const QRect left = memo.cursorRect(probe);
    probe.setPosition(position + 1);
    QRect right = memo.cursorRect(probe);
    if (right.top() != left.top()) {
      // The character ends its line: it reaches as far as it is wide.
      right = QRect(left.left() + QFontMetrics(memo.font()).horizontalAdvance(character), left.top(), 1, left.height());
    }
    const QRect box(QPoint(left.left(), left.top()), QPoint(right.left(), left.bottom()));
    if (!result.isEmpty() && result.last().rect.top() == box.top()) {
      result.last().rect = result.last().rect.united(box);
      result.last().text += character;
    } else {
      result.append({box, QString(character)});
    }
  }
  return result;
}

QList<QRect> WordMarkOverlay::rangeRects(const QPlainTextEdit& memo, const QTextCursor& range) {
  QList<QRect> rects;
  for (const Piece& piece : pieces(memo, range)) rects.append(piece.rect);
  return rects;
}

void WordMarkOverlay::paintEvent(QPaintEvent*) {
  if (mark_.isNull() || !mark_.hasSelection()) return;
  QPainter painter(this);
  const QColor color = frameColor();
  const QTextCharFormat look = WordHighlighter::highlightFormat();
  const QTextCursor selection = memo_->textCursor();
  // Inside the user's selection the text area painted the word in the
  // selection's colours: the word is drawn again as the mark shows it
  // elsewhere, dark text on amber.
  const bool selected = selection.hasSelection() && selection.selectionStart() < mark_.selectionEnd() &&
                        mark_.selectionStart() < selection.selectionEnd();
  const QFontMetrics metrics(memo_->font());
  painter.setFont(memo_->font());
  for (const Piece& piece : pieces(*memo_, mark_)) {
    const QRect& rect = piece.rect;
    if (selected) {
      painter.fillRect(rect, look.background());
      painter.setPen(look.foreground().color());
      painter.drawText(QPoint(rect.left(), rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent()),
                       piece.text);
    }
    // A frame round the word and a thick bar under it.
    painter.setPen(QPen(color, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(-1, 0, 1, 0));
    painter.fillRect(QRect(rect.left() - 1, rect.bottom() - 2, rect.width() + 3, 3), color);
  }
}
