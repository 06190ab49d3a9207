// The rate and volume sliders and the voice chooser while a reading runs:
// a change takes effect from the next sentence of the reading under way.
// When the first word of the next sentence (or paragraph) is heard, the
// reading is started again from that word with the controls' new values;
// the switch falls in the pause between sentences, where it is not heard.
// A sentence that runs on gets the change at its next clause mark.
//
// The sliders show their value (in their tooltip, and beside the handle
// while they move), and keys step them: 加快/减慢语速, 增大/减小音量.
#pragma once

#include <QElapsedTimer>
#include <QObject>

#include "MainMenu.h"

class QAction;
class QComboBox;
class QPlainTextEdit;
class QSlider;
class QTextCursor;
class TForm1;
class WordHighlighter;

namespace Vexlora {

class ReadingState;

class LiveControls : public QObject {
  Q_OBJECT
 public:
  struct Controls {
    QSlider* rate;
    QSlider* volume;
    QComboBox* voices;
  };
  // `read`: the 朗读 menu, whose 加快/减慢语速 and 增大/减小音量 step the sliders.
  LiveControls(TForm1& form, const Controls& controls, const MainMenu::Read& read, const WordHighlighter& highlighter,
               const ReadingState& state, QPlainTextEdit& memo);

  // Whether a changed control waits for the next sentence.
  bool isPending() const { return pending_; }
  // How long a sentence may run on before a clause mark will do (tests).
  void setClauseWaitMs(int ms) { clauseWaitMs_ = ms; }


 private:
  void controlChanged();
  void wordHeard(int stream, const QTextCursor& word);
  void showValue(QSlider& slider, const QString& text);

  TForm1& form_;
  Controls controls_;
  const WordHighlighter& highlighter_;
  const ReadingState& state_;
  QPlainTextEdit& memo_;
  bool pending_ = false;
  QElapsedTimer pendingSince_;
  int clauseWaitMs_ = 4000;
};

}  // namespace Vexlora
