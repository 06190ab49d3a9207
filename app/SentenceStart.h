// Whether a word heard begins a sentence: where a change of rate or voice
// takes over in a reading under way, and where the sleep timer stops it.
#pragma once

#include <QString>

class QTextDocument;

namespace Vexlora::SentenceStart {

// Whether a word preceded by `before` (the text up to it, or its last few
// characters) begins a sentence or a paragraph, or with `clauses` also a
// clause.
bool follows(const QString& before, bool clauses);

// Whether the word at `position` of the document begins a sentence or a
// paragraph (or a clause).
bool at(const QTextDocument& document, int position, bool clauses);

}  // namespace Vexlora::SentenceStart
