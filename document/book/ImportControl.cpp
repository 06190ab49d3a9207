/*
 * Each progress report is also a cancellation point, so a worker that reports needs no separate
 * check.
 */
#include "ImportControl.h"

#include <algorithm>

namespace Vexlora {

void ImportControl::check() const {
  if (cancelled()) throw ImportCancelled();
}

void ImportControl::advance(qint64 done, qint64 total) {
  // A total of zero or less counts as 0%; 3 of 8 gives 37.
  const int percent = total <= 0 ? 0 : int(std::clamp<qint64>(done * 100 / total, 0, 100));
  if (percent != lastPercent_ && progress_) progress_(percent);
  lastPercent_ = percent;
  check();
}

}  // namespace Vexlora
