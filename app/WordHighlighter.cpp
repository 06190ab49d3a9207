#include "WordHighlighter.h"

#include <QAbstractSlider>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <stdexcept>

#include "MemoText.h"
#include "SpeechLib_TLB.h"
#include "WordMarkOverlay.h"

namespace {

// Marks our extra selection among those others may have set.
constexpr int kMarkerProperty = QTextFormat::UserProperty + 0x5748;

// Text as a comparison sees it: every kind of line break is one paragraph
// separator (as the document holds it) and a no-break space is a space (as
// the text area's plain text gives it).
QString comparable(QStringView text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar ch = text[i];
    if (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
    if (ch == u'\r' || ch == u'\n' || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator) {
      out += QChar::ParagraphSeparator;
    } else if (ch == QChar::Nbsp) {
      out += u' ';
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace

WordHighlighter::WordHighlighter(QPlainTextEdit* memo, TSpVoice* voice, QObject* parent)
    : QObject(parent), memo_(memo), overlay_(new WordMarkOverlay(memo)) {
  connect(voice, &TSpVoice::StartStream, this, &WordHighlighter::onStartStream);
  connect(voice, &TSpVoice::Word, this, &WordHighlighter::onWord);
  connect(voice, &TSpVoice::EndStream, this, &WordHighlighter::onEndStream);
  // A failed request may end without EndStream: do not leave its last word marked.
  connect(voice, &TSpVoice::errorOccurred, this, [this] { hide(); });

  // Scrolling by hand (clicks and drags on the scroll bar, the wheel) shows
  // up as scroll bar actions; scrolling by program does not.
  connect(memo->verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &WordHighlighter::noteUserScroll);
}

WordHighlighter::~WordHighlighter() = default;

void WordHighlighter::track(int stream, int documentStart, const QString& spokenText) {
  if (stream <= 0 || !memo_) return;  // Speak queued nothing
  QTextDocument* document = memo_->document();
  const int documentEnd = document->characterCount() - 1;  // past the last character

  Request request;
  request.text = spokenText;
  request.pairedLineFeeds = Vexlora::MemoText::lineFeedsOfPairs(spokenText);
  request.documentLength = Vexlora::MemoText::position(request.pairedLineFeeds, int(spokenText.size()));
  if (documentStart < 0 || documentStart + request.documentLength > documentEnd) {
    throw std::range_error("要标记的朗读文本超出了文本区的范围");
  }

  request.start = QTextCursor(document);
  request.start.setPosition(documentStart);
  request.end = QTextCursor(document);
  request.end.setPosition(documentStart + request.documentLength);
  request.end.setKeepPositionOnInsert(true);
  requests_[stream] = std::move(request);
}

int WordHighlighter::spanEnd(int stream) const {
  const auto it = requests_.find(stream);
  return it == requests_.end() ? -1 : it->second.end.position();
}

void WordHighlighter::clear() {
  requests_.clear();
  hide();
}

QTextCursor WordHighlighter::highlighted() const { return shown_; }

void WordHighlighter::setScrollHoldOff(std::chrono::milliseconds holdOff) { holdOff_ = holdOff; }

QTextCharFormat WordHighlighter::highlightFormat() {
  QTextCharFormat format;
  // Dark text on amber, underlined: it reads at arm's length and looks like
  // neither the selection (blue) nor plain text.
  format.setBackground(QColor(0xff, 0xc8, 0x3d));
  format.setForeground(QColor(0x1a, 0x12, 0x00));
  format.setFontUnderline(true);
  format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
  format.setUnderlineColor(WordMarkOverlay::frameColor());
  format.setProperty(kMarkerProperty, true);
  return format;
}

bool WordHighlighter::isWordHighlight(const QTextEdit::ExtraSelection& selection) {
  return selection.format.boolProperty(kMarkerProperty);
}

void WordHighlighter::onStartStream(int stream) {
  if (!requests_.contains(stream)) return;
  // Requests to the sound device play in order: the ones before have ended,
  // even if their end was never signalled.
  requests_.erase(requests_.begin(), requests_.find(stream));
  if (shownStream_ != stream) hide();
}

void WordHighlighter::onWord(int stream, int position, int length) {
  const auto it = requests_.find(stream);
  if (it == requests_.end()) return;
  Request& request = it->second;
  if (length <= 0 || position < 0 || position >= request.text.size()) return;
  if (position < request.lastPosition) return;  // numbers may step back: keep going forward
  request.lastPosition = position;

  const int to = std::min(position + length, int(request.text.size()));
  const QTextCursor word = locate(request, position, to);
  if (word.isNull()) {
    hide();
  } else {
    show(stream, word);
  }
}

void WordHighlighter::onEndStream(int stream) {
  if (requests_.erase(stream) && shownStream_ == stream) hide();
}

int WordHighlighter::documentOffset(const Request& request, int spokenPosition) {
  return Vexlora::MemoText::position(request.pairedLineFeeds, spokenPosition);
}

QTextCursor WordHighlighter::locate(const Request& request, int from, int to) const {
  if (!memo_ || request.start.document() != memo_->document()) return {};
  const int spanStart = request.start.position();
  const int spanEnd = request.end.position();
  if (spanEnd <= spanStart) return {};  // the spoken text was deleted

  const int offset = documentOffset(request, from);
  const int length = documentOffset(request, to) - offset;
  const QString expected = comparable(QStringView(request.text).mid(from, to - from));
  // Counted from the span's start, and failing that (text edited inside the
  // span before the word) from its end.
  const int candidates[] = {spanStart + offset, spanEnd - (request.documentLength - offset)};
  for (const int begin : candidates) {
    if (begin < spanStart || begin + length > spanEnd) continue;
    QTextCursor word(memo_->document());
    word.setPosition(begin);
    word.setPosition(begin + length, QTextCursor::KeepAnchor);
    if (comparable(word.selectedText()) == expected) return word;
  }
  return {};
}

void WordHighlighter::show(int stream, const QTextCursor& word) {
  if (!memo_) return;
  shownStream_ = stream;
  shown_ = word;
  QList<QTextEdit::ExtraSelection> selections = memo_->extraSelections();
  selections.removeIf(&WordHighlighter::isWordHighlight);
  selections.append({word, highlightFormat()});
  memo_->setExtraSelections(selections);
  if (overlay_) overlay_->setMark(word);
  bringIntoView(word);
  emit wordShown(stream, word);
}

void WordHighlighter::hide() {
  shownStream_ = 0;
  if (shown_.isNull()) return;
  shown_ = QTextCursor();
  if (overlay_) overlay_->setMark(QTextCursor());
  if (!memo_) return;
  QList<QTextEdit::ExtraSelection> selections = memo_->extraSelections();
  if (selections.removeIf(&WordHighlighter::isWordHighlight) > 0) memo_->setExtraSelections(selections);
}

void WordHighlighter::bringIntoView(const QTextCursor& word) {
  QScrollBar* bar = memo_->verticalScrollBar();
  if (bar->isSliderDown() || userScrolledRecently()) return;

  // A plain copy, so the caret is not moved (ensureCursorVisible would).
  QTextCursor probe(memo_->document());
  probe.setPosition(word.selectionStart());
  const QRect where = memo_->cursorRect(probe);
  const int viewHeight = memo_->viewport()->height();
  if (where.top() >= 0 && where.bottom() <= viewHeight) return;

  // The text area's scroll bar counts layout lines from the top of the text.
  const QTextBlock block = probe.block();
  const QTextLine line = block.layout()->lineForTextPosition(probe.positionInBlock());
  const int lineNumber = block.firstLineNumber() + (line.isValid() ? line.lineNumber() : 0);
  // Keep a few lines read before in sight, so the eye finds its place.
  const int visibleLines = viewHeight / std::max(1, QFontMetrics(memo_->font()).lineSpacing());
  bar->setValue(std::max(0, lineNumber - visibleLines / 4));
}

void WordHighlighter::noteUserScroll() { lastUserScroll_.start(); }

bool WordHighlighter::userScrolledRecently() const {
  return lastUserScroll_.isValid() && lastUserScroll_.elapsed() < holdOff_.count();
}
