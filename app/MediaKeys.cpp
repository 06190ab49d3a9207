/*
 * Exposes the window as a media player on the session bus and turns the player's calls into
 * commands of the form. The constructor claims the object path and a service name, and connects
 * the change signals only when both succeed. Those signals start a zero-length timer, whose
 * announce() compares the current properties with the last ones sent and sends the difference. An
 * empty service name marks an object that is not on the bus, and the destructor relies on that.
 */
#include "MediaKeys.h"

#include <QAction>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "ChapterPanel.h"
#include "MprisPlayerAdaptor.h"
#include "MprisRootAdaptor.h"
#include "ReadingSession.h"
#include "ReadingState.h"
#include "Unit1.h"
#include "WordHighlighter.h"

namespace Vexlora {
namespace {

const QString kServiceBase = QStringLiteral("org.mpris.MediaPlayer2.vexlora");

}  // namespace

MediaKeys::MediaKeys(TForm1& form, QSlider& volume, QPlainTextEdit& memo)
    : QObject(&form), form_(form), volume_(volume), memo_(memo) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // Leaving here keeps the service name empty and nothing connected, so later changes in the
  // reading cause no work.
  if (!bus.isConnected()) return;
  new MprisRootAdaptor(*this);
  new MprisPlayerAdaptor(*this);
  // The default options export the object's adaptors, which is why they are made first. The path
  // is claimed before the name, so a client that sees the name appear finds the object in place.
  if (!bus.registerObject(kObjectPath, this)) return;
  // A second Vexlora takes a name of its own, as the MPRIS names allow.
  const QString instance = kServiceBase + QStringLiteral(".instance%1").arg(QCoreApplication::applicationPid());
  // The plain name is tried first. If it is taken, process 4321 asks for the same name ending in
  // ".instance4321".
  for (const QString& name : {kServiceBase, instance}) {
    if (bus.registerService(name)) {
      serviceName_ = name;
      break;
    }
  }
  // With neither name granted the object path is given back, and no signal gets connected.
  if (serviceName_.isEmpty()) {
    bus.unregisterObject(kObjectPath);
    return;
  }

  // Announced once the event loop is back: a book's chapters reach the
  // panel after the signal that its text was opened.
  auto* soon = new QTimer(this);
  soon->setSingleShot(true);
  soon->setInterval(0);
  connect(soon, &QTimer::timeout, this, &MediaKeys::announce);
  // Starting a timer that already runs restarts it, so several signals in one turn of the event
  // loop end in a single announcement.
  const auto later = [soon] { soon->start(); };
  ReadingState& state = *form.readingState();
  connect(&state, &ReadingState::started, this, later);
  connect(&state, &ReadingState::cameToRest, this, later);
  connect(&state, &ReadingState::pausedChanged, this, later);
  connect(&form, &TForm1::textFileOpened, this, later);
  connect(&volume, &QSlider::valueChanged, this, later);
  // This signal comes with each word, so it asks for an announcement only when the word lies in
  // another chapter than the one last announced.
  connect(form.highlighter(), &WordHighlighter::wordShown, this, [this, later](int, const QTextCursor& word) {
    if (chapterAt(word.selectionStart()) != chapter_) later();
  });
  // The starting point for the first comparison: values that are still the same then are not sent.
  announced_ = properties();
}

MediaKeys::~MediaKeys() {
  if (serviceName_.isEmpty()) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterObject(kObjectPath);
  bus.unregisterService(serviceName_);
}

QString MediaKeys::playbackStatus() const {
  const ReadingState& state = *form_.readingState();
  // A paused reading still counts as reading, so the paused state is looked at only after this
  // test.
  if (!state.isReading()) return QStringLiteral("Stopped");
  return state.isPaused() ? QStringLiteral("Paused") : QStringLiteral("Playing");
}

// The last chapter in the list that starts at or before the position wins, which relies on the
// chapters being in text order. With starts at 40, 500 and 900, position 500 gives 1, 899 gives 1
// and 10 gives -1.
int MediaKeys::chapterAt(qsizetype position) const {
  const BookChapters chapters = form_.chapterPanel()->chapters();
  int found = -1;
  for (int i = 0; i < chapters.size(); ++i)
    if (chapters[i].position <= position) found = i;
  return found;
}

QVariantMap MediaKeys::metadata() const {
  // The file or book is what is playing; the chapter is its track.
  const QString file = form_.session() ? form_.session()->currentFile() : QString();
  const QString title = file.isEmpty() ? tr("未命名") : QFileInfo(file).completeBaseName();
  const int chapter = chapterAt(form_.listeningPosition());
  // The id has to travel as a D-Bus object path, not as a plain string. Adding 1 keeps it valid
  // before the first chapter: -1 gives ".../chapter/0", and the first chapter gives
  // ".../chapter/1".
  QVariantMap map{{QStringLiteral("mpris:trackid"),
                   QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/vexlora/chapter/%1").arg(chapter + 1)))},
                  {QStringLiteral("xesam:title"), title},
                  {QStringLiteral("xesam:album"), title}};
  if (!file.isEmpty()) map.insert(QStringLiteral("xesam:url"), QUrl::fromLocalFile(file).toString());
  // Before the first chapter, or without chapters, the track number and chapter title are left
  // out.
  if (chapter >= 0) {
    map.insert(QStringLiteral("xesam:trackNumber"), chapter + 1);
    map.insert(QStringLiteral("xesam:comment"), QStringList{form_.chapterPanel()->chapters()[chapter].title});
  }
  return map;
}

// The same question the chapter command asks before it moves, so the two agree on whether there is
// a next chapter.
bool MediaKeys::canGoNext() const { return form_.chapterPanel()->nextStart(form_.listeningPosition()) >= 0; }

bool MediaKeys::canGoPrevious() const { return form_.chapterPanel()->previousStart(form_.listeningPosition()) >= 0; }

bool MediaKeys::canPlay() const { return !memo_.document()->isEmpty(); }

double MediaKeys::volume() const { return volume_.value() / 100.0; }

// Out-of-range input is clamped, so 1.7 sets 100. The added 0.5 rounds where the cast would cut
// off: 0.29 * 100 comes out just below 29 and would otherwise set 28.
void MediaKeys::setVolume(double volume) { volume_.setValue(int(std::clamp(volume, 0.0, 1.0) * 100 + 0.5)); }

void MediaKeys::play() {
  const ReadingState& state = *form_.readingState();
  // Tested before isReading(), since a paused reading is also under way and would leave at the
  // check below without resuming.
  if (state.isPaused()) {
    form_.errorBox().run([this] { form_.SpeedButton6Click(); });
    return;
  }
  if (state.isReading() || !canPlay()) return;
  // From where the listener left off: the caret, which a stop puts at the last word heard.
  form_.errorBox().run([this] { form_.readFrom(form_.listeningPosition()); });
}

void MediaKeys::pause() {
  const ReadingState& state = *form_.readingState();
  // Does nothing when already paused or stopped, so a repeated pause has no effect.
  if (state.isReading() && !state.isPaused()) form_.errorBox().run([this] { form_.SpeedButton5Click(); });
}

void MediaKeys::playPause() {
  const ReadingState& state = *form_.readingState();
  // Paused and stopped both go to play(), which itself chooses between resuming and starting.
  if (state.isReading() && !state.isPaused())
    pause();
  else
    play();
}

void MediaKeys::stop() {
  if (form_.readingState()->isReading()) form_.errorBox().run([this] { form_.SpeedButton7Click(); });
}

// The menu's own commands, so the keys and the menu move alike.
void MediaKeys::runChapterCommand(const char* objectName) {
  // A name that is not found is passed over without a message. The names must match those given in
  // MainMenu.
  if (auto* command = form_.findChild<QAction*>(QString::fromLatin1(objectName))) command->trigger();
}

void MediaKeys::next() { runChapterCommand("NextChapterItem"); }

void MediaKeys::previous() { runChapterCommand("PreviousChapterItem"); }

void MediaKeys::raise() {
  // A minimised window has to be restored before raising and activating it can bring it to view.
  form_.showNormal();
  form_.raise();
  form_.activateWindow();
}

// Closes the window as the person would, so its own close handling runs first.
void MediaKeys::quit() { form_.close(); }

QVariantMap MediaKeys::properties() const {
  return {{QStringLiteral("PlaybackStatus"), playbackStatus()}, {QStringLiteral("Metadata"), metadata()},
          {QStringLiteral("Volume"), volume()},                 {QStringLiteral("CanGoNext"), canGoNext()},
          {QStringLiteral("CanGoPrevious"), canGoPrevious()},   {QStringLiteral("CanPlay"), canPlay()}};
}

// Runs from the timer, after the signals that asked for it, and reads the state afresh, so only
// the latest values count.
void MediaKeys::announce() {
  chapter_ = chapterAt(form_.listeningPosition());
  const QVariantMap now = properties();
  QVariantMap changed;
  // A key missing from the last announcement yields an invalid value, which differs from a real
  // one and is therefore sent.
  for (auto it = now.begin(); it != now.end(); ++it)
    if (announced_.value(it.key()) != it.value()) changed.insert(it.key(), it.value());
  announced_ = now;
  if (changed.isEmpty()) return;
  QDBusMessage signal = QDBusMessage::createSignal(kObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                   QStringLiteral("PropertiesChanged"));
  // The last argument lists properties whose value is withheld; it is empty because changed values
  // are sent in full.
  signal << kPlayerInterface << changed << QStringList();
  QDBusConnection::sessionBus().send(signal);
}

}  // namespace Vexlora
