#include "WordMarkOverlay.h"

#include <QEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>

WordMarkOverlay::WordMarkOverlay(QPlainTextEdit* memo) : QWidget(memo), memo_(memo) {
  setObjectName(QStringLiteral("WordMarkOverlay"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  memo->viewport()->installEventFilter(this);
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
  if (watched == memo_->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
    fitToViewport();
  }
  return QWidget::eventFilter(watched, event);
}

void WordMarkOverlay::fitToViewport() { setGeometry(memo_->viewport()->geometry()); }

QList<QRect> WordMarkOverlay::rangeRects(const QPlainTextEdit& memo, const QTextCursor& range) {
  // cursorRect is the public way to ask where a position is drawn; a word is
  // a handful of characters, so asking position by position is cheap and
  // splits the range where the line wraps.
  QList<QRect> rects;
  QTextCursor probe(range.document());
  for (int position = range.selectionStart(); position < range.selectionEnd(); ++position) {
    probe.setPosition(position);
    const QRect left = memo.cursorRect(probe);
    probe.setPosition(position + 1);
    QRect right = memo.cursorRect(probe);
    if (right.top() != left.top()) {
      // The character ends its line: it reaches to where the next line starts.
      right = QRect(left.left() + QFontMetrics(memo.font()).horizontalAdvance(range.document()->characterAt(position)),
                    left.top(), 1, left.height());
    }
    const QRect character(QPoint(left.left(), left.top()), QPoint(right.left(), left.bottom()));
    if (!rects.isEmpty() && rects.last().top() == character.top()) {
      rects.last() = rects.last().united(character);
    } else {
      rects.append(character);
    }
  }
  return rects;
}

void WordMarkOverlay::paintEvent(QPaintEvent*) {
  if (mark_.isNull() || !mark_.hasSelection()) return;
  QPainter painter(this);
  const QColor color = frameColor();
  for (const QRect& rect : rangeRects(*memo_, mark_)) {
    // A frame round the word and a thick bar under it: both are drawn over
    // whatever the text area painted there, the selection included.
    painter.setPen(QPen(color, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(-1, 0, 1, 0));
    painter.fillRect(QRect(rect.left() - 1, rect.bottom() - 2, rect.width() + 3, 3), color);
  }
}
