// The window's look: the light and the dark theme (every window takes the
// palette, the style sheet's colours follow it, text, selections and
// disabled controls stay legible in both, the choice is remembered) and the
// 目录 panel's width (sensible on the default window, the user's remembered).
// On the test X server when DISPLAY is set.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "ChapterPanel.h"
#include "FakeEngineScript.h"
#include "FormStart.h"
#include "ScriptedDialogs.h"
#include "Theme.h"
#include "Unit1.h"
#include "VisualStyle.h"

namespace {

// WCAG's contrast ratio of two colours: 1 (same) to 21 (black on white).
double contrast(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double x = luminance(a), y = luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The colour the text area shows in its empty lower part, as drawn.
QColor drawnBackground(QPlainTextEdit& memo) {
  const QImage shot = memo.viewport()->grab().toImage();
  return shot.pixelColor(shot.width() / 2, shot.height() - 5);
}

QAction* themeItem(TForm1& form, const char* name) { return form.findChild<QAction*>(QString::fromLatin1(name)); }

// Counts the times a widget is told its style changed: each time it is
// styled and laid out again.
class StyleChanges : public QObject {
 public:
  explicit StyleChanges(QWidget& watched) : watched_(watched) { watched_.installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::StyleChange) ++count;
    return false;
  }

 private:
  QWidget& watched_;
};

}  // namespace

class AppViewTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    engine_.play(QStringLiteral("hello\nserve\n"));
    // The program's own style sheet, as main() applies it.
    Vexlora::VisualStyle::apply(*qApp, QStringLiteral("Sky"));
  }

  // Started as main() starts it (the look given before the first widget),
  // the window takes its theme without a change: set again, the style sheet
  // would style and lay out every widget made by then once more. A theme
  // that does change the look still restyles them.
  void themeThatChangesNothingRestylesNothing() {
    Vexlora::Theme::applyBeforeWidgets();
    QWidget window;
    auto* field = new QLineEdit(&window);
    field->ensurePolished();
    StyleChanges changes(*field);
    QMenu themeMenu;
    Vexlora::Theme theme(themeMenu, nullptr);  // takes 跟随系统, as the window does
    theme.choose(theme.isDark() ? Vexlora::Theme::Choice::Dark : Vexlora::Theme::Choice::Light);
    QCOMPARE(changes.count, 0);
    theme.choose(theme.isDark() ? Vexlora::Theme::Choice::Light : Vexlora::Theme::Choice::Dark);
    QVERIFY(changes.count > 0);
    theme.choose(Vexlora::Theme::Choice::System);
  }

  // What a reader must be able to tell apart, in both palettes.
  void palettesKeepTextLegible_data() {
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light") << Vexlora::Theme::lightPalette();
    QTest::newRow("dark") << Vexlora::Theme::darkPalette();
  }
  void palettesKeepTextLegible() {
    QFETCH(QPalette, palette);
    const auto at = [&](QPalette::ColorGroup group, QPalette::ColorRole role) { return palette.color(group, role); };
    QVERIFY(contrast(at(QPalette::Active, QPalette::Text), at(QPalette::Active, QPalette::Base)) >= 7);
    QVERIFY(contrast(at(QPalette::Active, QPalette::WindowText), at(QPalette::Active, QPalette::Window)) >= 7);
    QVERIFY(contrast(at(QPalette::Active, QPalette::ButtonText), at(QPalette::Active, QPalette::Button)) >= 7);
    // A selection, a found word, a chosen menu entry.
    QVERIFY(contrast(at(QPalette::Active, QPalette::HighlightedText), at(QPalette::Active, QPalette::Highlight)) >= 4.5);
    QVERIFY(contrast(at(QPalette::Inactive, QPalette::HighlightedText), at(QPalette::Inactive, QPalette::Highlight)) >= 4.5);
    // Disabled controls: readable, but not like enabled ones.
    const QColor disabled = at(QPalette::Disabled, QPalette::WindowText);
    QVERIFY2(contrast(disabled, at(QPalette::Disabled, QPalette::Window)) >= 3, qPrintable(disabled.name()));
    QVERIFY(disabled != at(QPalette::Active, QPalette::WindowText));
    QVERIFY(contrast(at(QPalette::Active, QPalette::ToolTipText), at(QPalette::Active, QPalette::ToolTipBase)) >= 7);
  }

  // 深色 from the menu turns every window dark, the style-sheeted text area
  // included, and a new dialog too; 浅色 turns them back. The word being
  // read keeps its mark legible on either background.
  void themeFromTheMenuRepaintsEveryWindow() {
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, TForm1::Options(FakeEngineScript::program()));
    QVERIFY(AppTest::waitUntilStarted(form, dialogs));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    themeItem(form, "ThemeDarkItem")->trigger();
    QVERIFY(themeItem(form, "ThemeDarkItem")->isChecked());
    QVERIFY(form.theme()->isDark());
    QVERIFY2(drawnBackground(*form.Memo1).lightness() < 60, qPrintable(drawnBackground(*form.Memo1).name()));
    QMessageBox box(QMessageBox::Information, QStringLiteral("Vexlora"), QStringLiteral("确定"), QMessageBox::Ok, &form);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QImage boxShot = box.grab().toImage();
    QVERIFY(boxShot.pixelColor(2, boxShot.height() / 2).lightness() < 80);
    box.close();

    themeItem(form, "ThemeLightItem")->trigger();
    QVERIFY(!form.theme()->isDark());
    QVERIFY2(drawnBackground(*form.Memo1).lightness() > 200, qPrintable(drawnBackground(*form.Memo1).name()));
  }

  // The theme chosen is the theme of the next start.
  void themeIsRemembered() {
    QTemporaryDir dir;
    TForm1::Options options(FakeEngineScript::program());
    options.settingsFile = dir.filePath(QStringLiteral("vexlora.conf"));
    {
      ScriptedDialogs dialogs;
      TForm1 form(dialogs, options);
      QVERIFY(AppTest::waitUntilStarted(form, dialogs));
      themeItem(form, "ThemeDarkItem")->trigger();
      form.close();
    }
    QCOMPARE(QSettings(options.settingsFile, QSettings::IniFormat).value("view/theme").toString(), QStringLiteral("dark"));
    QApplication::setPalette(Vexlora::Theme::lightPalette());
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, options);
    QVERIFY(AppTest::waitUntilStarted(form, dialogs));
    QVERIFY(themeItem(form, "ThemeDarkItem")->isChecked());
    QVERIFY(QApplication::palette().color(QPalette::Base).lightness() < 60);
    themeItem(form, "ThemeSystemItem")->trigger();
  }

  // On the window as it first opens, 目录 takes at most a quarter of it,
  // however long the titles; the width the user drags it to comes back.
  void chapterPanelWidth() {
    QTemporaryDir dir;
    TForm1::Options options(FakeEngineScript::program());
    options.settingsFile = dir.filePath(QStringLiteral("vexlora.conf"));
    const QString longTitle = QStringLiteral("第一章 ") + QString(60, QChar(0x957F)) + QStringLiteral("\n正文。\n");
    int dragged = 0;
    {
      ScriptedDialogs dialogs;
      TForm1 form(dialogs, options);
      QVERIFY(AppTest::waitUntilStarted(form, dialogs));
      form.show();
      QVERIFY(QTest::qWaitForWindowExposed(&form));
      form.Memo1->setPlainText(longTitle + QStringLiteral("第二章 短\n正文。\n"));
      form.chapterPanel()->textReplaced();
      form.findChild<QAction*>(QStringLiteral("ChapterPanelItem"))->trigger();
      QTRY_VERIFY(form.chapterPanel()->isVisible());
      const auto fits = [&form] {
        const int width = form.chapterPanel()->width();
        return width >= 120 && width <= form.width() / 4 + 10;
      };
      QTRY_VERIFY2(fits(), qPrintable(QStringLiteral("%1 of %2").arg(form.chapterPanel()->width()).arg(form.width())));
      const int opened = form.chapterPanel()->width();
      QVERIFY(form.Memo1->width() > form.width() / 2);

      dragged = opened + 90;
      form.resizeDocks({form.chapterPanel()}, {dragged}, Qt::Horizontal);
      QTRY_COMPARE(form.chapterPanel()->width(), dragged);
      form.close();
    }
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, options);
    QVERIFY(AppTest::waitUntilStarted(form, dialogs));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.chapterPanel()->show();
    QTRY_COMPARE(form.chapterPanel()->width(), dragged);
  }

 private:
  FakeEngineScript engine_;
};

QTEST_MAIN(AppViewTest)
#include "tst_app_view.moc"
