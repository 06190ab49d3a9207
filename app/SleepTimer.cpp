#include "SleepTimer.h"

#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTextCursor>
#include <algorithm>

#include "ChapterPanel.h"
#include "ReadingState.h"
#include "ReadingStatus.h"
#include "SentenceStart.h"
#include "SpeechLib_TLB.h"
#include "Unit1.h"
#include "WordHighlighter.h"

namespace Vexlora {
namespace {
// Faded down to this, never to silence: the sentence being heard when the
// time is up is still heard to its end.
constexpr int kFadeFloor = 15;
// A reading that reports no words (the clipboard) gets no sentence ends:
// it stops this long after the time is up.
constexpr int kNoSentenceGraceMs = 20000;
}  // namespace

SleepTimer::SleepTimer(TForm1& form, const Parts& parts, QMenu& menu)
    : QObject(&form), form_(form), parts_(parts), voice_(parts.voice) {
  choices_ = new QActionGroup(&menu);
  const auto choice = [&](const char* name, const QString& caption) {
    QAction* action = menu.addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    choices_->addAction(action);
    return action;
  };
  off_ = choice("SleepOff", tr("关闭"));
  off_->setChecked(true);
  connect(off_, &QAction::triggered, this, [this] { stopAfter(0); });
  for (int minutes : {15, 30, 45, 60, 90}) {
    QAction* action = choice(QStringLiteral("Sleep%1").arg(minutes).toLatin1().constData(),
                             tr("%1 分钟").arg(minutes));
    connect(action, &QAction::triggered, this, [this, minutes] { stopAfter(minutes); });
  }
  QAction* chapter = choice("SleepChapterEnd", tr("本章结束时"));
  connect(chapter, &QAction::triggered, this, &SleepTimer::stopAtChapterEnd);

  label_ = new QLabel(&form);
  label_->setObjectName(QStringLiteral("SleepTimerStatus"));
  label_->hide();
  parts.statusBar->addPermanentWidget(label_);

  ticker_.setInterval(1000);
  connect(&ticker_, &QTimer::timeout, this, &SleepTimer::tick);
  connect(parts.highlighter, &WordHighlighter::wordShown, this, &SleepTimer::wordHeard);
  // A reading that ends by itself once the time is up leaves nothing to stop.
  connect(parts.state, &ReadingState::cameToRest, this, [this] {
    if (due_) turnOff();
  });
}

void SleepTimer::stopAfter(int minutes) {
  if (minutes <= 0) {
    turnOff();
    return;
  }
  mode_ = Mode::Time;
  due_ = false;
  durationMs_ = minutes * minute_.count();
  clock_.start();
  // Often enough for the label's seconds and a smooth fade.
  ticker_.setInterval(int(std::clamp<qint64>(std::min<qint64>(minute_.count() / 60, fade_.count() / 20), 50, 1000)));
  ticker_.start();
  refresh();
}

void SleepTimer::stopAtChapterEnd() {
  turnOff();
  mode_ = Mode::ChapterEnd;
  chapterEnd_ = parts_.chapters->nextStart(form_.listeningPosition());
  for (QAction* action : choices_->actions())
    if (action->objectName() == QLatin1String("SleepChapterEnd")) action->setChecked(true);
  refresh();
}

qint64 SleepTimer::remainingMs() const { return std::max<qint64>(0, durationMs_ - clock_.elapsed()); }

void SleepTimer::tick() {
  if (mode_ != Mode::Time) return;
  const qint64 left = remainingMs();
  // Fading down over the last stretch, as far as the floor.
  const int level = left >= fade_.count() ? 100 : int(kFadeFloor + (100 - kFadeFloor) * left / std::max<qint64>(1, fade_.count()));
  if (level != fadeLevel_ && voice_) {
    fadeLevel_ = level;
    form_.errorBox().run([this] { voice_->setFadeLevel(fadeLevel_); });
  }
  if (left == 0 && !due_) {
    due_ = true;
    // Nothing to stop: the timer has done its work.
    if (!parts_.state->isReading()) turnOff();
  }
  if (due_ && -(durationMs_ - clock_.elapsed()) > kNoSentenceGraceMs) stopReading();
  refresh();
}

void SleepTimer::wordHeard(int, const QTextCursor& word) {
  const int position = word.selectionStart();
  if (mode_ == Mode::ChapterEnd) {
    if (chapterEnd_ >= 0 && position >= chapterEnd_) stopReading();
    return;
  }
  if (mode_ == Mode::Time && due_ && SentenceStart::at(*parts_.document, position, false)) stopReading();
}

void SleepTimer::stopReading() {
  turnOff();
  form_.errorBox().run([this] { form_.SpeedButton7Click(); });
  emit readingStopped();
}

void SleepTimer::turnOff() {
  mode_ = Mode::Off;
  due_ = false;
  chapterEnd_ = -1;
  ticker_.stop();
  off_->setChecked(true);
  if (fadeLevel_ != 100 && voice_) {
    fadeLevel_ = 100;
    form_.errorBox().run([this] { voice_->setFadeLevel(100); });
  }
  refresh();
}

QString SleepTimer::statusText() const {
  switch (mode_) {
    case Mode::Off:
      return QString();
    case Mode::ChapterEnd:
      return tr("本章结束时停止");
    case Mode::Time:
      break;
  }
  if (due_) return tr("定时停止：本句结束时");
  // In the menu's minutes, whatever their length.
  const qint64 seconds = (remainingMs() * 60 + minute_.count() - 1) / minute_.count();
  return tr("定时停止 剩余 ") + ReadingStatus::formatDuration(seconds);
}

void SleepTimer::refresh() {
  const QString text = statusText();
  label_->setText(text);
  label_->setVisible(!text.isEmpty());
}

}  // namespace Vexlora
