// Media keys and the desktop's media controls: the window as an MPRIS player
// (org.mpris.MediaPlayer2 and its .Player interface) on the session D-Bus.
// Play, pause, stop and next/previous chapter run the window's own commands;
// the playback status and the metadata (the file or book as the title, the
// chapter being read as the track) follow the reading state, whatever
// changed it, and are announced with PropertiesChanged.
//
// Without a session bus (a console login, a test without one) nothing is
// registered and nothing is reported: the window works as before.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

class QPlainTextEdit;
class QSlider;
class TForm1;

namespace Vexlora {

class MediaKeys : public QObject {
  Q_OBJECT
 public:
  static inline const QString kObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
  static inline const QString kPlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

  // `volume`: the window's volume slider, the player's Volume; `memo`: the
  // text, which can be played when it is not empty.
  MediaKeys(TForm1& form, QSlider& volume, QPlainTextEdit& memo);
  ~MediaKeys() override;

  // The bus name taken: "org.mpris.MediaPlayer2.vexlora", or with an
  // ".instance<pid>" suffix when another Vexlora holds it; empty when not
  // registered.
  QString serviceName() const { return serviceName_; }

  // What the .Player interface reports.
  QString playbackStatus() const;  // "Playing", "Paused" or "Stopped"
  QVariantMap metadata() const;
  bool canGoNext() const;
  bool canGoPrevious() const;
  bool canPlay() const;
  // The volume slider, 0.0 to 1.0.
  double volume() const;
  void setVolume(double volume);

  // What its methods do.
  void play();
  void pause();
  void playPause();
  void stop();
  void next();
  void previous();
  void raise();
  void quit();

 private:
  // The .Player properties that change with the reading.
  QVariantMap properties() const;
  // Sends PropertiesChanged for what differs from the last announcement.
  void announce();
  int chapterAt(qsizetype position) const;  // index into the chapters, -1 before the first
  void runChapterCommand(const char* objectName);

  TForm1& form_;
  QSlider& volume_;
  QPlainTextEdit& memo_;
  QString serviceName_;
  QVariantMap announced_;  // the .Player properties last sent
  int chapter_ = -1;       // the chapter last announced as the track
};

}  // namespace Vexlora
