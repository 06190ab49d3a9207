/*
 * Walks the ZIP entries once, in the order libarchive yields them, and serves later lookups from
 * memory. Each regular entry's name is listed once; only those that isUnpacked() accepts also get
 * their bytes stored, so a listed name may have no data. The book is built in a local object, so a
 * throw midway hands nothing partial to the caller.
 */
#include "BookArchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <stdexcept>

#include "BookLimits.h"
#include "ImportControl.h"

namespace Vexlora {

namespace {

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

QString damaged(const QString& path) {
  return QStringLiteral("无法打开电子书“%1”：文件已损坏或不完整。").arg(QFileInfo(path).fileName());
}

// libarchive gives null when it cannot express the name in UTF-8; the stored name is then read in
// the locale's encoding.
QString entryName(archive_entry* entry) {
  if (const char* utf8 = archive_entry_pathname_utf8(entry)) return QString::fromUtf8(utf8);
  return QString::fromLocal8Bit(archive_entry_pathname(entry));
}

}  // namespace

// Goes by the end of the name, in either case: "cover.JPG" is left packed, "cover.svg" is
// unpacked.
bool BookArchive::isUnpacked(const QString& name) {
  static const QStringList kMedia = {
      QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"), QStringLiteral(".gif"),
      QStringLiteral(".webp"), QStringLiteral(".bmp"), QStringLiteral(".svgz"), QStringLiteral(".tif"),
      QStringLiteral(".tiff"), QStringLiteral(".ttf"), QStringLiteral(".otf"), QStringLiteral(".woff"),
      QStringLiteral(".woff2"), QStringLiteral(".mp3"), QStringLiteral(".mp4"), QStringLiteral(".m4a"),
      QStringLiteral(".ogg"), QStringLiteral(".wav"), QStringLiteral(".emf"), QStringLiteral(".wmf"),
      QStringLiteral(".bin")};
  for (const QString& extension : kMedia)
    if (name.endsWith(extension, Qt::CaseInsensitive)) return false;
  return true;
}

BookArchive BookArchive::read(const QString& path, ImportControl& control) {
  // The deleter frees the reader on every way out, the throws below included.
  const std::unique_ptr<archive, decltype(&archive_read_free)> zip(archive_read_new(), archive_read_free);
  archive_read_support_format_zip_seekable(zip.get());
  const QByteArray file = QFile::encodeName(path);
  // Reading the central directory first refuses a truncated file at once
  // instead of after half of it was unpacked.
  if (archive_read_open_filename(zip.get(), file.constData(), 64 * 1024) != ARCHIVE_OK) fail(damaged(path));
  // The total for progress: with the reader 4 MB into an 8 MB file, advance() gets 2 MB of 8 MB.
  // At least 1, so the total is never zero.
  const qint64 fileSize = std::max<qint64>(1, QFileInfo(path).size());

  BookArchive book;
  book.fileName_ = QFileInfo(path).fileName();
  qint64 total = 0;
  archive_entry* entry = nullptr;
  for (;;) {
    const int status = archive_read_next_header(zip.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    // Warnings are let through here; only worse results refuse the book.
    if (status < ARCHIVE_WARN) fail(damaged(path));
    if (book.order_.size() >= BookLimits::kMaxMembers)
      fail(QStringLiteral("电子书“%1”由太多部分组成，已拒绝打开。").arg(QFileInfo(path).fileName()));
    const QString name = entryName(entry);
    // The first entry of a name wins; a later duplicate is neither listed nor unpacked.
    if (archive_entry_filetype(entry) != AE_IFREG || book.names_.contains(name)) continue;
    book.names_.insert(name, true);
    book.order_.append(name);
    if (!isUnpacked(name)) continue;

    const auto tooLarge = [&] {
      fail(QStringLiteral("电子书“%1”中的“%2”解压后过大，不像是正常的电子书，已拒绝打开。")
               .arg(QFileInfo(path).fileName(), name));
    };
    // An early refusal by the declared size, which may be absent; the loop below therefore counts
    // the real bytes too.
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > BookLimits::kMaxMemberBytes) tooLarge();
    QByteArray data;
    char buffer[64 * 1024];
    for (;;) {
      const la_ssize_t got = archive_read_data(zip.get(), buffer, sizeof buffer);
      // Stricter than for headers: a warning is negative too, and refuses the book.
      if (got < 0) fail(damaged(path));
      if (got == 0) break;
      // Tested before appending, so data never grows past the cap.
      if (data.size() + got > BookLimits::kMaxMemberBytes) tooLarge();
      total += got;
      if (total > BookLimits::kMaxTotalBytes)
        fail(QStringLiteral("电子书“%1”解压后的内容过多，已拒绝打开。").arg(QFileInfo(path).fileName()));
      data.append(buffer, got);
      control.check();
    }
    book.members_.insert(name, data);
    // Unpacking is the first half of an import; the text is the second.
    control.advance(archive_filter_bytes(zip.get(), -1) / 2, fileSize);
  }
  return book;
}

// A listed picture or font throws here as well, since only unpacked parts are searched.
QByteArray BookArchive::member(const QString& name) const {
  const auto found = members_.constFind(name);
  if (found == members_.cend())
    throw std::runtime_error(QStringLiteral("电子书已损坏：缺少“%1”。").arg(name).toStdString());
  return *found;
}

QByteArray BookArchive::requiredMember(const QString& name, const QString& kind) const {
  const auto found = members_.constFind(name);
  if (found == members_.cend())
    throw std::runtime_error(QStringLiteral("“%1”不是 %2（缺少 %3）。").arg(fileName_, kind, name).toStdString());
  return *found;
}

}  // namespace Vexlora
