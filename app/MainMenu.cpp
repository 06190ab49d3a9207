/*
 * Builds the menu bar in the constructor, one build method for each top menu, using small helpers
 * that translate the caption, set the object name and return the pointer. The pointers are kept in
 * the structs that the accessors hand out, and many of them in fields of the form too. An action
 * passed through command() runs a handler of the form; one made by item() alone does nothing until
 * another object connects to it, as ListeningCommands and LiveControls do. followReading is a
 * separate step that ties the stop item to the reading status.
 */
#include "MainMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "ChapterPanel.h"
#include "ReadingStatus.h"
#include "Unit1.h"

namespace Vexlora {
namespace {

using Handler = void (TForm1::*)();

// MainMenu is no QObject and has no tr(), so the translation context is given by name; it must
// stay the same for translations to be found.
QString text(const char* source) { return QCoreApplication::translate("MainMenu", source); }

// The order of the calls is the order of the menus on the bar.
QMenu* topMenu(TForm1& form, const char* name, const char* caption) {
  QMenu* menu = form.menuBar()->addMenu(text(caption));
  menu->setObjectName(QString::fromLatin1(name));
  return menu;
}

// A submenu takes two object names, one for the menu and one for the action that shows it in the
// parent menu, so either can be looked up.
QMenu* subMenu(QMenu& parent, const char* menuName, const char* itemName, const char* caption) {
  QMenu* menu = parent.addMenu(text(caption));
  menu->setObjectName(QString::fromLatin1(menuName));
  menu->menuAction()->setObjectName(QString::fromLatin1(itemName));
  return menu;
}

// Without a key the action gets no shortcut here. The key is written in Qt's portable form, such
// as "Ctrl+N".
QAction* item(QMenu& menu, const char* name, const char* caption, const char* key = nullptr) {
  QAction* action = menu.addAction(text(caption));
  action->setObjectName(QString::fromLatin1(name));
  if (key) action->setShortcut(QKeySequence(QString::fromLatin1(key)));
  return action;
}

// Separators are named like items, so they too can be found by object name.
QAction* separator(QMenu& menu, const char* name) {
  QAction* action = menu.addSeparator();
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

// A command of the window itself. It runs through the error box: an
// exception ends the command and is shown; it never reaches Qt's event loop.
QAction* command(TForm1& form, QAction* action, Handler handler) {
  // The form is the context object, so the connection ends with it. The handler is a member
  // pointer captured by value, which lets one lambda serve all of these commands.
  QObject::connect(action, &QAction::triggered, &form,
                   [&form, handler] { form.errorBox().run([&form, handler] { (form.*handler)(); }); });
  // Handed back so that a call can wrap item() and the result can be stored in the same statement.
  return action;
}

}  // namespace

// Each build method appends to the menu bar, so reordering these calls reorders the menus.
MainMenu::MainMenu(TForm1& form) {
  buildFile(form);
  buildRead(form);
  buildAbout(form);
  buildVoices(form);
  // After the menus the window always had.
  buildView(form);
}

void MainMenu::buildFile(TForm1& form) {
  // The chained assignment puts the same pointer into the struct and into the form's field, then
  // dereferences it for the items that follow. The N2 to N7 lines below work the same way.
  QMenu& menu = *(file_.menu = form.N1 = topMenu(form, "N1", "文件(&F)"));
  file_.newText = form.N2 = command(form, item(menu, "N2", "新建", "Ctrl+N"), &TForm1::SpeedButton1Click);
  file_.open = form.N3 = command(form, item(menu, "N3", "打开", "Ctrl+O"), &TForm1::SpeedButton2Click);
  file_.save = form.N4 = command(form, item(menu, "N4", "保存", "Ctrl+S"), &TForm1::SpeedButton3Click);
  // Stays empty here; only the submenu and its place in the order are settled.
  file_.recent = subMenu(menu, "RecentFilesMenu", "RecentFilesItem", "最近打开");
  form.N5 = separator(menu, "N5");
  file_.update = form.N13 = command(form, item(menu, "N13", "升级"), &TForm1::N13Click);
  form.N14 = separator(menu, "N14");
  file_.exit = form.N7 = command(form, item(menu, "N7", "退出", "Ctrl+Q"), &TForm1::N7Click);
}

void MainMenu::buildRead(TForm1& form) {
  Read& r = read_;
  QMenu& menu = *(r.menu = form.N6 = topMenu(form, "N6", "朗读(&R)"));
  r.fromStart = form.N8 = command(form, item(menu, "N8", "从开头朗读", "F5"), &TForm1::SpeedButton4Click);
  // 从光标处朗读 queues after the reading under way; 从这里朗读 stops it and
  // reads from the caret at once.
  r.fromCaret = form.N9 = command(form, item(menu, "N9", "从光标处朗读", "F6"), &TForm1::N9Click);
  // Made without command(): ListeningCommands connects it, because it needs the caret position
  // from the text area.
  r.fromHere = item(menu, "ReadFromHereItem", "从这里朗读", "Ctrl+Return");
  form.N10 = separator(menu, "N10");
  r.toWave = form.MP31 = command(form, item(menu, "MP31", "文本转WAV"), &TForm1::SpeedButton8Click);
  // No handler is attached here, unlike the item above it; the action is only placed and
  // described.
  r.chapterExport = item(menu, "ChapterExportItem", "按章节导出…");
  r.chapterExport->setStatusTip(text("每章导出为一个声音文件，并写一个播放列表"));
  r.subtitles = subMenu(menu, "SubtitlesMenu", "SubtitlesItem", "导出字幕");
  r.subtitles->menuAction()->setStatusTip(text("导出声音文件时，在旁边写一个按朗读时间对齐的同名字幕文件"));
  r.dictionary = item(menu, "DictionaryItem", "读音词典…");
  r.dictionary->setStatusTip(text("编辑自己的读音词典：每行“词<Tab>拼音”，例如“重庆<Tab>chong2 qing4”"));

  // The toolbar's commands that had no menu item, and what follows a
  // reading's state (the status, the remembered place) follows the voice's
  // state, not the item.
  separator(menu, "N6Separator2");
  r.pause = command(form, item(menu, "PauseItem", "暂停", "F7"), &TForm1::SpeedButton5Click);
  r.resume = command(form, item(menu, "ResumeItem", "继续", "F8"), &TForm1::SpeedButton6Click);
  r.stop = command(form, item(menu, "StopItem", "停止", "Esc"), &TForm1::SpeedButton7Click);
  // A disabled action's shortcut does not fire either, so Esc stays free for other uses until a
  // reading runs.
  r.stop->setEnabled(false);  // until followReading says a reading runs
  separator(menu, "N6Separator3");
  r.readClipboard =
      command(form, item(menu, "ReadClipboardItem", "朗读剪贴板", "Ctrl+Shift+V"), &TForm1::ReadClipboardClick);

  separator(menu, "N6Separator4");
  // These four are connected by LiveControls, which moves the rate slider by 1 and the volume
  // slider by 10 for each trigger.
  r.faster = item(menu, "FasterItem", "加快语速", "Ctrl+]");
  r.slower = item(menu, "SlowerItem", "减慢语速", "Ctrl+[");
  r.louder = item(menu, "LouderItem", "增大音量", "Ctrl+Alt+Up");
  r.softer = item(menu, "SofterItem", "减小音量", "Ctrl+Alt+Down");
  r.sleepTimer = subMenu(menu, "SleepTimerMenu", "SleepTimerItem", "定时停止");
}

void MainMenu::buildAbout(TForm1& form) {
  // There is no struct for this menu, so its pointers are kept in the form's fields alone.
  QMenu& menu = *(form.A1 = topMenu(form, "A1", "关于(&A)"));
  form.AboutH1 = command(form, item(menu, "AboutH1", "About(&H)"), &TForm1::SpeedButton9Click);
}

// The first three items run handlers of the form; the last two are left for whoever takes them
// from voices().
void MainMenu::buildVoices(TForm1& form) {
  QMenu& menu = *(voices_.menu = form.N11 = topMenu(form, "N11", "语音包"));
  voices_.engines = form.N12 =
      command(form, item(menu, "N12", "微软TTS语音引擎 (TTS Engines) 5.1版，包括 Sam / Mary / Mike 三种美国英语语音包下载"),
              &TForm1::N12Click);
  voices_.chineseVoice = form.MicrosftTTS1 =
      command(form, item(menu, "MicrosftTTS1", "Microsft TTS 男声简体中文朗读语音库"), &TForm1::MicrosftTTS1Click);
  voices_.betterVoices = form.NeoSpeechTTS1 =
      command(form, item(menu, "NeoSpeechTTS1", "更优秀的语音包 NeoSpeech TTS语音包"), &TForm1::NeoSpeechTTS1Click);
  separator(menu, "N11Separator1");
  voices_.install = item(menu, "InstallVoiceItem", "安装语音包…");
  voices_.install->setStatusTip(text("安装下载的自然语音模型（.tar.bz2 压缩包或解压后的文件夹）"));
  voices_.catalogue = item(menu, "VoiceCatalogueItem", "下载自然语音…");
  voices_.catalogue->setStatusTip(text("从语音目录下载、试听和删除自然语音"));
}

void MainMenu::buildView(TForm1& form) {
  View& v = view_;
  QMenu& menu = *(v.menu = form.ViewMenu = topMenu(form, "ViewMenu", "查看(&V)"));
  // The panel's own item: it stays checked exactly while the panel shows,
  // however the panel was closed.
  v.chapterPanel = form.chapterPanel()->toggleViewAction();
  // The action comes from the panel and not from item(), so its name, text and key are set by hand
  // before it joins the menu.
  v.chapterPanel->setObjectName(QStringLiteral("ChapterPanelItem"));
  v.chapterPanel->setText(text("目录"));
  v.chapterPanel->setShortcut(QKeySequence(QStringLiteral("F9")));
  menu.addAction(v.chapterPanel);
  // MediaKeys finds this item and the next by object name and does nothing when the lookup fails.
  // A renamed item would leave the media keys for chapters silently dead, so change both places
  // together.
  v.previousChapter = item(menu, "PreviousChapterItem", "上一章", "Ctrl+PgUp");
  v.nextChapter = item(menu, "NextChapterItem", "下一章", "Ctrl+PgDown");
  separator(menu, "ViewSeparator1");
  v.find = item(menu, "FindItem", "查找…", "Ctrl+F");
  v.findNext = item(menu, "FindNextItem", "查找下一个", "F3");
  v.findPrevious = item(menu, "FindPreviousItem", "查找上一个", "Shift+F3");
  separator(menu, "ViewSeparator2");
  // Made without a key because item() takes one at most and this action has two; setShortcuts then
  // sets the whole list.
  v.largerFont = item(menu, "LargerFontItem", "放大字体");
  // Ctrl+= as well: on most keyboards + is Shift+=.
  v.largerFont->setShortcuts({QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+="))});
  v.smallerFont = item(menu, "SmallerFontItem", "缩小字体", "Ctrl+-");
  v.usualFont = item(menu, "UsualFontItem", "默认字号", "Ctrl+0");
  v.theme = subMenu(menu, "ThemeMenu", "ThemeItem", "主题");
  separator(menu, "ViewSeparator3");
  v.bookmarks = subMenu(menu, "BookmarksMenu", "BookmarksItem", "书签");
}

void MainMenu::followReading(const ReadingStatus& status) {
  // The signal reports only later changes, so the present state is copied first; otherwise a
  // reading already under way would leave the item disabled.
  read_.stop->setEnabled(status.isActive());
  QObject::connect(&status, &ReadingStatus::activeChanged, read_.stop, &QAction::setEnabled);
}

}  // namespace Vexlora
