/*
 * Reads the book in one forward pass over its XML tokens and keeps no tree: counters raised at
 * start tags and lowered at end tags tell where the reader stands. Character data goes to
 * BookText, block elements end paragraphs there, and a closed title becomes a chapter. A parse
 * error also ends the loop, so it is looked at only afterwards, before the finished book is handed
 * over.
 */
#include "Fb2Importer.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QXmlStreamReader>
#include <stdexcept>

#include "BookLimits.h"
#include "BookText.h"
#include "ImportControl.h"

namespace Vexlora {

namespace {

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

// A table row counts as a paragraph, so its cells share one line and are only separated.
bool isParagraph(QStringView name) {
  static const QSet<QString> kParagraphs = {"p", "v", "subtitle", "text-author", "tr", "empty-line"};
  return kParagraphs.contains(name.toString());
}

}  // namespace

ImportedBook Fb2Importer::import(const QString& path, ImportControl& control) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    fail(QStringLiteral("无法打开文件“%1”。%2").arg(QFileInfo(path).absoluteFilePath(), file.errorString()));
  if (file.size() > BookLimits::kMaxTotalBytes) fail(QStringLiteral("“%1”太大，不像是一本书。").arg(file.fileName()));
  QXmlStreamReader reader(&file);
  BookText text;
  QString title;
  int sections = 0;          // open <section>s
  int titleDepth = 0;        // inside a <title> (of a section or a body)
  QString heading;           // the title being read
  qsizetype headingAt = -1;  // where it starts in the text
  // 0 outside the notes, 1 directly in their body, 1 + n inside n open sections of it.
  int inNotes = 0;           // inside the notes body: its sections are not chapters
  int inDescription = 0;
  qint64 tokens = 0;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      const auto name = reader.name();
      if (name == QLatin1String("binary")) {
        // Consumes everything through the end tag, so no base64 reaches the text. A picture can be
        // a large share of the file and still pass as one token, hence the extra progress report.
        reader.skipCurrentElement();
        control.advance(file.pos(), file.size());
      } else if (name == QLatin1String("description")) {
        ++inDescription;
      } else if (inDescription) {
        if (name == QLatin1String("book-title") && title.isEmpty()) title = reader.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
      } else if (name == QLatin1String("body")) {
        if (reader.attributes().value(QLatin1String("name")) == QLatin1String("notes")) inNotes = 1;
      } else if (name == QLatin1String("section")) {
        ++sections;
        if (inNotes) ++inNotes;
      } else if (name == QLatin1String("title")) {
        // Only the outermost title starts a heading. The paragraph before it is closed first, so
        // that the position taken is the heading's own.
        if (titleDepth++ == 0) {
          text.endParagraph();
          heading.clear();
          headingAt = text.position();
        }
      } else if (isParagraph(name)) {
        text.endParagraph();
      } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
        text.separate();
      } else if (name == QLatin1String("a") &&
                 reader.attributes().value(QLatin1String("type")) == QLatin1String("note")) {
        reader.skipCurrentElement();  // the note's mark; the note is read in the notes body
      }
    } else if (reader.isEndElement()) {
      const auto name = reader.name();
      if (name == QLatin1String("description")) {
        --inDescription;
      } else if (name == QLatin1String("section")) {
        --sections;
        if (inNotes > 1) --inNotes;
      } else if (name == QLatin1String("body")) {
        inNotes = 0;
      } else if (name == QLatin1String("title") && --titleDepth == 0) {
        // Two open sections give level 2; a body's title, with none open, is raised to level 1.
        text.endParagraph();
        // A notes body's own title is a chapter; the notes in it are not.
        if (inNotes <= 1) text.addChapter(heading, headingAt, std::max(1, sections));
      } else if (isParagraph(name)) {
        text.endParagraph();
      }
    } else if (reader.isCharacters() && !inDescription) {
      text.append(reader.text());
      // The space keeps a title's paragraphs apart, so "Part One" and "The Road" do not run
      // together.
      if (titleDepth > 0) heading += u' ' + reader.text().toString();
    }
    if (++tokens % 4096 == 0) control.advance(file.pos(), file.size());
  }
  if (reader.hasError())
    fail(QStringLiteral("“%1”不是有效的 FB2 电子书，或者已损坏（%2）。")
             .arg(QFileInfo(path).fileName(), reader.errorString()));
  return text.finish(title);
}

}  // namespace Vexlora
