/*
 * Looks a voice up by position; a negative index or one past the end throws, as any does when
 * empty.
 */
#include "SpeechLib_TLB.h"

#include <stdexcept>

QString ISpeechObjectToken::GetDescription(int /*locale*/) const { return description_; }

ISpeechObjectToken ISpeechObjectTokens::Item(int index) const {
  if (index < 0 || index >= Count()) {
    throw std::runtime_error(QStringLiteral("语音索引超出范围：%1（共有 %2 个语音）").arg(index).arg(Count()).toStdString());
  }
  return tokens_[static_cast<std::size_t>(index)];
}
