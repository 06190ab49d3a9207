// The parts of a ZIP-based book (EPUB, DOCX, ODT), unpacked into memory with
// libarchive in one pass. Pictures, fonts and other media are listed but not
// unpacked: no importer reads them, and they are most of a book's size. The
// caps of BookLimits apply to what is unpacked, so a zip bomb stops at the
// first part that unpacks too large.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace Vexlora {

class ImportControl;

class BookArchive {
 public:
  // Throws std::runtime_error (damaged, not a ZIP, over a cap) or ImportCancelled.
  static BookArchive read(const QString& path, ImportControl& control);

  bool contains(const QString& name) const { return names_.contains(name); }
  // Whether the part was unpacked (its name is not that of a picture or font).
  bool hasText(const QString& name) const { return members_.contains(name); }
  // The unpacked part; throws std::runtime_error naming it when it is absent.
  QByteArray member(const QString& name) const;
  // The part that makes the file a `kind` ("Word 文档"): without it the file
  // is something else, and the error says so ("“x.docx”不是 Word 文档（缺少
  // word/document.xml）。") rather than calling it damaged.
  QByteArray requiredMember(const QString& name, const QString& kind) const;
  const QStringList& names() const { return order_; }

  // Whether a part of this name is unpacked at all.
  static bool isUnpacked(const QString& name);

 private:
  QHash<QString, QByteArray> members_;
  QHash<QString, bool> names_;
  QStringList order_;
  QString fileName_;  // for the messages
};

}  // namespace Vexlora
