// The program's memory while 朗读 is pressed again and again during a reading
// of a 16 M-character text: prints the growth of the resident set per press,
// first with the caret left where it is (each press queues the same text),
// then with the caret moved before each press (each press queues a new text,
// until the queue is full). Needs a sound server.
// Arguments: ENGINE PRESSES
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextCursor>
#include <cstdio>

#include "Unit1.h"
#include "UserDialogs.h"

#include "ResidentMemory.h"

namespace {

// Refusals are counted, never shown: nothing here waits for a person.
class CountingDialogs : public Vexlora::UserDialogs {
 public:
  int errors = 0;
  QString lastError;
  std::optional<QString> getOpenFileName(QWidget*, const Vexlora::FileDialogRequest&) override { return {}; }
  std::optional<QString> getSaveFileName(QWidget*, const Vexlora::FileDialogRequest&) override { return {}; }
  int question(QWidget*, const QString&, const QStringList& answers) override { return int(answers.size()) - 1; }
  void message(QWidget*, const QString&) override {}
  void error(QWidget*, const QString& text) override {
    ++errors;
    lastError = text;
  }
};


void presses(TForm1& form, CountingDialogs& dialogs, int count, bool moveCaret) {
  long before = residentKb();
  const int errorsBefore = dialogs.errors;
  std::printf("%s\n", moveCaret ? "caret moved before each press:" : "caret left in place:");
  for (int i = 1; i <= count; ++i) {
    if (moveCaret) {
      QTextCursor cursor = form.Memo1->textCursor();
      cursor.setPosition(i * 10);
      form.Memo1->setTextCursor(cursor);
    }
    form.errorBox().run([&form] { form.N9Click(); });  // as the menu command runs it
    QCoreApplication::processEvents();
    const long now = residentKb();
    std::printf("  press %2d: RSS %+7ld KB (%ld MB in all)\n", i, now - before, now / 1024);
    before = now;
  }
  std::printf("  refused: %d%s%s\n", dialogs.errors - errorsBefore, dialogs.errors > errorsBefore ? " — " : "",
              qPrintable(dialogs.errors > errorsBefore ? dialogs.lastError : QString()));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ENGINE PRESSES\n", argv[0]);
    return 2;
  }
  const int count = QByteArray(argv[2]).toInt();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("16m.txt"));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    const QByteArray line = QStringLiteral("今天天气很好，我们一起去公园散步，看见许多人在湖边钓鱼和放风筝。\n").toUtf8();
    const qsizetype perLine = QString::fromUtf8(line).size();
    for (qsizetype written = 0; written + perLine <= 16 * 1000 * 1000; written += perLine) file.write(line);
  }
  CountingDialogs dialogs;
  TForm1 form(dialogs, {QString::fromLocal8Bit(argv[1])});
  form.show();
  form.openFile(path);
  QCoreApplication::processEvents();
  std::printf("16 M-character text open: RSS %ld MB (goal: no growth per press once the text is queued)\n",
              residentKb() / 1024);
  presses(form, dialogs, count, false);
  form.SpeedButton7Click();  // stopped: the second round starts with an empty queue
  QCoreApplication::processEvents();
  presses(form, dialogs, count, true);
  form.SpeedButton7Click();
  return 0;
}
