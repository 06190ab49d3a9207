#include "ExportTags.h"

#include <QComboBox>
#include <QFileInfo>

#include "ReadingSession.h"
#include "Unit1.h"

namespace Vexlora {

SoundFileTags exportTags(const TForm1& form, const QString& title, int track) {
  SoundFileTags tags;
  tags.title = title;
  tags.artist = form.ComboBox1->currentText();
  // A text never saved has no name: no album then.
  if (form.session() && !form.session()->currentFile().isEmpty())
    tags.album = QFileInfo(form.session()->currentFile()).completeBaseName();
  tags.track = track;
  return tags;
}

}  // namespace Vexlora
