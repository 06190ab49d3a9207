// Watches a voice and tells which text a request spoke: the words the voice
// reports, read out of the text the test expects to have been spoken.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

class TSpVoice;

class SpeechObserver : public QObject {
  Q_OBJECT
 public:
  explicit SpeechObserver(TSpVoice& voice);

  // Waits until the first request started after construction has ended;
  // false on timeout.
  bool waitForEnd(int timeoutMs = 60000);
  int stream() const { return stream_; }
  bool started() const { return stream_ != 0; }
  int wordCount() const { return int(words_.size()); }

  // The words of the request, taken from `spokenText` at the positions the
  // voice reported, joined with '|'.
  QString wordsIn(const QString& spokenText) const;

 private:
  struct WordEvent {
    int position;
    int length;
  };
  int stream_ = 0;
  bool ended_ = false;
  QList<WordEvent> words_;
};
