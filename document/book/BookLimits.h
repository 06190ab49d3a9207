// How much of a book the importer is willing to unpack. A book archive can
// claim anything (a few kilobytes that unpack into gigabytes, a hundred
// thousand parts); these caps keep a hostile or broken file from exhausting
// memory, and lie far above what a real novel needs.
#pragma once

#include <QtGlobal>

namespace Vexlora::BookLimits {

// One part of a container (a chapter file, document.xml) unpacked.
inline constexpr qint64 kMaxMemberBytes = 64LL * 1024 * 1024;
// Everything unpacked from one container together (images are skipped unread).
inline constexpr qint64 kMaxTotalBytes = 256LL * 1024 * 1024;
// Parts of a container, and entries of a table of contents.
inline constexpr int kMaxMembers = 100000;
inline constexpr int kMaxChapters = 100000;
// The text handed to the text area (UTF-16 units), as for a text file.
inline constexpr qsizetype kMaxTextLength = 16 * 1024 * 1024;

}  // namespace Vexlora::BookLimits
