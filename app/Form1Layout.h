// Builds the main window's controls (toolbars, menu, text area, status bar)
// and wires each button to its handler through the error box; the menu is
// MainMenu's.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QIcon>
#include <QString>

class TForm1;
class QObject;

namespace Vexlora {

class Form1Layout {
  Q_DECLARE_TR_FUNCTIONS(Form1Layout)

 public:
  static void build(TForm1& form);
  // Puts back a geometry saved with QWidget::saveGeometry. Data that does
  // not restore, or restores into a window too small for its toolbars or with
  // its title bar on no screen, gives the start-up size and place instead.
  static void restoreGeometry(TForm1& form, const QByteArray& geometry);
  // The program's icon at 16, 24, 32, 48, 64, 72, 96 and 128 pixels.
  static QIcon programIcon();

 private:
  static void buildToolBar1(TForm1& form);
  static void buildToolBar2(TForm1& form);
  static void buildMenu(TForm1& form);
  static void buildCentralAndStatus(TForm1& form);
  static void placeOnScreen(TForm1& form);

  // Height of the text area below which a restored window counts as damaged.
  static constexpr int kMinimumTextHeight = 60;
};

}  // namespace Vexlora
