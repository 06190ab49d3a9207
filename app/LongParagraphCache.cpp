/*
 * Switches on Qt's layout cache for long paragraphs, looking on each document change at the
 * touched blocks alone.
 */
#include "LongParagraphCache.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace Vexlora {

LongParagraphCache::LongParagraphCache(QPlainTextEdit* memo) : QObject(memo), memo_(memo) {
  connect(memo->document(), &QTextDocument::contentsChange, this, &LongParagraphCache::onContentsChange);
}

void LongParagraphCache::onContentsChange(int position, int, int added) {
  // Only the paragraphs the change touched can have become long, or new.
  const QTextDocument* document = memo_->document();
  // If this position lies past the end the block is invalid, and the loop runs to the document's
  // last block.
  const QTextBlock last = document->findBlock(position + added);
  for (QTextBlock block = document->findBlock(position); block.isValid(); block = block.next()) {
    // A block's length counts its separator: 16384 characters make 16385 and are cached, 16383 are
    // not.
    if (block.length() > kLongParagraph) block.layout()->setCacheEnabled(true);
    if (block == last) break;
  }
}

}  // namespace Vexlora
