// The voice chooser's drop-down list: as wide as its longest voice name, so
// names that differ only at the end ("… 男声 (Flite)") can be told apart,
// while the chooser itself keeps its width in the toolbar. While only the
// built-in voices are installed, its last entry, after the voices, is
// "下载自然语音…", which opens the voice catalogue: someone who has never
// heard of natural voices finds them where voices are chosen, and someone
// who has one is not offered the catalogue at every choice.
#pragma once

#include <functional>

class ISpeechObjectTokens;
class QComboBox;
class QObject;
class TSpVoice;

namespace Vexlora {

class VoiceChooser {
 public:
  // Call after the items are filled in.
  static void fitListToItems(QComboBox* chooser);
  // Width the list needs for its longest item, scroll bar and frame included.
  static int listWidth(const QComboBox* chooser);

  // Ends the chooser with "下载自然语音…" while `voices` (those it lists) are
  // all built in, and takes the entry away once a natural voice is among
  // them; call after filling them in.
  static void showCatalogueEntry(QComboBox* chooser, const ISpeechObjectTokens& voices);
  // Whether the item at index is that entry and no voice.
  static bool isCatalogueEntry(const QComboBox* chooser, int index);
  // The index of the chosen voice among voiceCount voices: the chooser's
  // position, or the first voice while the chooser has not been filled yet
  // (the engine may have named its voices a moment before the chooser hears
  // of it) or rests on the catalogue entry.
  static int chosenVoice(const QComboBox* chooser, int voiceCount);

  // Asks voice for its voices and calls then() once the engine has named
  // them (at once, queued, if it has); nothing is called when `owner` goes
  // first. The engine starts meanwhile and the window does not wait for it.
  static void whenVoicesKnown(TSpVoice& voice, QObject* owner, std::function<void()> then);
};

}  // namespace Vexlora
