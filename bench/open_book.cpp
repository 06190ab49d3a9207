// Opening a 10 MB EPUB in the window as 打开 does: the import on its worker,
// then the text and its chapters shown. Prints the time from the command to
// the text being shown, the longest the window's event loop went without
// answering meanwhile (a 5 ms timer's worst gap), and the peak resident
// memory against the memory before, with the goals.
// Arguments: [BOOK.epub]; without one a 10 MB book of generated Chinese
// prose (1,000 chapters) is written to a temporary folder first.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "BookFixtures.h"
#include "book/BookImporter.h"
#include "book/ImportControl.h"
#include "BookOpening.h"
#include "QtUserDialogs.h"
#include "Unit1.h"

namespace {

long statusKb(const char* field) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
  return 0;
}

// Prose that compresses as real prose does (about 2.5:1), so that the file
// is 10 MB and the text behind it the size of a long novel series.
QString prose(QRandomGenerator& random, int characters) {
  static const QString kCharacters = QStringLiteral(
      "的一是了不在人有我他这中大来上个国到说们为子和你地出道也时年得就那要下以生会自着去之过家学对可她里后小么心多天"
      "而能好都然没日于起还发成事只作当想看文无开手十用主行方又如前所本见经头面公同三已老从动两长知民样现分将外但身些"
      "与高意进把法此实回二理美点月明其种声全工己话儿者向情部正名定女问力机给等几很业最间新什打便位因重被走电四第门相");
  QString text;
  text.reserve(characters + characters / 20);
  for (int i = 1; i <= characters; ++i) {
    text += kCharacters[random.bounded(int(kCharacters.size()))];
    if (i % 23 == 0) text += u'，';
    if (i % 61 == 0) text += QStringLiteral("。</p>\n<p>");
  }
  return text;
}

QString writeBook(const QString& folder) {
  QRandomGenerator random(27);
  BookFixtures::Members members{{QStringLiteral("mimetype"), QByteArrayLiteral("application/epub+zip")},
                                {QStringLiteral("META-INF/container.xml"),
                                 QByteArrayLiteral("<container xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
                                                   "<rootfile full-path=\"content.opf\"/></rootfiles></container>")}};
  QString manifest, spine, nav;
  for (int i = 1; i <= 1000; ++i) {
    const QString name = QStringLiteral("c%1.xhtml").arg(i);
    manifest += QStringLiteral("<item id=\"c%1\" href=\"%2\" media-type=\"application/xhtml+xml\"/>").arg(i).arg(name);
    spine += QStringLiteral("<itemref idref=\"c%1\"/>").arg(i);
    nav += QStringLiteral("<li><a href=\"%1\">第%2章</a></li>").arg(name).arg(i);
    members.append({name, (QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><h1>第%1章</h1><p>").arg(i) +
                           prose(random, 6000) + QStringLiteral("</p></body></html>"))
                              .toUtf8()});
  }
  members.append({QStringLiteral("nav.xhtml"),
                  QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\"><body>"
                                 "<nav epub:type=\"toc\"><ol>%1</ol></nav></body></html>").arg(nav).toUtf8()});
  members.append({QStringLiteral("content.opf"),
                  QStringLiteral("<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\"><metadata "
                                 "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>长书</dc:title></metadata><manifest>"
                                 "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>%1"
                                 "</manifest><spine>%2</spine></package>").arg(manifest, spine).toUtf8()});
  const QString path = folder + QStringLiteral("/bench.epub");
  BookFixtures::writeZip(path, members);
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir folder;
  const QString book = argc > 1 ? QString::fromLocal8Bit(argv[1]) : writeBook(folder.path());

  Vexlora::QtUserDialogs dialogs;
  TForm1 form(dialogs, TForm1::Options());
  form.show();
  QSignalSpy finished(form.bookOpening(), &Vexlora::BookOpening::finished);
  for (int i = 0; i < 20; ++i) QApplication::processEvents();
  const long before = statusKb("VmRSS:");

  // The event loop's worst gap while the book opens.
  QElapsedTimer clock, tick;
  qint64 worstGap = 0;
  QTimer heartbeat;
  heartbeat.setInterval(5);
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    worstGap = std::max(worstGap, tick.restart());
  });
  clock.start();
  tick.start();
  heartbeat.start();
  form.openFile(book);
  const bool opened = finished.wait(60000);
  const qint64 openMs = clock.elapsed();
  // One more beat after the text is shown closes the gap showing it took.
  QTest::qWait(20);
  heartbeat.stop();
  if (!opened) {
    std::fprintf(stderr, "open_book: the book did not open within 60 s\n");
    return 1;
  }
  std::printf("book: %s, %.1f MB, %lld characters, %lld chapters\n", qPrintable(QFileInfo(book).fileName()),
              double(QFileInfo(book).size()) / (1024 * 1024), static_cast<long long>(form.Memo1->document()->characterCount()),
              static_cast<long long>(form.bookChapters().size()));
  std::printf("open: %lld ms (goal: under 1000 ms)\n", static_cast<long long>(openMs));
  // The import alone, on this thread, to tell its share from showing the text.
  {
    Vexlora::ImportControl control;
    QElapsedTimer importClock;
    importClock.start();
    (void)Vexlora::BookImporter::import(book, control);
    std::printf("of which the import alone: %lld ms\n", static_cast<long long>(importClock.elapsed()));
  }
  std::printf("window's longest gap while opening: %lld ms (goal: under 50 ms)\n", static_cast<long long>(worstGap));
  std::printf("memory: %ld MB before, %ld MB peak while importing and showing\n", before / 1024,
              statusKb("VmHWM:") / 1024);
  return 0;
}
