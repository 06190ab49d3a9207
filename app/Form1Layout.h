// Builds the main window's controls (toolbars, menu, text area, status bar)
// and wires each button and menu item to its handler through the error box.
#pragma once

#include <QIcon>
#include <QString>

class TForm1;
class QObject;

namespace Vexlora {

class Form1Layout {
 public:
  static void build(TForm1& form);
  // The program's icon at 16, 24, 32, 48, 64, 72, 96 and 128 pixels.
  static QIcon programIcon();

 private:
  static void buildToolBar1(TForm1& form);
  static void buildToolBar2(TForm1& form);
  static void buildMenu(TForm1& form);
  static void buildCentralAndStatus(TForm1& form);
  static void placeOnScreen(TForm1& form);
};

}  // namespace Vexlora
