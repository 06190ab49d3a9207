/*
 * Streams content.xml into BookText, with counters for open paragraphs and cells deciding what
 * ends a line. Headings collect their text while it is also appended and become chapters when
 * their paragraph closes; footnotes wait in a list until then. The title comes from a separate
 * part, read once the content has parsed without error.
 */
#include "OdtImporter.h"

#include <QSet>
#include <QXmlStreamReader>
#include <stdexcept>

#include "BookArchive.h"
#include "BookText.h"
#include "ImportControl.h"
#include "OfficeMetadata.h"

namespace Vexlora {

namespace {

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

// Parts of the body that hold no text of the document itself.
bool isSkipped(QStringView name) {
  static const QSet<QString> kSkipped = {"table-of-content", "illustration-index", "alphabetical-index",
                                          "bibliography", "tracked-changes", "annotation", "note-citation",
                                          "sequence-decls", "forms", "user-index", "object-index", "table-index"};
  return kSkipped.contains(name.toString());
}

}  // namespace

ImportedBook OdtImporter::import(const QString& path, ImportControl& control) {
  const BookArchive archive = BookArchive::read(path, control);
  const QByteArray content = archive.requiredMember(QStringLiteral("content.xml"), QStringLiteral("OpenDocument 文本"));

  BookText text;
  QXmlStreamReader reader(content);
  // A text box inside a paragraph raises this to 2. Only the change between 0 and 1 resets the
  // heading, adds the chapter and releases the notes.
  int paragraphs = 0;   // open text:p / text:h (a frame nests them)
  int cells = 0;        // open table cells: their paragraphs make one line per row
  int headingLevel = 0;
  QString heading;
  qsizetype headingAt = 0;
  QStringList notes;    // read after the paragraph that refers to them
  for (qint64 tokens = 1; !reader.atEnd(); ++tokens) {
    reader.readNext();
    const auto name = reader.name();
    if (reader.isStartElement()) {
      if (isSkipped(name)) {
        reader.skipCurrentElement();
      } else if (name == QLatin1String("note-body")) {
        // Takes in the note's own paragraphs up to its end tag, so they never touch the paragraph
        // counter.
        notes.append(reader.readElementText(QXmlStreamReader::IncludeChildElements));
      } else if (name == QLatin1String("p") || name == QLatin1String("h")) {
        // Inside a cell a paragraph is only separated from the last one; the end of the row ends
        // the line.
        if (cells == 0) text.endParagraph();
        else text.separate();
        if (paragraphs++ == 0) {
          headingLevel = 0;
          if (name == QLatin1String("h")) {
            // A missing or unreadable level converts to 0 and is raised to 1, so above 0 means a
            // heading and 0 a plain paragraph.
            headingLevel = reader.attributes().value(QLatin1String("text:outline-level")).toInt();
            headingLevel = std::max(1, headingLevel);
          }
          heading.clear();
          headingAt = text.position();
        }
      } else if (name == QLatin1String("s")) {
        text.append(u" ");
      } else if (name == QLatin1String("tab") || name == QLatin1String("line-break")) {
        text.separate();
      } else if (name == QLatin1String("table-cell")) {
        ++cells;
        text.separate();
      }
    } else if (reader.isEndElement()) {
      if ((name == QLatin1String("p") || name == QLatin1String("h")) && --paragraphs == 0) {
        if (cells == 0) text.endParagraph();
        if (headingLevel > 0) text.addChapter(heading, headingAt, headingLevel);
        // The exchange empties the list as it is read, so no note is repeated after the next
        // paragraph.
        for (const QString& note : std::exchange(notes, {})) {
          text.append(note);
          text.endParagraph();
        }
      } else if (name == QLatin1String("table-cell")) {
        --cells;
      } else if (name == QLatin1String("table-row")) {
        text.endParagraph();
      }
    } else if (reader.isCharacters() && paragraphs > 0) {
      text.append(reader.text());
      if (headingLevel > 0) heading += reader.text();
    }
    if (tokens % 4096 == 0) control.check();
  }
  if (reader.hasError()) fail(QStringLiteral("OpenDocument 文本已损坏（%1）。").arg(reader.errorString()));
  // A missing meta.xml leaves the title empty and does not fail the import.
  return text.finish(OfficeMetadata::title(archive, QStringLiteral("meta.xml")));
}

}  // namespace Vexlora
