/*
 * Creates the window's widgets, stores them in the form's fields, and sizes and places the window.
 * build goes from the toolbars to the text area, chapter panel and status bar, then to the menu,
 * and places the window last, because placing measures the finished menu bar. The helpers at the
 * top make one kind of control each; the speed buttons send their clicks through wire to the
 * form's handlers. restoreGeometry needs a form that is already built, since it measures the bars
 * to judge the saved data.
 */
#include "Form1Layout.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "VexloraVersion.h"
#include "AudioQualities.h"
#include "ChapterPanel.h"
#include "Fonts.h"
#include "LongParagraphCache.h"
#include "MainMenu.h"
#include "MemoEdit.h"
#include "MemoWrapGuard.h"
#include "PanelStatusBar.h"
#include "Unit1.h"

namespace Vexlora {
namespace {

using Handler = void (TForm1::*)();

// Every command runs through the error box: an exception ends the command
// and is shown; it never reaches Qt's event loop.
template <typename Sender, typename Signal>
void wire(Sender* sender, Signal signal, TForm1& form, Handler handler) {
  // The form is the connection's context object, so the connection ends with the form and the
  // captured reference is not used after it. The handler is a member pointer, copied into both
  // lambdas.
  QObject::connect(sender, signal, &form, [&form, handler] { form.errorBox().run([&form, handler] { (form.*handler)(); }); });
}

// Needs form.ToolBar1 to be set, as it is the button's parent. The button is not yet in the
// toolbar's layout: the caller adds it with addWidget.
QToolButton* speedButton(TForm1& form, const char* name, const QString& caption, const QString& hint,
                         const QString& icon, int width, Handler handler) {
  auto* button = new QToolButton(form.ToolBar1);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(caption);
  button->setToolTip(hint);
  button->setIcon(QIcon(icon));
  button->setIconSize(QSize(32, 32));
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setFixedSize(width, 55);
  // The text area keeps its selection and caret when a button is clicked.
  button->setFocusPolicy(Qt::NoFocus);
  button->setAutoRaise(true);
  wire(button, &QToolButton::clicked, form, handler);
  return button;
}

// A caption within the toolbar, made from a button that is disabled so that it cannot be clicked.
// Its width follows the text: a caption 24 pixels wide gives a button of 34.
QToolButton* labelButton(QToolBar* bar, const char* name, const QString& caption) {
  auto* button = new QToolButton(bar);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(caption);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setFocusPolicy(Qt::NoFocus);
  button->setEnabled(false);
  button->setFixedWidth(button->fontMetrics().horizontalAdvance(caption) + 10);
  bar->addWidget(button);
  return button;
}

QSlider* trackBar(QToolBar* bar, const char* name, int width, int maximum, int position) {
  auto* slider = new QSlider(Qt::Horizontal, bar);
  slider->setObjectName(QString::fromLatin1(name));
  slider->setRange(0, maximum);
  // A maximum of 100 gives page steps of 10, one of 20 gives steps of 2.
  slider->setPageStep(maximum >= 100 ? 10 : 2);
  // Set after the range, because a slider clamps its value to the range it has at that moment.
  slider->setValue(position);
  slider->setFixedWidth(width);
  bar->addWidget(slider);
  return slider;
}

// An editable list can show text that is none of its items, which the start-up texts rely on.
// NoInsert keeps typed text from becoming an item when Enter is pressed.
QComboBox* chooser(QToolBar* bar, const char* name, int width, const QString& hint) {
  auto* combo = new QComboBox(bar);
  combo->setObjectName(QString::fromLatin1(name));
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setToolTip(hint);
  combo->setFixedWidth(width);
  bar->addWidget(combo);
  return combo;
}

void separator(QToolBar* bar, const char* name) { bar->addSeparator()->setObjectName(QString::fromLatin1(name)); }

}  // namespace

QIcon Form1Layout::programIcon() {
  const QIcon drawing(QStringLiteral(":/icons/vexlora.svg"));
  QIcon icon;
  // The drawing is rendered once per size, so the icon holds ready pixmaps rather than the SVG
  // itself.
  for (int size : {16, 24, 32, 48, 64, 72, 96, 128}) icon.addPixmap(drawing.pixmap(QSize(size, size)));
  return icon;
}

void Form1Layout::build(TForm1& form) {
  form.setObjectName(QStringLiteral("Form1"));
  form.setWindowTitle(QStringLiteral("Vexlora"));
  form.setWindowIcon(programIcon());
  form.setFont(Fonts::ui());
  form.setContextMenuPolicy(Qt::NoContextMenu);  // toolbars cannot be hidden
  form.menuBar()->setObjectName(QStringLiteral("MainMenu1"));

  form.Edit_SoftVer = new QLineEdit(QStringLiteral(VEXLORA_VERSION), &form);
  form.Edit_SoftVer->setObjectName(QStringLiteral("Edit_SoftVer"));
  form.Edit_SoftVer->hide();

  buildToolBar1(form);
  // Puts ToolBar2 on a row of its own; restoreGeometry counts on the two rows when it adds up
  // their heights.
  form.addToolBarBreak();
  buildToolBar2(form);
  buildCentralAndStatus(form);
  buildMenu(form);
  placeOnScreen(form);
}

void Form1Layout::buildToolBar1(TForm1& form) {
  QToolBar* bar = form.ToolBar1 = new QToolBar(&form);
  bar->setObjectName(QStringLiteral("ToolBar1"));
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setFixedHeight(58);
  bar->setIconSize(QSize(32, 32));
  form.addToolBar(Qt::TopToolBarArea, bar);

  // Makes a button, stores it in the form's field and returns the toolbar's action for it. The
  // icon is a bare name: "new" becomes ":/icons/new.svg".
  const auto add = [&](QToolButton*& field, const char* name, const QString& caption, const QString& hint,
                       const char* icon, Handler handler, int width = 49) {
    field = speedButton(form, name, caption, hint, QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon)), width,
                        handler);
    return bar->addWidget(field);
  };
  add(form.SpeedButton1, "SpeedButton1", tr("新建"), tr("新建一个文本朗读材料"), "new", &TForm1::SpeedButton1Click);
  add(form.SpeedButton2, "SpeedButton2", tr("打开"), tr("打开一个现有的文本文件"), "open", &TForm1::SpeedButton2Click);
  separator(bar, "ToolButton1");
  add(form.SpeedButton3, "SpeedButton3", tr("保存"), tr("将当前文档保存为文本"), "save", &TForm1::SpeedButton3Click);
  separator(bar, "ToolButton2");
  add(form.SpeedButton4, "SpeedButton4", tr("朗读1"), tr("从文章开头朗读，\n或朗读选中的文本"), "read",
      &TForm1::SpeedButton4Click);
  // Hidden through the action that addWidget returned: a toolbar shows and hides its widgets by
  // their actions, so hiding the button itself would not last.
  add(form.SpeedButton10, "SpeedButton10", tr("朗读2"), tr("从当前光标处开始朗读"), "read-caret", &TForm1::N9Click, 47)
      ->setVisible(false);
  separator(bar, "ToolButton3");
  add(form.SpeedButton5, "SpeedButton5", tr("暂停"), tr("暂停文本朗读"), "pause", &TForm1::SpeedButton5Click);
  add(form.SpeedButton6, "SpeedButton6", tr("继续"), tr("继续暂停的朗读"), "resume", &TForm1::SpeedButton6Click);
  add(form.SpeedButton7, "SpeedButton7", tr("停止"), tr("停止朗读"), "stop", &TForm1::SpeedButton7Click);
  separator(bar, "ToolButton4");
  add(form.SpeedButton8, "SpeedButton8", tr("WAV"), tr("将文本语音输出到一个音频文件"), "wav", &TForm1::SpeedButton8Click);
  add(form.SpeedButton9, "SpeedButton9", tr("关于"), tr("关于作者"), "about", &TForm1::SpeedButton9Click);
}

void Form1Layout::buildToolBar2(TForm1& form) {
  QToolBar* bar = form.ToolBar2 = new QToolBar(&form);
  bar->setObjectName(QStringLiteral("ToolBar2"));
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setMinimumHeight(25);
  form.addToolBar(Qt::TopToolBarArea, bar);

  form.ComboBox1 = chooser(bar, "ComboBox1", 169, tr("选择语音库"));
  form.ComboBox1->setEditText(QStringLiteral("ComboBox1"));
  separator(bar, "ToolButton5");
  labelButton(bar, "ToolButton6", tr("语速"));
  form.TrackBar1 = trackBar(bar, "TrackBar1", 101, 20, 1);
  labelButton(bar, "ToolButton7", tr("音量"));
  form.TrackBar2 = trackBar(bar, "TrackBar2", 100, 100, 2);
  labelButton(bar, "ToolButton8", tr("音频"));
  form.ComboBox2 = chooser(bar, "ComboBox2", 132, tr("选择输出文件音质"));
  for (const AudioQuality& quality : kAudioQualities) form.ComboBox2->addItem(QString::fromLatin1(quality.text));
  // Wide enough for its longest item in this font, beside the arrow.
  const QFontMetrics metrics(form.ComboBox2->font());
  // Entry 3 is taken as the longest, so a change to the table must keep this index right. A text
  // 110 pixels wide gives 142; one of 90 stays at the minimum of 132.
  const int longest = metrics.horizontalAdvance(QString::fromLatin1(kAudioQualities[3].text));
  form.ComboBox2->setFixedWidth(std::max(132, longest + 32));
  // Adding the first item selected it. The selection is cleared before the edit text is set,
  // because a change of index also replaces the edit text.
  form.ComboBox2->setCurrentIndex(-1);
  form.ComboBox2->setEditText(QStringLiteral("ComboBox2"));
}

void Form1Layout::buildCentralAndStatus(TForm1& form) {
  QPlainTextEdit* memo = form.Memo1 = new MemoEdit(&form);
  memo->setObjectName(QStringLiteral("Memo1"));
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setFont(Fonts::memo());
  new MemoWrapGuard(memo);
  new LongParagraphCache(memo);
  memo->setPlainText(QStringLiteral("中国人"));
  form.setCentralWidget(memo);

  // The 目录 panel, closed until asked for; the 查看 menu's item is its own.
  form.chapterPanel_ = new ChapterPanel(*memo, &form);
  form.addDockWidget(Qt::LeftDockWidgetArea, form.chapterPanel_);
  form.chapterPanel_->hide();

  PanelStatusBar* status = form.StatusBar1 = new PanelStatusBar(&form);
  status->setObjectName(QStringLiteral("StatusBar1"));
  status->setMinimumHeight(19);
  status->addPanel(150, Qt::AlignHCenter, false)->setText(tr("Zemrowa工作室出品"));
  status->addPanel(50, Qt::AlignLeft, true);
  form.setStatusBar(status);
}

void Form1Layout::buildMenu(TForm1& form) { form.mainMenu_ = std::make_unique<MainMenu>(form); }

void Form1Layout::restoreGeometry(TForm1& form, const QByteArray& geometry) {
  // Nothing saved: the size and place that build gave the window stay.
  if (geometry.isEmpty()) return;
  if (!form.restoreGeometry(geometry)) {
    placeOnScreen(form);
    return;
  }
  // Saved data that restores into a window too small for its toolbars hides
  // controls behind the toolbar's extension arrow; one whose title bar is on
  // no screen cannot be moved back. Either is taken for damaged.
  if (form.isMaximized() || form.isFullScreen()) return;
  // The toolbars lie in two rows, so the wider one sets the least width, while their heights add
  // up below. With hints of 22 for the menu bar, 58 and 25 for the toolbars and 19 for the status
  // bar, fixedHeight is 124, and a window lower than 184 is too small.
  const int toolBarsWidth = std::max(form.ToolBar1->sizeHint().width(), form.ToolBar2->sizeHint().width());
  const int fixedHeight = form.menuBar()->sizeHint().height() + form.ToolBar1->sizeHint().height() +
                          form.ToolBar2->sizeHint().height() + form.statusBar()->sizeHint().height();
  const bool tooSmall = form.width() < toolBarsWidth || form.height() < fixedHeight + kMinimumTextHeight;
  bool titleOnScreen = false;
  // The top 20 pixels of the frame stand for the title bar. Any overlap with one screen's
  // available area is enough. A frame whose top is at -30 has its strip from -30 to -11, which
  // misses a screen that starts at 0.
  const QRect titleBar(form.frameGeometry().topLeft(), QSize(form.frameGeometry().width(), 20));
  for (const QScreen* screen : QGuiApplication::screens())
    titleOnScreen = titleOnScreen || screen->availableGeometry().intersects(titleBar);
  if (tooSmall || !titleOnScreen) placeOnScreen(form);
}

void Form1Layout::placeOnScreen(TForm1& form) {
  // 657 x 471 is the client area below the menu bar, in device-independent
  // pixels: Qt scales it on high-density screens.
  const QSize client(657, 471);
  // The window's size includes the menu bar, so its height is added: a hint of 22 gives 657 x 493.
  form.resize(client.width(), client.height() + form.menuBar()->sizeHint().height());
  if (const QScreen* screen = form.screen()) {
    QRect frame(QPoint(), form.size());
    // The available area leaves out taskbars and docks. An area of 1920 x 1040 at the origin puts
    // a window of 657 x 493 at 631, 273.
    frame.moveCenter(screen->availableGeometry().center());
    form.move(frame.topLeft());
  }
}

}  // namespace Vexlora
