#include "MemoWrapGuard.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "UnbreakableRuns.h"

namespace Vexlora {

MemoWrapGuard::MemoWrapGuard(QPlainTextEdit* memo) : QObject(memo), memo_(memo) {
  connect(memo->document(), &QTextDocument::contentsChange, this, &MemoWrapGuard::onContentsChange);
}

void MemoWrapGuard::chooseFor(QPlainTextEdit* memo, QStringView text) {
  memo->setWordWrapMode(hasUnbreakableRun(text) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void MemoWrapGuard::beforeInsert(QPlainTextEdit* memo, QStringView inserted) {
  if (memo->wordWrapMode() != QTextOption::WrapAnywhere && hasUnbreakableRun(inserted))
    memo->setWordWrapMode(QTextOption::WrapAnywhere);
}

void MemoWrapGuard::onContentsChange(int position, int, int added) {
  QTextDocument* document = memo_->document();
  const int length = document->characterCount() - 1;  // without the closing paragraph separator
  if (position == 0 && added >= length) {
    // A new text (opened, pasted over everything, 新建): judged as a whole.
    chooseFor(memo_, document->toRawText());
    return;
  }
  if (memo_->wordWrapMode() == QTextOption::WrapAnywhere || added == 0) return;
  // Typed or pasted text: it may lengthen a run around it. Looked at with
  // enough of the text on both sides to see a run that crosses the limit.
  const int from = std::max(0, position - int(kLongestWrappedRun) - 1);
  const int to = std::min(length, position + added + int(kLongestWrappedRun) + 1);
  QTextCursor cursor(document);
  cursor.setPosition(from);
  cursor.setPosition(to, QTextCursor::KeepAnchor);
  if (hasUnbreakableRun(cursor.selectedText())) memo_->setWordWrapMode(QTextOption::WrapAnywhere);
}

}  // namespace Vexlora
