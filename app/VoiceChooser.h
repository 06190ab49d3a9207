// The voice chooser's drop-down list: as wide as its longest voice name, so
// names that differ only at the end ("… 男声 (Flite)") can be told apart,
// while the chooser itself keeps its width in the toolbar.
#pragma once

class QComboBox;

namespace Vexlora {

class VoiceChooser {
 public:
  // Call after the items are filled in.
  static void fitListToItems(QComboBox* chooser);
  // Width the list needs for its longest item, scroll bar and frame included.
  static int listWidth(const QComboBox* chooser);
};

}  // namespace Vexlora
