// vexlora-say with a book instead of a text file: --chapters writes one
// sound file per entry of the book's own table of contents, named after its
// titles, and --pinyin prints the reading of the book's text in reading
// order (the same as for that text given as plain text). Real engine.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "BookFixtures.h"
#include "BookImporter.h"
#include "ImportControl.h"

namespace {

struct Run {
  int exitCode = -1;
  QString out;
  QString err;
};

Run say(const QStringList& args, const QByteArray& input = {}) {
  QProcess p;
  p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/vexlora-say"), args);
  if (!p.waitForStarted(10000)) return {};
  p.write(input);
  p.closeWriteChannel();
  p.waitForFinished(120000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

class SayBooksTest : public QObject {
  Q_OBJECT
 private slots:
  void chaptersFromTheBooksOwnContents() {
    QTemporaryDir books, out;
    const QString book = BookFixtures::epub3(books.path());
    const Run run = say({QStringLiteral("--chapters"), out.path(), QStringLiteral("--type"), QStringLiteral("wav"), book});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name),
             (QStringList{"001 第一章 风起.wav", "002 第二章 表格.wav", "003 第一节.wav", "004 第三章 繁體.wav",
                          "book3.m3u8"}));
    for (const QFileInfo& file : QDir(out.path()).entryInfoList({QStringLiteral("*.wav")}, QDir::Files))
      QVERIFY2(file.size() > 1000, qPrintable(file.fileName()));  // each holds speech, not a bare header
  }

  void pinyinOfTheBookInReadingOrder() {
    QTemporaryDir books;
    for (const QString& book : {BookFixtures::epub2(books.path()), BookFixtures::docx(books.path())}) {
      Vexlora::ImportControl control;
      const QString text = Vexlora::BookImporter::import(book, control).text;
      const Run fromBook = say({QStringLiteral("--pinyin"), book});
      QVERIFY2(fromBook.exitCode == 0, qPrintable(fromBook.err));
      const Run fromText = say({QStringLiteral("--pinyin")}, text.toUtf8());
      QCOMPARE(fromBook.out, fromText.out);
      QVERIFY2(fromBook.out.startsWith(QStringLiteral("di4 yi1 zhang1")), qPrintable(fromBook.out));
    }
  }

  void damagedBookIsRefused() {
    QTemporaryDir books;
    const QString path = books.filePath(QStringLiteral("scan.pdf"));
    QFile::copy(BookFixtures::scannedPdf(books.path()), path);
    const Run run = say({QStringLiteral("--pinyin"), path});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("没有文字层")), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
  }
};

QTEST_MAIN(SayBooksTest)
#include "tst_say_books.moc"
