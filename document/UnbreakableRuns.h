// Where a text area could not wrap a line: a run of characters with no
// place to break it (no space, no Chinese or Japanese character). Laying out
// such a line costs Qt time that grows with the square of the run: a 1 MB
// run held the window for 43 s.
#pragma once

#include <QStringView>

namespace Vexlora {

// Runs longer than this are worth wrapping anywhere; a shorter one is laid
// out in milliseconds even when it has no break at all.
inline constexpr qsizetype kLongestWrappedRun = 1000;

// Whether the text holds a run of more than `limit` characters without a
// break opportunity.
bool hasUnbreakableRun(QStringView text, qsizetype limit = kLongestWrappedRun);

}  // namespace Vexlora
