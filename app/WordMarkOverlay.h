// Draws the frame and underline of the word being heard on top of the text
// area. The text area paints the user's selection over every extra
// selection, so inside a selection the mark's own background is covered;
// this layer is painted after the text and draws the word there again as the
// mark looks elsewhere.
//
// It is a child of the text area (not of its viewport, whose children move
// when it scrolls), lies exactly over the viewport and lets every mouse event
// through.
#pragma once

#include <QTextCursor>
#include <QWidget>

class QPlainTextEdit;

class WordMarkOverlay : public QWidget {
  Q_OBJECT
 public:
  explicit WordMarkOverlay(QPlainTextEdit* memo);

  // The range to mark; a null cursor or an empty range marks nothing.
  void setMark(const QTextCursor& word);

  // Rectangles, in viewport coordinates, one per line the range covers.
  static QList<QRect> rangeRects(const QPlainTextEdit& memo, const QTextCursor& range);

  static QColor frameColor();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Piece {
    QRect rect;
    QString text;
  };
  // The range line by line: where each part is drawn, and its text.
  static QList<Piece> pieces(const QPlainTextEdit& memo, const QTextCursor& range);
  void fitToViewport();

  QPlainTextEdit* memo_;
  QWidget* viewport_;
  QTextCursor mark_;
};
