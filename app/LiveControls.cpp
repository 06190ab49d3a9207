/*
 * Shows slider values as they change and carries a changed rate, volume or voice into a running
 * reading. A change during a reading only sets a pending flag and starts a clock; the
 * highlighter's word signal then drives wordHeard, which restarts the reading at a fitting word
 * and clears the flag. When the reading comes to rest the flag is dropped, so a change never waits
 * over into the next reading.
 */
#include "LiveControls.h"

#include <QAction>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>

#include "ReadingState.h"
#include "SentenceStart.h"
#include "Unit1.h"
#include "VoiceChooser.h"
#include "WordHighlighter.h"

namespace Vexlora {
namespace {

// The slider's value is shifted by 10 so that its 10 reads as the neutral rate: 13 gives "+3", 10
// gives "0" and 7 gives "-3".
QString rateText(int value) {
  const int rate = value - 10;
  return LiveControls::tr("语速 %1").arg(rate > 0 ? QStringLiteral("+%1").arg(rate) : QString::number(rate));
}

QString volumeText(int value) { return LiveControls::tr("音量 %1").arg(value); }

}  // namespace

LiveControls::LiveControls(TForm1& form, const Controls& controls, const MainMenu::Read& read, const WordHighlighter& highlighter,
                           const ReadingState& state, QPlainTextEdit& memo)
    : QObject(&form), form_(form), controls_(controls), highlighter_(highlighter), state_(state), memo_(memo) {
  connect(controls.rate, &QSlider::valueChanged, this, [this](int value) {
    showValue(*controls_.rate, rateText(value));
    controlChanged();
  });
  connect(controls.volume, &QSlider::valueChanged, this, [this](int value) {
    showValue(*controls_.volume, volumeText(value));
    controlChanged();
  });
  // No valueChanged comes for the values the sliders already hold, so their first tooltips are set
  // here.
  controls.rate->setToolTip(rateText(controls.rate->value()));
  controls.volume->setToolTip(volumeText(controls.volume->value()));
  // activated: chosen by the person, not filled in by the program.
  // "下载自然语音…" is no voice: it opens the catalogue and changes nothing.
  connect(controls.voices, &QComboBox::activated, this, [this](int index) {
    if (!VoiceChooser::isCatalogueEntry(controls_.voices, index)) controlChanged();
  });
  connect(&highlighter, &WordHighlighter::wordShown, this, &LiveControls::wordHeard);
  connect(&state, &ReadingState::cameToRest, this, [this] { pending_ = false; });

  // QSlider keeps the value within its range. At a limit nothing changes, valueChanged is not
  // emitted and no restart becomes pending.
  const auto stepper = [](QAction* action, QSlider* slider, int step) {
    connect(action, &QAction::triggered, slider, [slider, step] { slider->setValue(slider->value() + step); });
  };
  stepper(read.faster, controls.rate, 1);
  stepper(read.slower, controls.rate, -1);
  stepper(read.louder, controls.volume, 10);
  stepper(read.softer, controls.volume, -10);
}

void LiveControls::showValue(QSlider& slider, const QString& text) {
  slider.setToolTip(text);
  // A hidden slider has no handle on screen to put the tip beside, but its stored tooltip is
  // already up to date.
  if (!slider.isVisible()) return;
  // Beside the handle, where the eye is while it moves.
  QStyleOptionSlider option;
  // The handle's rectangle is computed by the style, which needs the range, position and
  // orientation filled in by hand; initFrom sets just the general widget state.
  option.initFrom(&slider);
  option.orientation = slider.orientation();
  option.minimum = slider.minimum();
  option.maximum = slider.maximum();
  option.sliderPosition = slider.value();
  option.sliderValue = slider.value();
  const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
  QToolTip::showText(slider.mapToGlobal(handle.bottomLeft()), text, &slider);
}

void LiveControls::controlChanged() {
  // A further change while one is pending keeps the first one's clock, so dragging a slider on
  // does not put off the moment when a clause mark will do.
  if (!state_.isReading() || pending_) return;
  pending_ = true;
  pendingSince_.start();
}

void LiveControls::wordHeard(int stream, const QTextCursor& word) {
  if (!pending_) return;
  const int position = word.selectionStart();
  // The last argument says whether a clause mark is enough. With the default of 4000 ms, a word
  // heard 3900 ms after the change must start a sentence, while one at 4100 ms may also follow a
  // clause mark.
  if (!SentenceStart::at(*memo_.document(), position, pendingSince_.elapsed() >= clauseWaitMs_)) return;
  // Cleared before the restart, so a word shown from then on does not start the reading yet again.
  pending_ = false;
  // Asked for before the restart, while the stream that was heard is still the current one, so the
  // new reading stops at the same end.
  const int end = highlighter_.spanEnd(stream);
  form_.errorBox().run([this, position, end] { form_.readFrom(position, end); });
}

}  // namespace Vexlora
