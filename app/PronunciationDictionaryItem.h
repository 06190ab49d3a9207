// The 读音词典… command of the 朗读 menu: opens the user's pronunciation
// dictionary in the desktop's editor, creating it with a commented example
// the first time. The engine reads the file again before a request whenever
// it changed, so an edit counts from the next reading on, without a restart.
#pragma once

#include <QObject>
#include <QString>

class QAction;

namespace Vexlora {

class ErrorBox;

class PronunciationDictionaryItem : public QObject {
  Q_OBJECT
 public:
  // Opens the dictionary when `item` is triggered; failures go to `errors`.
  PronunciationDictionaryItem(QAction& item, const ErrorBox& errors, QObject* parent);

  // The file the engine reads: VEXLORA_DICTIONARY, or pronunciations.txt in
  // the user's configuration folder.
  static QString path();
  // Creates the file when missing and hands it to the desktop. Throws with a
  // message for the user when it can be neither created nor opened.
  static void open();
};

}  // namespace Vexlora
