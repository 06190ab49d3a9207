// Time to open a text file the way the program does: read and decode it,
// put it in a text area and paint it once. Prints milliseconds.
// Argument: the text file.
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <cstdio>

#include "Fonts.h"
#include "MemoText.h"
#include "MemoWrapGuard.h"
#include "TextFile.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  // Set up as the window sets up its text area.
  QPlainTextEdit memo;
  memo.setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo.setFont(Vexlora::Fonts::memo());
  memo.resize(657, 400);
  memo.show();
  QApplication::processEvents();
  QElapsedTimer clock;
  clock.start();
  try {
    const Vexlora::DecodedText file = Vexlora::TextFile::read(QString::fromLocal8Bit(argv[1]));
    const QString text = Vexlora::MemoText::toEditor(file.text);
    Vexlora::MemoWrapGuard::chooseFor(&memo, text);  // as the window does
    memo.setPlainText(text);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "open_text: %s\n", e.what());
    return 1;
  }
  memo.viewport()->repaint();
  std::printf("%lld\n", static_cast<long long>(clock.elapsed()));
  return 0;
}
