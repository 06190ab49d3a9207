#include "DocxImporter.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <stdexcept>

#include "BookArchive.h"
#include "BookText.h"
#include "ImportControl.h"
#include "OfficeMetadata.h"

namespace Vexlora {

namespace {

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

// w:val, whatever prefix the file gave WordprocessingML's namespace.
QString val(const QXmlStreamReader& reader) {
  for (const QXmlStreamAttribute& attribute : reader.attributes())
    if (attribute.name() == QLatin1String("val")) return attribute.value().toString();
  return {};
}

// outlineLvl counts from 0; 9 is body text.
int outlineLevel(const QString& value) {
  bool ok = false;
  const int level = value.toInt(&ok);
  return ok && level >= 0 && level < 9 ? level + 1 : 0;
}

// The heading level of each paragraph style, by style id.
QHash<QString, int> headingStyles(const BookArchive& archive) {
  QHash<QString, int> levels;
  if (!archive.hasText(QStringLiteral("word/styles.xml"))) return levels;
  static const QRegularExpression kHeadingName(QStringLiteral(R"(^heading\s*([1-9])$)"),
                                               QRegularExpression::CaseInsensitiveOption);
  QXmlStreamReader reader(archive.member(QStringLiteral("word/styles.xml")));
  QString style;
  while (!reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement()) continue;
    if (reader.name() == QLatin1String("style")) {
      style.clear();
      for (const QXmlStreamAttribute& attribute : reader.attributes())
        if (attribute.name() == QLatin1String("styleId")) style = attribute.value().toString();
    } else if (reader.name() == QLatin1String("name") && !style.isEmpty()) {
      const QRegularExpressionMatch heading = kHeadingName.match(val(reader));
      if (heading.hasMatch()) levels.insert(style, heading.captured(1).toInt());
    } else if (reader.name() == QLatin1String("outlineLvl") && !style.isEmpty() && !levels.contains(style)) {
      if (const int level = outlineLevel(val(reader))) levels.insert(style, level);
    }
  }
  return levels;
}

class WordReader {
 public:
  WordReader(BookText& text, const QHash<QString, int>& styles) : text_(text), styles_(styles) {}

  // Reads one WordprocessingML part (the document, the footnotes). In the
  // notes, the separators Word keeps as notes of their own are left out.
  void read(const QByteArray& xml, ImportControl& control, bool notes) {
    QXmlStreamReader reader(xml);
    for (qint64 tokens = 1; !reader.atEnd(); ++tokens) {
      reader.readNext();
      if (reader.isStartElement()) start(reader, notes);
      else if (reader.isEndElement()) end(reader);
      else if (reader.isCharacters() && inText_) {
        text_.append(reader.text());
        if (paragraphs_ == 1) heading_ += reader.text();
      }
      if (tokens % 4096 == 0) control.check();
    }
    if (reader.hasError()) fail(QStringLiteral("Word 文档已损坏（%1）。").arg(reader.errorString()));
  }

 private:
  void start(QXmlStreamReader& reader, bool notes) {
    const auto name = reader.name();
    if (name == QLatin1String("p")) {
      if (paragraphs_++ == 0) {
        if (cells_ == 0) text_.endParagraph();
        level_ = 0;
        heading_.clear();
        at_ = text_.position();
      } else {
        text_.endParagraph();  // a paragraph of a text box inside this one
      }
    } else if (name == QLatin1String("t")) {
      inText_ = true;
    } else if (name == QLatin1String("tab")) {
      text_.separate();
    } else if (name == QLatin1String("br") || name == QLatin1String("cr")) {
      if (val(reader) != QLatin1String("page")) text_.separate();
    } else if (name == QLatin1String("pStyle") && paragraphs_ == 1) {
      level_ = styles_.value(val(reader), level_);
    } else if (name == QLatin1String("outlineLvl") && paragraphs_ == 1) {
      level_ = outlineLevel(val(reader));
    } else if (name == QLatin1String("tc")) {
      ++cells_;
      text_.separate();
    } else if (name == QLatin1String("Fallback") ||
               (notes && (name == QLatin1String("footnote") || name == QLatin1String("endnote")) &&
                reader.attributes().value(QLatin1String("w:type")).size() > 0)) {
      // The fallback repeats what its choice holds; separators are no text.
      reader.skipCurrentElement();
    }
  }

  void end(const QXmlStreamReader& reader) {
    const auto name = reader.name();
    if (name == QLatin1String("t")) {
      inText_ = false;
    } else if (name == QLatin1String("p") && --paragraphs_ == 0) {
      if (cells_ == 0) text_.endParagraph();
      else text_.separate();
      if (level_ > 0) text_.addChapter(heading_, at_, level_);
    } else if (name == QLatin1String("tc")) {
      --cells_;
    } else if (name == QLatin1String("tr")) {
      text_.endParagraph();
    }
  }

  BookText& text_;
  const QHash<QString, int>& styles_;
  bool inText_ = false;
  int paragraphs_ = 0;  // open w:p (a text box nests them)
  int cells_ = 0;       // open table cells
  int level_ = 0;       // the open paragraph's heading level, 0 for none
  QString heading_;
  qsizetype at_ = 0;
};

}  // namespace

ImportedBook DocxImporter::import(const QString& path, ImportControl& control) {
  const BookArchive archive = BookArchive::read(path, control);
  const QByteArray body = archive.requiredMember(QStringLiteral("word/document.xml"), QStringLiteral("Word 文档"));
  BookText text;
  const QHash<QString, int> styles = headingStyles(archive);
  WordReader reader(text, styles);
  reader.read(body, control, false);
  control.advance(90, 100);
  for (const QString& notes : {QStringLiteral("word/footnotes.xml"), QStringLiteral("word/endnotes.xml")})
    if (archive.hasText(notes)) reader.read(archive.member(notes), control, true);
  return text.finish(OfficeMetadata::title(archive, QStringLiteral("docProps/core.xml")));
}

}  // namespace Vexlora
