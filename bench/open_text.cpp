// Time to open a text file the way the program does: read and decode it,
// put it in a text area and paint it once. Prints milliseconds.
// Arguments: [--redraw] FILE. With --redraw, prints instead the milliseconds of
// one more paint of the opened text (what a caret blink costs).
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "Fonts.h"
#include "LongParagraphCache.h"
#include "MemoEdit.h"
#include "MemoText.h"
#include "MemoWrapGuard.h"
#include "TextFile.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool redraw = argc > 2 && QByteArray(argv[1]) == "--redraw";
  if (argc < 2 || (argc > 2 && !redraw)) {
    std::fprintf(stderr, "usage: %s [--redraw] FILE\n", argv[0]);
    return 2;
  }
  const char* path = argv[argc - 1];
  // Set up as the window sets up its text area.
  Vexlora::MemoEdit memo;
  memo.setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo.setFont(Vexlora::Fonts::memo());
  new Vexlora::LongParagraphCache(&memo);  // as the window does
  memo.resize(657, 400);
  memo.show();
  QApplication::processEvents();
  QElapsedTimer clock;
  clock.start();
  try {
    const Vexlora::DecodedText file = Vexlora::TextFile::read(QString::fromLocal8Bit(path));
    const QString text = Vexlora::MemoText::toEditor(file.text);
    Vexlora::MemoWrapGuard::chooseFor(&memo, text);  // as the window does
    memo.setPlainText(text);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "open_text: %s\n", e.what());
    return 1;
  }
  memo.viewport()->repaint();
  if (redraw) {
    clock.start();
    memo.viewport()->repaint();
  }
  std::printf("%lld\n", static_cast<long long>(clock.elapsed()));
  return 0;
}
