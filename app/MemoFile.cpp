#include "MemoFile.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

#include "MemoPieces.h"
#include "MemoText.h"
#include "MemoWrapGuard.h"

namespace Vexlora {

MemoFile::MemoFile(QPlainTextEdit* memo) : memo_(memo), pieces_(new MemoPieces(*memo, memo)) {
  changes_ = QObject::connect(memo->document(), &QTextDocument::contentsChange, [this] {
    textFrom_.drop();
    textBefore_.drop();
  });
}

MemoFile::~MemoFile() { QObject::disconnect(changes_); }

void MemoFile::load(const QString& document) {
  pieces_->cancel();
  if (document != documentText()) {
    const QString text = MemoText::toEditor(document);
    // Emptied first: a text put straight over another was laid out far more
    // slowly (a 1 MB line without breaks: over a minute, against 4 s after
    // emptying), whatever the wrap mode.
    memo_->setPlainText(QString());
    MemoWrapGuard::chooseFor(memo_, text);
    memo_->setPlainText(text);
    separators_.clear();
    for (const qsizetype lineBreak : MemoText::paragraphSeparators(document)) {
      // Break k ends block k.
      const QTextBlock block = memo_->document()->findBlockByNumber(int(lineBreak));
      if (!block.isValid()) continue;
      QTextCursor cursor(memo_->document());
      cursor.setPosition(block.position() + block.length() - 1);
      separators_.push_back(cursor);
    }
  }
  markSaved();
}

void MemoFile::loadInPieces(QString editorText, std::function<void()> done) {
  separators_.clear();
  pieces_->start(std::move(editorText), [this, done = std::move(done)] {
    markSaved();
    if (done) done();
  });
}

void MemoFile::clear() {
  pieces_->cancel();
  memo_->clear();
  separators_.clear();
  markSaved();
}

QList<qsizetype> MemoFile::paragraphSeparators() const {
  QList<qsizetype> breaks;
  const QTextDocument* document = memo_->document();
  for (const QTextCursor& cursor : separators_) {
    // Edits may have joined the block with the next one, or moved the
    // cursor off the end of a block: then the break it marked is gone.
    if (cursor.document() != document || !cursor.atBlockEnd()) continue;
    const QTextBlock block = cursor.block();
    if (!block.next().isValid()) continue;
    breaks.append(block.blockNumber());
  }
  std::sort(breaks.begin(), breaks.end());
  breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
  return breaks;
}

QString MemoFile::documentText() const {
  return MemoText::toDocument(memo_->document()->toRawText(), paragraphSeparators());
}

QString MemoFile::textFrom(qsizetype position) {
  return textFrom_.at(position, [&] { return MemoText::documentFrom(memo_->document()->toRawText(), position); });
}

QString MemoFile::textBefore(qsizetype position) {
  return textBefore_.at(position,
                        [&] { return memo_->document()->toRawText().left(std::max<qsizetype>(position, 0)); });
}

bool MemoFile::isModified() const { return memo_->document()->isModified(); }

void MemoFile::markSaved() { memo_->document()->setModified(false); }

}  // namespace Vexlora
