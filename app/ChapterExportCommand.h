// The 按章节导出… command of the 朗读 menu: finds the chapters of the text,
// asks for a folder and a type of sound file, and exports the chapters one
// after another as "001 第一章 风起.mp3"… with track numbers, plus an .m3u8
// playlist. Each chapter is exported as 文本转WAV exports a text: same voice,
// rate, volume and quality, same progress and cancel. Cancelling keeps the
// chapters already finished and drops only the one being written.
#pragma once

#include <QObject>
#include <QString>

class QAction;
class TForm1;

namespace Vexlora {

class ChapterExportCommand : public QObject {
  Q_OBJECT
 public:
  // Runs when `item` (朗读 › 按章节导出…) is triggered.
  ChapterExportCommand(TForm1& form, QAction& item);

  // The command; throws with a message for the user.
  void run();

  // The folder and the type of sound file (its extension) last chosen,
  // proposed the next time; the session keeps them between runs. Empty:
  // nothing chosen yet.
  QString folder() const { return folder_; }
  QString typeExtension() const;
  // What an earlier run chose; an unknown type is ignored.
  void restore(const QString& folder, const QString& typeExtension);

 signals:
  // The dialog was accepted with a folder and type.
  void chosen();

 private:
  // Makes the chosen folder when it is missing and the person agrees;
  // false when they did not.
  bool folderReady() const;

  TForm1& form_;
  QString folder_;     // proposed again next time
  int typeIndex_ = 1;  // MP3 the first time
};

}  // namespace Vexlora
