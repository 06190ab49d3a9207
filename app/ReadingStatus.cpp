/*
 * Keeps the reading state, percentage and time left shown in a status bar label. Requests are held
 * in a map keyed by stream number; the handlers update that shared state, then call refresh(),
 * which rebuilds the whole text. A request must be tracked before its stream starts, because
 * events for unknown streams are ignored. The time left rests on the characters heard and the
 * unpaused time of the current stream.
 */
#include "ReadingStatus.h"

#include <QStatusBar>

#include "ReadingState.h"
#include "SpeechLib_TLB.h"
#include "Unit1.h"

namespace Vexlora {
namespace {
// Below this much reading the speed is a guess: no time left is shown yet.
constexpr qint64 kMinimumSampleMs = 1500;
}  // namespace

ReadingStatus::ReadingStatus(TForm1& form, TSpVoice& voice, ReadingState& state) : QLabel(&form) {
  setObjectName(QStringLiteral("ReadingStatus"));
  setMinimumWidth(fontMetrics().horizontalAdvance(tr("已暂停  100%  剩余 10:00:00")) + 8);
  form.statusBar()->addPermanentWidget(this);

  connect(&form, &TForm1::readingQueued, this, [this](int stream, const QString& text) { track(stream, int(text.size())); });
  connect(&voice, &TSpVoice::StartStream, this, &ReadingStatus::streamStarted);
  connect(&voice, &TSpVoice::Word, this, &ReadingStatus::wordHeard);
  connect(&voice, &TSpVoice::EndStream, this, &ReadingStatus::streamEnded);
  connect(&voice, &TSpVoice::errorOccurred, this, &ReadingStatus::stopped);
  connect(&voice, &TSpVoice::voiceLoading, this, &ReadingStatus::voiceLoading);
  connect(&voice, &TSpVoice::voiceLoaded, this, &ReadingStatus::voiceLoaded);
  // Paused, and the end of the reading, follow the voice's own state,
  // whichever command or event changed it.
  connect(&state, &ReadingState::pausedChanged, this, &ReadingStatus::setPaused);
  connect(&state, &ReadingState::cameToRest, this, &ReadingStatus::stopped);
  refresh();
}

void ReadingStatus::track(int stream, int length) {
  if (stream <= 0) return;  // nothing was queued
  requests_[stream] = {length, 0};
  refresh();
}

void ReadingStatus::streamStarted(int stream) {
  // Without a tracked length there is no percentage to show, so the current stream stays as it
  // was.
  if (!requests_.contains(stream)) return;
  // Requests play in order: those before it are over.
  requests_.erase(requests_.begin(), requests_.find(stream));
  current_ = stream;
  playedMs_ = 0;
  clock_.start();
  refresh();
}

void ReadingStatus::wordHeard(int stream, int position, int length) {
  const auto it = requests_.find(stream);
  if (it == requests_.end() || length <= 0) return;
  // Kept within the text and never moving back: in a text of 100, a word at 96 of length 8 gives
  // 100, not 104.
  it->second.heard = std::max(it->second.heard, std::min(position + length, it->second.length));
  refresh();
}

void ReadingStatus::streamEnded(int stream) {
  // Nothing is erased when stopped() has already cleared the map and the end arrives late.
  if (requests_.erase(stream) == 0) return;
  if (stream == current_) current_ = 0;
  refresh();
}

void ReadingStatus::setPaused(bool paused) {
  // A repeated resume would restart the clock and lose the time it had run.
  if (paused == paused_) return;
  paused_ = paused;
  if (paused) {
    // Banks the time played so far, so the pause itself doesn't count towards the speed.
    if (clock_.isValid()) playedMs_ += clock_.elapsed();
    clock_.invalidate();
  } else if (current_ != 0) {
    clock_.start();
  }
  refresh();
}

void ReadingStatus::stopped() {
  // paused_ is left alone here; only setPaused() changes it.
  requests_.clear();
  loadingStream_ = 0;
  loadingVoice_.clear();
  current_ = 0;
  clock_.invalidate();
  playedMs_ = 0;
  refresh();
}

void ReadingStatus::voiceLoading(int stream, const QString& voiceName) {
  loadingStream_ = stream;
  loadingVoice_ = voiceName;
  refresh();
}

void ReadingStatus::voiceLoaded(int stream) {
  // The end of an earlier load must not clear the notice of a newer one.
  if (stream != loadingStream_) return;
  loadingStream_ = 0;
  loadingVoice_.clear();
  refresh();
}

qint64 ReadingStatus::readingMs() const { return playedMs_ + (clock_.isValid() ? clock_.elapsed() : 0); }

QString ReadingStatus::formatDuration(qint64 seconds) {
  seconds = std::max<qint64>(0, seconds);
  // 3723 seconds give h = 1, m = 62 % 60 = 2 and s = 3.
  const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
  if (h > 0) return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QChar(u'0')).arg(s, 2, 10, QChar(u'0'));
  return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QChar(u'0'));
}

void ReadingStatus::refresh() {
  QString text;
  if (paused_) {
    text = tr("已暂停");
  } else if (loadingStream_ != 0) {
    // Nothing is heard until the model is in memory: that is the news.
    text = loadingVoice_.isEmpty() ? tr("正在载入语音模型…")
                                   : tr("正在载入语音模型“%1”…").arg(loadingVoice_);
  } else if (!requests_.empty()) {
    text = tr("朗读中");
  } else {
    text = tr("已停止");
  }
  // With current_ at 0 nothing is found, as track() refuses stream 0.
  const auto it = requests_.find(current_);
  if (loadingStream_ == 0 && it != requests_.end() && it->second.length > 0) {
    const Request& request = it->second;
    text += QStringLiteral("  %1%").arg(qint64(request.heard) * 100 / request.length);
    // Characters still to come, in this request and in those queued behind it.
    qint64 left = request.length - request.heard;
    // Streams queued later have higher keys; their whole length is still to come.
    for (const auto& [stream, queued] : requests_)
      if (stream > current_) left += queued.length;
    const qint64 ms = readingMs();
    if (ms >= kMinimumSampleMs && request.heard > 0) {
      // Rounded up to whole seconds: 50 characters left after 30 heard in 2000 ms give 3333 ms,
      // shown as 4 seconds.
      text += tr("  剩余 ") + formatDuration((left * ms / request.heard + 999) / 1000);
    }
  }
  setText(text);
  const bool active = isActive();
  // refresh() runs at every word, so the signal goes out only on a real change.
  if (active != wasActive_) {
    wasActive_ = active;
    emit activeChanged(active);
  }
}

}  // namespace Vexlora
