/*
 * Shows incoming text to MemoWrapGuard before QPlainTextEdit inserts it.
 */
#include "MemoEdit.h"

#include <QMimeData>

#include "MemoWrapGuard.h"

namespace Vexlora {

MemoEdit::MemoEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void MemoEdit::insertFromMimeData(const QMimeData* source) {
  // Data without text skips the guard but still reaches the base class.
  if (source && source->hasText()) MemoWrapGuard::beforeInsert(this, source->text());
  QPlainTextEdit::insertFromMimeData(source);
}

}  // namespace Vexlora
