// The main window: the text area, two toolbars, the main menu, the status
// bar, the file dialogs and the voice. Every command is a handler method;
// a handler reads what it needs from the controls when it runs and calls the
// speech service or the document API. Handlers throw on failure; the wiring
// (Form1Layout) runs them through the error box.
#pragma once

#include <QMainWindow>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "DecodedText.h"
#include "ErrorBox.h"
#include "FileDialog.h"
#include "SoundFileExport.h"
#include "book/ImportedBook.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QSlider;
class QToolBar;
class QToolButton;
class TSpFileStream;
class TSpVoice;
class WordHighlighter;

namespace Vexlora {
class BookOpening;
class ChapterExportCommand;
class ChapterPanel;
class Form1Layout;
class MainMenu;
class MemoFile;
class MemoZoom;
class PanelStatusBar;
class ReadingSession;
class ReadingState;
class SubtitleOption;
class Theme;
class UserDialogs;
}  // namespace Vexlora

class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  struct Options {
    Options() = default;
    // Options{path}: only the engine given, everything else as by default.
    Options(QString engine) : enginePath(std::move(engine)) {}
    // Where the voice finds vexlora-engine; empty: the service's default.
    QString enginePath;
    // Where the settings, recent files and reading place are kept; empty:
    // nothing is remembered between runs.
    QString settingsFile;
    // Opened at start-up instead of the last file.
    QString fileToOpen;
  };

  explicit TForm1(Vexlora::UserDialogs& dialogs, const Options& options = {}, QWidget* parent = nullptr);
  ~TForm1() override;

  // Controls, named as the commands refer to them.
  QToolBar* ToolBar1 = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QToolButton* SpeedButton3 = nullptr;
  QToolButton* SpeedButton4 = nullptr;
  QToolButton* SpeedButton10 = nullptr;
  QToolButton* SpeedButton5 = nullptr;
  QToolButton* SpeedButton6 = nullptr;
  QToolButton* SpeedButton7 = nullptr;
  QToolButton* SpeedButton8 = nullptr;
  QToolButton* SpeedButton9 = nullptr;
  QToolBar* ToolBar2 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QSlider* TrackBar1 = nullptr;
  QSlider* TrackBar2 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  Vexlora::PanelStatusBar* StatusBar1 = nullptr;
  QLineEdit* Edit_SoftVer = nullptr;

  // The main menu (declared in MainMenu).
  QMenu* N1 = nullptr;
  QAction* N2 = nullptr;
  QAction* N3 = nullptr;
  QAction* N4 = nullptr;
  QAction* N5 = nullptr;
  QAction* N13 = nullptr;
  QAction* N14 = nullptr;
  QAction* N7 = nullptr;
  QMenu* N6 = nullptr;
  QAction* N8 = nullptr;
  QAction* N9 = nullptr;
  QAction* N10 = nullptr;
  QAction* MP31 = nullptr;
  QMenu* A1 = nullptr;
  QAction* AboutH1 = nullptr;
  QMenu* N11 = nullptr;
  QMenu* ViewMenu = nullptr;  // 查看
  QAction* N12 = nullptr;
  QAction* MicrosftTTS1 = nullptr;
  QAction* NeoSpeechTTS1 = nullptr;

  Vexlora::FileDialog OpenDialog1{Vexlora::FileDialog::Kind::Open};
  Vexlora::FileDialog SaveDialog1{Vexlora::FileDialog::Kind::Save};
  Vexlora::FileDialog SaveDialog2{Vexlora::FileDialog::Kind::Save};

  // Freed by FormClose; null afterwards.
  std::unique_ptr<TSpVoice> SpVoice1;
  TSpFileStream* SpFileStream1 = nullptr;

  std::array<std::int32_t, 10> FormatTypes{};
  // What Open found and Save writes: the document encoding, the kind of line
  // break, and the bytes of a UTF-8 file that were not UTF-8.
  Vexlora::TextFileFormat DocumentFormat;

  // Commands.
  void FormCreate();
  void FormClose();
  void SpeedButton1Click();  // New
  void SpeedButton2Click();  // Open
  void SpeedButton3Click();  // Save
  void SpeedButton4Click();  // Read from the start, or the selection
  void N9Click();            // Read from the caret, or the selection
  void SpeedButton5Click();  // Pause
  void SpeedButton6Click();  // Resume
  void SpeedButton7Click();  // Stop
  void SpeedButton8Click();  // WAV export
  void SpeedButton9Click();  // About
  void N7Click();            // Exit
  void N12Click();           // Voices download
  void MicrosftTTS1Click();  // Voices download
  void NeoSpeechTTS1Click();  // Voices search
  void N13Click();            // Update page
  void ReadClipboardClick();  // Read the clipboard's text

  // Stops what is being read and reads the text from document position
  // `position` to `end` (-1: the end of the text) at once (从这里朗读, a
  // double-click, a chapter, a control changed while reading).
  void readFrom(int position, int end = -1);
  // A jump to a place (a chapter): while reading, the reading goes on from
  // there; otherwise the caret moves there.
  void goTo(int position);
  // Where the listener is: the word last heard while reading, else the caret.
  int listeningPosition() const;
  // The 目录 panel; a book's importer hands it the book's own chapters.
  Vexlora::ChapterPanel* chapterPanel() const { return chapterPanel_; }
  // Every menu's items, declared in one place.
  const Vexlora::MainMenu& mainMenu() const { return *mainMenu_; }
  // The text area's font size, remembered by the session.
  Vexlora::MemoZoom* memoZoom() const { return memoZoom_; }

  // Opens a text file into the text area as Open does once its dialog has
  // given the name. Throws as Open does. A book (BookImporter::isBook) is
  // imported on a worker instead: this returns at once, bookOpening() tells
  // when it is done, and a failure is shown in the error box.
  void openFile(const QString& fileName);
  // Shows an imported book: its text, its own chapters in 目录, and a .txt
  // name proposed for 保存 (a book is never written back). `shown` is called
  // once all of it is in the text area: at once for a short book; a long one
  // goes in a piece per event-loop turn, so the window keeps answering.
  void showBook(const QString& fileName, const Vexlora::ImportedBook& book, std::function<void()> shown = {});
  Vexlora::BookOpening* bookOpening() const { return bookOpening_; }
  // The open book's own chapters as they are now (positions follow edits);
  // empty when the text is not a book.
  Vexlora::BookChapters bookChapters() const;
  WordHighlighter* highlighter() const { return highlighter_; }
  Vexlora::ReadingSession* session() const { return session_; }
  // Whether the voice is reading, whatever started or ended it.
  Vexlora::ReadingState* readingState() const { return readingState_; }
  // The look, light or dark (查看 › 主题).
  Vexlora::Theme* theme() const { return theme_; }
  // The subtitles written with every export (朗读 › 导出字幕).
  Vexlora::SubtitleOption* subtitleOption() const { return subtitles_; }
  // 按章节导出…, whose folder and type the session remembers.
  Vexlora::ChapterExportCommand* chapterExport() const { return chapterExport_; }
  // Exports into the window's file stream with the voice, rate and volume
  // the controls show; the stream format the quality chooser shows.
  Vexlora::SoundFileExport soundFileExport();
  int selectedFormatCode() const;

  // Asks "是否保存对当前文本的修改？" when the text changed since it was
  // opened, saved or created; 保存 runs Save. True when the text may now be
  // replaced or dropped: it was unchanged, saved, or the person chose not
  // to save. Every command that replaces the text calls it first.
  bool mayReplaceText();

  const Vexlora::ErrorBox& errorBox() const { return errorBox_; }
  Vexlora::UserDialogs& dialogs() const { return dialogs_; }

  // The text area as the document holds it: CR LF between lines.
  QString memoText() const;
  QString memoSelectedText() const;

 signals:
  // The text area now holds this file's text (empty: New emptied it).
  void textFileOpened(const QString& fileName);
  // The text area's text was saved as this file.
  void textFileSaved(const QString& fileName);
  // A read command handed `text` to the voice as request `stream`.
  void readingQueued(int stream, const QString& text);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  friend class Vexlora::Form1Layout;  // builds the controls, the menu and the 目录 panel

  TSpVoice& voice() const;
  void warnIfPaused();
  void applyRate();
  void applyVolume();
  void applyVoice();
  void fillVoiceChooser();
  // The controls of a start-up without speech: the engine could not be
  // started for the first voice list.
  void showStartWithoutSpeech();
  // Save with its dialog; false when the person cancelled.
  bool saveText();
  // The selection as a proposed file name, or the dialog's last name.
  void proposeSelection(Vexlora::FileDialog& dialog) const;
  void exportToWave(const QString& fileName);

  // Start of the text area's selection, or its caret when nothing is selected.
  int memoCursorStart() const;
  void speakAloud(const QString& text, int documentStart);

  Vexlora::UserDialogs& dialogs_;
  Vexlora::ErrorBox errorBox_;
  WordHighlighter* highlighter_ = nullptr;  // marks the word being heard
  Vexlora::ReadingSession* session_ = nullptr;  // remembers settings and place
  Vexlora::ReadingState* readingState_ = nullptr;
  Vexlora::ChapterPanel* chapterPanel_ = nullptr;
  Vexlora::MemoZoom* memoZoom_ = nullptr;
  Vexlora::BookOpening* bookOpening_ = nullptr;
  bool bookOpen_ = false;  // the text area holds an imported book
  bool startSettled_ = false;  // the engine of the start-up named its voices or failed to start
  Vexlora::SubtitleOption* subtitles_ = nullptr;
  Vexlora::ChapterExportCommand* chapterExport_ = nullptr;
  Vexlora::Theme* theme_ = nullptr;
  std::unique_ptr<Vexlora::MemoFile> memoFile_;
  std::unique_ptr<Vexlora::MainMenu> mainMenu_;
};
