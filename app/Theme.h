// The program's look, light or dark: 查看 › 主题 offers 跟随系统, 浅色 and
// 深色. Every window and dialog takes it from the application: the Fusion
// style with a palette of the theme's colours, and the style sheet, whose
// colours are the palette's, applied again so it picks the new ones up.
//
// 跟随系统 is dark when the desktop says so: the palette the desktop gave the
// program before any theme was applied has a dark window colour, or the GTK
// theme is a dark variant.
#pragma once

#include <QObject>
#include <QPalette>
#include <QString>

class QAction;
class QActionGroup;
class QMenu;

namespace Vexlora {

class Theme : public QObject {
  Q_OBJECT
 public:
  enum class Choice { System, Light, Dark };

  // Fills `menu` (查看 › 主题) and applies 跟随系统 until choose() says otherwise.
  Theme(QMenu& menu, QObject* parent);

  // Gives the application 跟随系统's style and palette before the first
  // widget is made, so that the theme taken when the window is built changes
  // nothing: set later, every widget made by then would be styled again.
  static void applyBeforeWidgets();

  // The settings' names: "system", "light", "dark"; an unknown name is System.
  static QString name(Choice choice);
  static Choice fromName(const QString& name);

  static QPalette lightPalette();
  static QPalette darkPalette();
  // Whether the desktop asks for a dark look (the palette it gave the program).
  static bool desktopPrefersDark();

  void choose(Choice choice);
  Choice choice() const { return choice_; }
  // Whether the look now in use is dark.
  bool isDark() const;

 signals:
  // The person chose another theme in the menu.
  void chosen(Choice choice);

 private:
  void apply();
  static void applyLook(const QPalette& palette);

  Choice choice_ = Choice::System;
  QActionGroup* group_ = nullptr;
  QAction* actions_[3] = {};
};

}  // namespace Vexlora
