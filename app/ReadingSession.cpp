#include "ReadingSession.h"

#include <QComboBox>
#include <QEvent>
#include <QTimer>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTextDocument>
#include <utility>

#include "BookOpening.h"
#include "ChapterPanel.h"
#include "Form1Layout.h"
#include "MemoZoom.h"
#include "ReadingState.h"
#include "StartupNote.h"
#include "SpeechLib_TLB.h"
#include "ChapterExportCommand.h"
#include "SubtitleOption.h"
#include "Theme.h"
#include "TextFile.h"
#include "Unit1.h"
#include "UserDialogs.h"
#include "WordHighlighter.h"
#include "book/BookImporter.h"

namespace Vexlora {

ReadingSession::ReadingSession(TForm1& form, TSpVoice* voice, const Controls& controls, ReadingState& state,
                               const QString& settingsFile)
    : QObject(&form),
      form_(form),
      voice_(voice),
      controls_(controls),
      settingsFile_(settingsFile),
      baseCaption_(form.windowTitle()) {
  if (!settingsFile_.isEmpty()) settings_ = UserSettings::load(settingsFile_);
  recent_.setEntries(settings_.recentFiles);

  rebuildRecentMenu();

  connect(&form, &TForm1::textFileOpened, this, &ReadingSession::fileOpened);
  connect(&form, &TForm1::textFileSaved, this, &ReadingSession::fileSaved);
  connect(form.highlighter(), &WordHighlighter::wordShown, this,
          [this](int stream, const QTextCursor& word) {
            lastHeard_ = word;
            lastHeardStream_ = stream;
            readingEnded_ = false;
            notePosition();
          });
  // A reading that ran to its end leaves the caret alone at a later Stop.
  connect(voice, &TSpVoice::EndStream, this, [this](int stream) {
    if (stream == lastHeardStream_) readingEnded_ = true;
  });
  // The voice's own state says when it paused or stopped, whatever made it.
  connect(&state, &ReadingState::pausedChanged, this, [this](bool paused) {
    if (!paused) return;
    notePosition();
    remember();
  });
  connect(&state, &ReadingState::cameToRest, this, [this] {
    moveCaretToLastHeard();
    notePosition();
    remember();
  });
  connect(form.subtitleOption(), &SubtitleOption::chosen, this, [this] { remember(); });
  connect(form.chapterExport(), &ChapterExportCommand::chosen, this, [this] { remember(); });
  connect(form.memoZoom(), &MemoZoom::changed, this, [this] { remember(); });
  connect(form.theme(), &Theme::chosen, this, [this] { remember(); });
  form.installEventFilter(this);
}

int ReadingSession::lastHeardPosition() const { return lastHeard_.isNull() ? -1 : lastHeard_.selectionStart(); }

void ReadingSession::restore(const QString& fileToOpen) {
  if (settings_.subtitles) form_.subtitleOption()->setFormat(*settings_.subtitles);
  form_.chapterExport()->restore(settings_.chapterFolder, settings_.chapterType);
  applyVoiceSettings();
  if (settings_.fontSize) form_.memoZoom()->setPixelSize(*settings_.fontSize);
  if (settings_.chapterPanelWidth) form_.chapterPanel()->setRememberedWidth(*settings_.chapterPanelWidth);
  if (!settings_.theme.isEmpty()) form_.theme()->choose(Theme::fromName(settings_.theme));
  Form1Layout::restoreGeometry(form_, settings_.geometry);

  if (!fileToOpen.isEmpty()) {
    form_.openFile(QFileInfo(fileToOpen).absoluteFilePath());
    return;
  }
  // The last file comes back only when it still opens without a fault; the
  // user did not ask for it this time, so a file gone or damaged since is
  // no reason for an error box: the window starts as a fresh one would.
  // A damaged one is skipped with a note in the status bar, which asks
  // nothing of the person.
  const QString last = settings_.lastFile;
  if (last.isEmpty() || !QFileInfo(last).isFile()) return;
  if (BookImporter::isBook(last)) {
    form_.bookOpening()->start(last, BookOpening::Failure::NoteInStatusBar);
    return;
  }
  try {
    form_.openFile(last);
  } catch (const std::exception& error) {
    StartupNote::fileSkipped(form_, last, QString::fromUtf8(error.what()));
  }
}

void ReadingSession::applyVoiceSettings() {
  // Only values that were remembered change anything: a first run starts
  // with the window's own start-up values, and after a failed start-up the
  // controls keep showing that it failed.
  if (controls_.quality->currentIndex() < 0) return;
  if (settings_.rate) controls_.rate->setValue(*settings_.rate);
  if (settings_.volume) controls_.volume->setValue(*settings_.volume);
  if (settings_.quality && controls_.quality->currentIndex() >= 0) controls_.quality->setCurrentIndex(*settings_.quality);
  applyRememberedVoice();
}

void ReadingSession::applyRememberedVoice() {
  if (settings_.voiceId && voice_ && controls_.voices->count() > 0) {
    // The chooser's position is the token's index; a voice no longer
    // installed leaves the first one chosen.
    const ISpeechObjectTokens voices = voice_->GetVoices();
    for (int i = 0; i < voices.Count() && i < controls_.voices->count(); ++i) {
      if (voices.Item(i).Id() == *settings_.voiceId) {
        controls_.voices->setCurrentIndex(i);
        break;
      }
    }
  }
}

void ReadingSession::remember() {
  if (settingsFile_.isEmpty()) return;
  try {
    write();
  } catch (const std::exception& error) {
    reportSaveFailure(QString::fromUtf8(error.what()));
  }
}

// A settings file that cannot be written stays so for the whole session
// (a read-only folder): one box says so, with the reason; the later saves
// at every pause, stop and open fail silently.
void ReadingSession::reportSaveFailure(const QString& message) {
  if (saveFailureReported_) return;
  saveFailureReported_ = true;
  if (form_.isVisible())
    form_.errorBox().show(message);
  else
    pendingSaveFailure_ = message;  // a box before the window would have no window to belong to
}

bool ReadingSession::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &form_ && event->type() == QEvent::Show && !pendingSaveFailure_.isEmpty()) {
    // Queued: the box comes once the window is on the screen, not in the
    // middle of showing it.
    QTimer::singleShot(0, this, [this] {
      const QString message = std::exchange(pendingSaveFailure_, QString());
      if (!message.isEmpty()) form_.errorBox().show(message);
    });
  }
  return QObject::eventFilter(watched, event);
}

void ReadingSession::write() {
  // After a failed start-up the controls hold placeholders, not choices.
  const bool started = controls_.quality->currentIndex() >= 0;
  if (started) {
    settings_.rate = controls_.rate->value();
    settings_.volume = controls_.volume->value();
    settings_.quality = controls_.quality->currentIndex();
    const int voiceIndex = controls_.voices->currentIndex();
    if (voice_ && voiceIndex >= 0) {
      const ISpeechObjectTokens voices = voice_->GetVoices();
      if (voiceIndex < voices.Count()) settings_.voiceId = voices.Item(voiceIndex).Id();
    }
  }
  settings_.subtitles = form_.subtitleOption()->format();
  settings_.chapterFolder = form_.chapterExport()->folder();
  settings_.chapterType = form_.chapterExport()->typeExtension();
  settings_.geometry = form_.saveGeometry();
  settings_.fontSize = form_.memoZoom()->pixelSize();
  if (const int width = form_.chapterPanel()->widthToRemember(); width > 0) settings_.chapterPanelWidth = width;
  settings_.theme = Theme::name(form_.theme()->choice());
  notePosition();
  settings_.lastFile = currentFile_;
  settings_.recentFiles = recent_.entries();
  settings_.save(settingsFile_);
}

void ReadingSession::notePosition() {
  if (currentFile_.isEmpty() || lastHeard_.isNull()) return;
  recent_.setPosition(currentFile_, lastHeard_.selectionStart());
}

void ReadingSession::moveCaretToLastHeard() {
  QTextCursor caret = controls_.memo->textCursor();
  if (lastHeard_.isNull() || readingEnded_ || caret.hasSelection()) return;
  caret.setPosition(lastHeard_.selectionStart());
  controls_.memo->setTextCursor(caret);
}

void ReadingSession::fileOpened(const QString& path) {
  // The place reached in the text shown before means nothing in this one
  // (it was noted in the recent files as each word was heard).
  lastHeard_ = QTextCursor();
  currentFile_ = path;
  if (!path.isEmpty()) {
    recent_.touch(path);
    const int position = recent_.position(path);
    if (position > 0) {
      QTextCursor caret(controls_.memo->document());
      caret.setPosition(std::min(position, controls_.memo->document()->characterCount() - 1));
      controls_.memo->setTextCursor(caret);
      controls_.memo->centerCursor();
      // Remembered as heard, so closing again keeps the place.
      lastHeard_ = caret;
    }
  }
  rebuildRecentMenu();
  updateCaption();
  remember();
}

void ReadingSession::fileSaved(const QString& path) {
  currentFile_ = path;
  recent_.touch(path);
  notePosition();
  rebuildRecentMenu();
  updateCaption();
  remember();
}

void ReadingSession::openRecent(const QString& path) {
  // Only a path that leads nowhere is gone; a folder or a FIFO there now is
  // refused with its reason and stays listed.
  if (!QFileInfo::exists(path)) {
    recent_.remove(path);
    rebuildRecentMenu();
    form_.dialogs().message(&form_, tr("文件“%1”已不存在，已从最近打开的文件中移除。")
                                        .arg(QDir::toNativeSeparators(path)));
    remember();
    return;
  }
  form_.errorBox().run([this, path] {
    TextFile::requireRegularFile(path);
    if (form_.mayReplaceText()) form_.openFile(path);
  });
}

void ReadingSession::rebuildRecentMenu() {
  controls_.recentMenu->clear();
  const QList<RecentFile>& entries = recent_.entries();
  for (int i = 0; i < entries.size(); ++i) {
    const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QStringLiteral("1&0");
    const QString path = entries[i].path;
    // "&" in a path is a character of it, not the mark of a shortcut key.
    const QString shown = QDir::toNativeSeparators(path).replace(u'&', QStringLiteral("&&"));
    QAction* action = controls_.recentMenu->addAction(number + u' ' + shown);
    action->setData(path);
    connect(action, &QAction::triggered, this, [this, path] { openRecent(path); });
  }
  controls_.recentMenu->setEnabled(!entries.isEmpty());
}

void ReadingSession::updateCaption() {
  form_.setWindowTitle(currentFile_.isEmpty() ? baseCaption_
                                              : QFileInfo(currentFile_).fileName() + QStringLiteral(" - ") + baseCaption_);
}

}  // namespace Vexlora
