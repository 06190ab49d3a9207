// The tags an exported sound file gets from the window: the title given, the
// chosen voice as artist and the open document's name as album.
#pragma once

#include <QString>

#include "SoundFileType.h"

class TForm1;

namespace Vexlora {

// track 0: no track number.
SoundFileTags exportTags(const TForm1& form, const QString& title, int track = 0);

}  // namespace Vexlora
