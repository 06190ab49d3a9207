#include "BookText.h"

#include <algorithm>
#include <stdexcept>

#include "BookLimits.h"

namespace Vexlora {

bool BookText::isCloseSet(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) ||
         (u >= 0xFF00 && u <= 0xFFEF) || c.isSurrogate();
}

void BookText::append(QStringView text) {
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    // Blanks, controls and the soft hyphen (a place to break, not a character to read).
    if (u <= 0x20 || (u >= 0x7F && u <= 0xA0) || u == 0xAD || (u > 0xFF && c.isSpace())) {
      if (c == u'\n' || c == u'\r') pendingBreak_ = true;
      pendingBlank_ = pendingBlank_ || u != 0xAD;
      continue;
    }
    if (pendingBlank_ && !paragraph_.isEmpty() &&
        !(pendingBreak_ && isCloseSet(paragraph_.back()) && isCloseSet(c)))
      paragraph_ += u' ';
    pendingBlank_ = pendingBreak_ = false;
    paragraph_ += c;
  }
  checkSize();
}

void BookText::dropTrailingHyphen() {
  if (paragraph_.endsWith(u'-')) paragraph_.chop(1);
  pendingBlank_ = pendingBreak_ = false;
}

void BookText::separate() {
  pendingBlank_ = true;
  pendingBreak_ = false;
}

void BookText::endParagraph() {
  pendingBlank_ = pendingBreak_ = false;
  if (paragraph_.isEmpty()) return;
  text_ += paragraph_;
  text_ += u'\n';
  paragraph_.clear();
}

qsizetype BookText::position() const { return text_.size(); }

void BookText::mark(const QString& name) {
  if (!marks_.contains(name)) marks_.insert(name, position());
}

void BookText::addChapter(const QString& title, qsizetype position, int level) {
  const QString simplified = title.simplified();
  if (simplified.isEmpty() || chapters_.size() >= BookLimits::kMaxChapters) return;
  const BookChapter chapter{simplified, position, std::max(1, level)};
  if (known_.contains(chapter)) return;
  known_.insert(chapter);
  chapters_.append(chapter);
}

void BookText::checkSize() const {
  if (size() > BookLimits::kMaxTextLength)
    throw std::runtime_error(QStringLiteral("这本书的文字超过 %1 M 个字符，文本区放不下。")
                                 .arg(BookLimits::kMaxTextLength / (1024 * 1024))
                                 .toStdString());
}

ImportedBook BookText::finish(const QString& title) {
  endParagraph();
  if (text_.isEmpty()) throw std::runtime_error("这本书里没有可以朗读的文字。");
  text_.chop(1);  // no break after the last paragraph
  // A table of contents lists its entries in its own order; the text area
  // and chapter export need them in reading order. Entries that point past
  // the last paragraph (an empty last part) start at the end.
  for (BookChapter& chapter : chapters_) chapter.position = std::min(chapter.position, text_.size());
  std::stable_sort(chapters_.begin(), chapters_.end(),
                   [](const BookChapter& a, const BookChapter& b) { return a.position < b.position; });
  return {title.simplified(), std::move(text_), std::move(chapters_)};
}

}  // namespace Vexlora
