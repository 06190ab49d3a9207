#include "Theme.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QStyleFactory>

namespace Vexlora {
namespace {

// The palette the desktop gave the program, taken before the first theme
// replaces it: 跟随系统 asks it, not the palette a theme has set since.
const QPalette& desktopPalette() {
  static const QPalette palette = QApplication::palette();
  return palette;
}

struct Colours {
  QColor window, windowText, base, alternateBase, text, button, buttonText, light, midlight, mid, dark, shadow,
      highlight, highlightedText, toolTipBase, toolTipText, link, placeholder, disabledText;
};

QPalette paletteOf(const Colours& c) {
  QPalette p;
  const auto both = [&p](QPalette::ColorRole role, const QColor& colour) {
    p.setColor(QPalette::All, role, colour);
  };
  both(QPalette::Window, c.window);
  both(QPalette::WindowText, c.windowText);
  both(QPalette::Base, c.base);
  both(QPalette::AlternateBase, c.alternateBase);
  both(QPalette::Text, c.text);
  both(QPalette::Button, c.button);
  both(QPalette::ButtonText, c.buttonText);
  both(QPalette::BrightText, Qt::white);
  both(QPalette::Light, c.light);
  both(QPalette::Midlight, c.midlight);
  both(QPalette::Mid, c.mid);
  both(QPalette::Dark, c.dark);
  both(QPalette::Shadow, c.shadow);
  both(QPalette::Highlight, c.highlight);
  both(QPalette::HighlightedText, c.highlightedText);
  both(QPalette::ToolTipBase, c.toolTipBase);
  both(QPalette::ToolTipText, c.toolTipText);
  both(QPalette::Link, c.link);
  both(QPalette::LinkVisited, c.link);
  both(QPalette::PlaceholderText, c.placeholder);
  // Disabled controls stay legible but visibly apart; a selection in a
  // window without focus keeps its colour, so a found word stays marked
  // while the find bar has the focus.
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, c.disabledText);
  p.setColor(QPalette::Disabled, QPalette::Highlight, c.mid);
  return p;
}

}  // namespace

QPalette Theme::lightPalette() {
  // The calm light blue the program has always had.
  return paletteOf({QColor(0xea, 0xf3, 0xfc), QColor(0x1a, 0x2b, 0x3c), Qt::white, QColor(0xd7, 0xe8, 0xf8),
                    QColor(0x10, 0x20, 0x2f), QColor(0xf4, 0xf9, 0xff), QColor(0x1a, 0x2b, 0x3c), Qt::white,
                    QColor(0xb9, 0xd6, 0xf2), QColor(0x93, 0xb9, 0xdf), QColor(0x5b, 0x9b, 0xd8), QColor(0x2d, 0x4a, 0x66),
                    QColor(0x2f, 0x78, 0xc4), Qt::white, QColor(0xff, 0xfb, 0xe6), QColor(0x1a, 0x2b, 0x3c),
                    QColor(0x1f, 0x5f, 0xa8), QColor(0x6b, 0x7f, 0x94), QColor(0x6e, 0x80, 0x93)});
}

QPalette Theme::darkPalette() {
  // Text about 12:1 against the text area, selections white on a mid blue
  // (about 5:1), disabled text still above 3:1.
  return paletteOf({QColor(0x26, 0x2a, 0x31), QColor(0xe3, 0xe7, 0xed), QColor(0x1b, 0x1e, 0x23), QColor(0x31, 0x37, 0x40),
                    QColor(0xe6, 0xe9, 0xee), QColor(0x33, 0x39, 0x43), QColor(0xe3, 0xe7, 0xed), QColor(0x4a, 0x52, 0x5e),
                    QColor(0x3d, 0x4a, 0x5a), QColor(0x55, 0x62, 0x73), QColor(0x3f, 0x7c, 0xc0), QColor(0x0c, 0x0e, 0x11),
                    QColor(0x2a, 0x6a, 0xb8), Qt::white, QColor(0x3a, 0x40, 0x4a), QColor(0xe3, 0xe7, 0xed),
                    QColor(0x7d, 0xb8, 0xf5), QColor(0x8a, 0x93, 0x9e), QColor(0x8d, 0x95, 0xa0)});
}

bool Theme::desktopPrefersDark() {
  if (qEnvironmentVariable("GTK_THEME").endsWith(QStringLiteral(":dark"), Qt::CaseInsensitive)) return true;
  const QPalette& desktop = desktopPalette();
  return desktop.color(QPalette::Window).lightness() < desktop.color(QPalette::WindowText).lightness();
}

QString Theme::name(Choice choice) {
  switch (choice) {
    case Choice::Light: return QStringLiteral("light");
    case Choice::Dark: return QStringLiteral("dark");
    case Choice::System: break;
  }
  return QStringLiteral("system");
}

Theme::Choice Theme::fromName(const QString& name) {
  if (name == QLatin1String("light")) return Choice::Light;
  if (name == QLatin1String("dark")) return Choice::Dark;
  return Choice::System;
}

Theme::Theme(QMenu& menu, QObject* parent) : QObject(parent), group_(new QActionGroup(this)) {
  desktopPalette();  // taken now, before a theme replaces it
  const struct {
    Choice choice;
    const char* objectName;
    QString text;
  } entries[] = {{Choice::System, "ThemeSystemItem", tr("跟随系统")},
                 {Choice::Light, "ThemeLightItem", tr("浅色")},
                 {Choice::Dark, "ThemeDarkItem", tr("深色")}};
  for (const auto& entry : entries) {
    QAction* action = menu.addAction(entry.text);
    action->setObjectName(QString::fromLatin1(entry.objectName));
    action->setCheckable(true);
    group_->addAction(action);
    actions_[int(entry.choice)] = action;
    connect(action, &QAction::triggered, this, [this, choice = entry.choice] {
      choose(choice);
      emit chosen(choice);
    });
  }
  choose(Choice::System);
}

bool Theme::isDark() const {
  return choice_ == Choice::Dark || (choice_ == Choice::System && desktopPrefersDark());
}

void Theme::choose(Choice choice) {
  choice_ = choice;
  actions_[int(choice)]->setChecked(true);
  apply();
}

void Theme::applyBeforeWidgets() {
  desktopPalette();  // taken now, before a theme replaces it
  applyLook(desktopPrefersDark() ? darkPalette() : lightPalette());
}

void Theme::apply() { applyLook(isDark() ? darkPalette() : lightPalette()); }

void Theme::applyLook(const QPalette& palette) {
  // The style this sets last: with the style sheet on top, the application's
  // style no longer goes by Fusion's name, though it draws with Fusion.
  static const QStyle* styledHere = nullptr;
  // Fusion draws every control from the palette alone, so one palette gives
  // every window and dialog the same look; the native styles keep colours
  // of their own.
  const bool fusion = QApplication::style() == styledHere ||
                      QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
  // Nothing changes: every widget would be styled and laid out again for it.
  if (fusion && QApplication::palette() == palette) return;
  if (!fusion) QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setPalette(palette);
  // The style sheet names palette roles: set again, it takes the new colours.
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()); app && !app->styleSheet().isEmpty())
    app->setStyleSheet(app->styleSheet());
  styledHere = QApplication::style();
}

}  // namespace Vexlora
