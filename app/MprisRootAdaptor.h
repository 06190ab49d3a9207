// org.mpris.MediaPlayer2 on the bus: who the player is, Raise and Quit.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QStringList>

namespace Vexlora {

class MediaKeys;

// The property names and public slots are what the bus sees, so renaming one changes the
// interface; a getter can be renamed together with its READ entry.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ canQuit)
  Q_PROPERTY(bool CanRaise READ canRaise)
  Q_PROPERTY(bool HasTrackList READ hasTrackList)
  Q_PROPERTY(QString Identity READ identity)
  Q_PROPERTY(QString DesktopEntry READ desktopEntry)
  Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
  Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
 public:
  explicit MprisRootAdaptor(MediaKeys& keys);

  bool canQuit() const { return true; }
  bool canRaise() const { return true; }
  bool hasTrackList() const { return false; }
  QString identity() const;
  QString desktopEntry() const;
  // Both lists are empty, in line with the player adaptor's OpenUri, which ignores what it is
  // given.
  QStringList supportedUriSchemes() const { return {}; }
  QStringList supportedMimeTypes() const { return {}; }

 public slots:
  void Raise();
  void Quit();

 private:
  // Also the parent, which deletes this adaptor.
  MediaKeys& keys_;
};

}  // namespace Vexlora
