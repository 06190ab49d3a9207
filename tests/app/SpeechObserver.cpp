/*
 * Locks onto the first non-zero stream number the voice starts, then gathers that stream's words
 * and its end from signals, ignoring other streams.
 */
#include "SpeechObserver.h"

#include <QDeadlineTimer>
#include <QTest>

#include "SpeechLib_TLB.h"

SpeechObserver::SpeechObserver(TSpVoice& voice) {
  connect(&voice, &TSpVoice::StartStream, this, [this](int stream) {
    if (stream_ == 0) stream_ = stream;
  });
  connect(&voice, &TSpVoice::Word, this, [this](int stream, int position, int length) {
    if (stream == stream_ && length > 0) words_.append({position, length});
  });
  connect(&voice, &TSpVoice::EndStream, this, [this](int stream) {
    if (stream == stream_) ended_ = true;
  });
}

// Returns at once if the stream has already ended; otherwise qWait keeps events running between
// checks.
bool SpeechObserver::waitForEnd(int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!ended_ && !deadline.hasExpired()) QTest::qWait(20);
  return ended_;
}

QString SpeechObserver::wordsIn(const QString& spokenText) const {
  QStringList words;
  int last = -1;
  for (const WordEvent& word : words_) {
    // Positions 0, 3, 3, 1, 5 keep 0, 3, 5.
    if (word.position <= last) continue;  // repeated or backward positions
    last = word.position;
    words << spokenText.mid(word.position, word.length);
  }
  return words.join(u'|');
}
