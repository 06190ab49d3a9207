#include "Unit1.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <stdexcept>

#include "AudioQualities.h"
#include "Bookmarks.h"
#include "BookOpening.h"
#include "ChapterPanel.h"
#include "ChapterExportCommand.h"
#include "ExportProgressDialog.h"
#include "FindBar.h"
#include "MediaKeys.h"
#include "MemoZoom.h"
#include "FileDrop.h"
#include "FileNameProposal.h"
#include "Form1Layout.h"
#include "KeyboardCommands.h"
#include "ListeningCommands.h"
#include "LiveControls.h"
#include "MainMenu.h"
#include "MemoFile.h"
#include "MemoText.h"
#include "PanelStatusBar.h"
#include "PronunciationDictionaryItem.h"
#include "ExportTags.h"
#include "ReadingSession.h"
#include "ReadingState.h"
#include "ReadingStatus.h"
#include "SleepTimer.h"
#include "SpeechLib_TLB.h"
#include "SubtitleOption.h"
#include "TextFile.h"
#include "Theme.h"
#include "TextFileCodec.h"
#include "UserDialogs.h"
#include "VoiceChooser.h"
#include "VoiceCatalogueCommand.h"
#include "VoiceInstallCommand.h"
#include "WordHighlighter.h"
#include "book/BookImporter.h"

using namespace Vexlora;

namespace {

// https throughout: the download link delivers an installer, and nothing
// that delivers software should be open to tampering on the way.
const QString kUpdatePage = QStringLiteral("https://www.zemrowa.com/");
const QString kVoicesDownload =
    QStringLiteral("https://download.microsoft.com/download/speech/Microsoft_TTS_51_eng.msi");
// Already percent-encoded: "NeoSpeech TTS语音包" as UTF-8.
const QString kVoicesSearch = QStringLiteral(
    "https://www.baidu.com/s?ie=utf-8&f=3&rsv_bp=1&tn=baidu&wd=NeoSpeech%20TTS%E8%AF%AD%E9%9F%B3%E5%8C%85");

QString textFilter() { return TForm1::tr("文本文件(*.txt)|*.txt"); }
// Open offers books after its own filter, which stays the default.
QString openFilter() { return textFilter() + TForm1::tr("|电子书|") + BookImporter::patterns().join(u';'); }

// Longer books go into the text area in pieces (MemoPieces): about what the
// text area takes in 50 ms on this kind of machine.
constexpr qsizetype kBookShownAtOnce = 512 * 1024;

void openAddress(const QString& address) {
  // The browser's outcome is its own matter: nothing is reported.
  QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

}  // namespace

TForm1::TForm1(UserDialogs& dialogs, const Options& options, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs), errorBox_(dialogs, this) {
  Form1Layout::build(*this);
  DocumentFormat.encoding = TextFileCodec::systemAnsiEncoding();
  memoFile_ = std::make_unique<MemoFile>(Memo1);

  SpVoice1 = std::make_unique<TSpVoice>();
  SpVoice1->setObjectName(QStringLiteral("SpVoice1"));
  if (!options.enginePath.isEmpty()) SpVoice1->setEnginePath(options.enginePath);
  // Delivered from the event loop: the box never opens inside the speech
  // service's own handlers.
  connect(SpVoice1.get(), &TSpVoice::errorOccurred, this, [this](TSpVoice::ErrorReason reason, const QString& message) {
    if (reason == TSpVoice::ErrorReason::EngineStart && !startSettled_) {
      startSettled_ = true;
      showStartWithoutSpeech();
    }
    errorBox_.show(message);
  });
  // The engine names its voices a moment after the window shows: the chooser
  // fills then, with the voice remembered from the last run. A command that
  // reloads the voices keeps the chooser filled and renews it itself.
  connect(SpVoice1.get(), &TSpVoice::voicesChanged, this, [this] {
    startSettled_ = true;
    if (ComboBox1->count() > 0) return;
    errorBox_.run([this] {
      fillVoiceChooser();
      VoiceChooser::fitListToItems(ComboBox1);
      if (session_) session_->applyRememberedVoice();
    });
  });
  highlighter_ = new WordHighlighter(Memo1, SpVoice1.get(), this);
  readingState_ = new ReadingState(*SpVoice1, this);
  // However a reading ends, its last word is not left marked.
  connect(readingState_, &ReadingState::cameToRest, highlighter_, &WordHighlighter::clear);
  SpFileStream1 = new TSpFileStream(this);
  SpFileStream1->setObjectName(QStringLiteral("SpFileStream1"));

  errorBox_.run([this] { FormCreate(); });

  // Daily use: the status, keys, drops, the voice list's width, and the
  // settings and place remembered from the last run. The helpers are handed
  // the menu items (MainMenu) and controls they use; none adds a menu entry.
  const MainMenu& menu = *mainMenu_;
  auto* readingStatus = new ReadingStatus(*this, *SpVoice1, *readingState_);
  mainMenu_->followReading(*readingStatus);
  new KeyboardCommands(*Memo1, {menuBar(), ToolBar1, ComboBox1, ComboBox2}, this);
  new PronunciationDictionaryItem(*menu.read().dictionary, errorBox_, this);
  new VoiceInstallCommand(*this, *menu.voices().install, SpVoice1.get(), *ComboBox1);
  new VoiceCatalogueCommand(*this, *menu.voices().catalogue, SpVoice1.get(), *ComboBox1);
  chapterExport_ = new ChapterExportCommand(*this, *menu.read().chapterExport);
  subtitles_ = new SubtitleOption(*menu.read().subtitles, dialogs_, *this);
  new FileDrop(*this, *Memo1);
  bookOpening_ = new BookOpening(*this);
  connect(highlighter_, &WordHighlighter::wordShown, chapterPanel_,
          [this](int, const QTextCursor& word) { chapterPanel_->showPosition(word.selectionStart()); });
  auto* findBar = new FindBar(*Memo1, this);
  addToolBar(Qt::BottomToolBarArea, findBar);
  memoZoom_ = new MemoZoom(*Memo1);
  new ListeningCommands(*this, menu.read(), menu.view(), *Memo1, {chapterPanel_, findBar, memoZoom_});
  new LiveControls(*this, {TrackBar1, TrackBar2, ComboBox1}, menu.read(), *highlighter_, *readingState_, *Memo1);
  new SleepTimer(*this, {SpVoice1.get(), highlighter_, readingState_, chapterPanel_, Memo1->document(), statusBar()},
                 *menu.read().sleepTimer);
  theme_ = new Theme(*menu.view().theme, this);
  VoiceChooser::fitListToItems(ComboBox1);
  session_ = new ReadingSession(*this, SpVoice1.get(),
                                {ComboBox1, TrackBar1, TrackBar2, ComboBox2, Memo1, menu.file().recent}, *readingState_,
                                options.settingsFile);
  new Bookmarks(*this, *session_, *Memo1, *menu.view().bookmarks);
  errorBox_.run([this, &options] { session_->restore(options.fileToOpen); });
  // The desktop's media keys reach the window through the session bus, whose
  // calls wait for its answers: registered once the window shows.
  QTimer::singleShot(0, this, [this] { new MediaKeys(*this, *TrackBar2, *Memo1); });
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
  setWindowTitle(windowTitle() + Edit_SoftVer->text());
  // Set at once, so the window never waits for the engine; an engine that
  // cannot be started takes them back (showStartWithoutSpeech).
  TrackBar1->setValue(10);
  TrackBar2->setValue(90);
  ComboBox2->setCurrentIndex(0);
  for (std::size_t i = 0; i < kAudioQualities.size(); ++i) FormatTypes[i] = kAudioQualities[i].formatCode;
  SpVoice1->setEventInterests(SVEAllEvents);
  // Asking for the voices starts the engine: once the window shows, so that
  // its start does not compete with the window's for the processor.
  QTimer::singleShot(0, this, [this] { errorBox_.run([this] { fillVoiceChooser(); }); });
}

void TForm1::showStartWithoutSpeech() {
  // As if the start-up had stopped where the engine was first needed: the
  // controls keep the layout's values and placeholders. An engine that
  // starts later fills the voice chooser all the same.
  TrackBar1->setValue(1);
  TrackBar2->setValue(2);
  ComboBox1->setCurrentIndex(-1);
  ComboBox1->setEditText(QStringLiteral("ComboBox1"));
  ComboBox2->setCurrentIndex(-1);
  ComboBox2->setEditText(QStringLiteral("ComboBox2"));
  FormatTypes.fill(0);
}

void TForm1::fillVoiceChooser() {
  // Empty until the engine has named them (voicesChanged fills it then).
  const ISpeechObjectTokens voices = SpVoice1->GetVoices(QString(), QString());
  if (voices.Count() == 0) return;
  for (int i = 0; i < voices.Count(); ++i) ComboBox1->addItem(voices.Item(i).GetDescription(0));
  ComboBox1->setCurrentIndex(0);
  VoiceChooser::showCatalogueEntry(ComboBox1, voices);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // A failed Save keeps the window open, like 取消.
  bool mayClose = false;
  errorBox_.run([&] { mayClose = !SpVoice1 || mayReplaceText(); });
  if (!mayClose) {
    event->ignore();
    return;
  }
  errorBox_.run([this] { session_->remember(); });
  errorBox_.run([this] { FormClose(); });
  event->accept();
}

void TForm1::FormClose() {
  // Releasing the voice ends any speech and its engine.
  highlighter_->clear();
  SpVoice1.reset();
}

// --- The text area as a document -------------------------------------------

// toRawText keeps the text exactly as typed (toPlainText would turn
// non-breaking spaces into plain ones, and a Save would change the file).
QString TForm1::memoText() const { return MemoText::toDocument(Memo1->document()->toRawText()); }

QString TForm1::memoSelectedText() const { return MemoText::toDocument(Memo1->textCursor().selectedText()); }

// --- Reading aloud ------------------------------------------------------------

TSpVoice& TForm1::voice() const {
  if (!SpVoice1) throw std::runtime_error(tr("语音已释放").toStdString());
  return *SpVoice1;
}

void TForm1::warnIfPaused() {
  if (voice().state() == TSpVoice::State::Paused) dialogs_.message(this, tr("系统正处于暂停状态，请先点继续"));
}

void TForm1::applyRate() { voice().setRate(TrackBar1->value() - 10); }

void TForm1::applyVolume() { voice().setVolume(TrackBar2->value()); }

void TForm1::applyVoice() {
  // No voices could be listed at start-up (the engine was missing): list
  // them now; the chooser fills when the engine has named them.
  if (ComboBox1->count() == 0) fillVoiceChooser();
  // Until then the engine's first voice reads.
  const ISpeechObjectTokens voices = voice().GetVoices(QString(), QString());
  if (voices.Count() == 0) return;
  // The chooser's position is the token's index in the enumeration.
  voice().setVoice(voices.Item(VoiceChooser::chosenVoice(ComboBox1, voices.Count())));
}

void TForm1::SpeedButton4Click() {
  Memo1->setFocus();
  warnIfPaused();
  applyRate();
  applyVolume();
  applyVoice();
  QString text = memoSelectedText();
  const bool selected = !text.isEmpty();
  if (!selected) text = memoText();
  speakAloud(text, selected ? memoCursorStart() : 0);
}

void TForm1::N9Click() {
  Memo1->setFocus();
  warnIfPaused();
  QString text = memoSelectedText();
  if (text.isEmpty()) text = memoFile_->textFrom(memoCursorStart());
  applyRate();
  applyVolume();
  applyVoice();
  speakAloud(text, memoCursorStart());
}

void TForm1::readFrom(int position, int end) {
  Memo1->setFocus();
  TSpVoice& speech = voice();
  speech.Speak(QString(), SVSFPurgeBeforeSpeak);
  highlighter_->clear();
  // A jump is a fresh start: a reading held by 暂停 goes on from the new place.
  if (speech.state() == TSpVoice::State::Paused) speech.Resume();
  applyRate();
  applyVolume();
  applyVoice();
  if (end < 0) {
    speakAloud(memoFile_->textFrom(position), position);
    return;
  }
  QTextCursor range(Memo1->document());
  range.setPosition(position);
  range.setPosition(std::max(position, end), QTextCursor::KeepAnchor);
  speakAloud(MemoText::toDocument(range.selectedText()), position);
}

void TForm1::goTo(int position) {
  if (readingState_->isReading()) {
    readFrom(position);
    return;
  }
  QTextCursor caret = Memo1->textCursor();
  caret.setPosition(std::clamp(position, 0, Memo1->document()->characterCount() - 1));
  Memo1->setTextCursor(caret);
  Memo1->centerCursor();
  Memo1->setFocus();
}

int TForm1::listeningPosition() const {
  const int heard = session_->lastHeardPosition();
  return readingState_->isReading() && heard >= 0 ? heard : memoCursorStart();
}

int TForm1::memoCursorStart() const { return Memo1->textCursor().selectionStart(); }

void TForm1::speakAloud(const QString& text, int documentStart) {
  const int stream = voice().Speak(text, SVSFlagsAsync, memoFile_->textBefore(documentStart));
  highlighter_->track(stream, documentStart, text);
  emit readingQueued(stream, text);
}

void TForm1::ReadClipboardClick() {
  Memo1->setFocus();
  warnIfPaused();
  // The text is read as it is; the text area is left alone.
  const QString text = QGuiApplication::clipboard()->text();
  if (text.trimmed().isEmpty()) {
    dialogs_.message(this, tr("剪贴板中没有可以朗读的文本"));
    return;
  }
  applyRate();
  applyVolume();
  applyVoice();
  emit readingQueued(voice().Speak(text, SVSFlagsAsync), text);
}

void TForm1::SpeedButton5Click() {
  voice().Pause();
}

void TForm1::SpeedButton6Click() {
  voice().Resume();
}

void TForm1::SpeedButton7Click() {
  voice().Speak(QString(), SVSFPurgeBeforeSpeak);
  highlighter_->clear();
  Memo1->setFocus();
}

// --- WAV export ---------------------------------------------------------------

int TForm1::selectedFormatCode() const {
  // Without a selection the first quality is meant.
  const int index = ComboBox2->currentIndex();
  return FormatTypes.at(index < 0 ? 0 : std::size_t(index));
}

void TForm1::SpeedButton8Click() {
  SaveDialog2.Filter = SoundFileType::dialogFilter();  // WAV first, the default
  SaveDialog2.DefaultExt = QStringLiteral(".wav");
  StatusBar1->setPanelText(1, tr("提示：自动取文中选中的文本作文件名"));
  proposeSelection(SaveDialog2);
  if (!SaveDialog2.Execute(dialogs_, this)) return;
  exportToWave(SaveDialog2.FileName);
}

Vexlora::SoundFileExport TForm1::soundFileExport() {
  return Vexlora::SoundFileExport(voice(), *SpFileStream1, this, [this] {
    applyVoice();
    applyRate();
    applyVolume();
  });
}

void TForm1::exportToWave(const QString& fileName) {
  // Asked before rendering, as the save dialog asked for the sound file.
  const std::optional<SubtitleFiles::Format> subtitles = subtitles_->confirmFor(fileName);
  if (!subtitles) return;
  const Vexlora::SoundFileExport::Result result = soundFileExport().run(
      memoText(), {fileName, selectedFormatCode(), exportTags(*this, QFileInfo(fileName).completeBaseName()), *subtitles,
                   fileName});
  if (result.outcome != Vexlora::ExportProgressDialog::Outcome::Rendered) return;
  QString done = tr("文本已成功转换为声音文件,并存放在") + fileName;
  if (!result.subtitleFiles.isEmpty()) done += tr("\n字幕文件：") + result.subtitleFiles.join(QStringLiteral("、"));
  dialogs_.message(this, done);
}

// --- Text document ------------------------------------------------------------

void TForm1::SpeedButton1Click() {
  if (!mayReplaceText()) return;
  memoFile_->clear();
  DocumentFormat.undecodable.clear();
  DocumentFormat.undecodableLines.clear();
  bookOpen_ = false;
  chapterPanel_->textReplaced();
  emit textFileOpened(QString());
}

void TForm1::SpeedButton2Click() {
  if (!mayReplaceText()) return;
  OpenDialog1.Filter = openFilter();
  OpenDialog1.DefaultExt = QStringLiteral(".txt");
  if (!OpenDialog1.Execute(dialogs_, this)) return;
  openFile(OpenDialog1.FileName);
}

void TForm1::openFile(const QString& fileName) {
  if (BookImporter::isBook(fileName)) {
    bookOpening_->start(fileName);
    return;
  }
  const DecodedText file = TextFile::read(fileName);
  DocumentFormat = file.format();
  memoFile_->load(file.text);
  bookOpen_ = false;
  chapterPanel_->textReplaced();
  emit textFileOpened(fileName);
}

void TForm1::showBook(const QString& fileName, const ImportedBook& book, std::function<void()> shown) {
  const auto afterText = [this, fileName, chapters = book.chapters, shown = std::move(shown)] {
    DocumentFormat = TextFileFormat();
    DocumentFormat.encoding = TextEncoding::utf8();
    // 保存 proposes the book's name as a text file beside it, never the book itself.
    const QFileInfo file(fileName);
    SaveDialog1.FileName = file.dir().filePath(file.completeBaseName() + QStringLiteral(".txt"));
    bookOpen_ = true;
    chapterPanel_->setChapters(chapters);
    emit textFileOpened(fileName);
    if (shown) shown();
  };
  // A book's paragraphs are "\n"-separated already: as long as it has no
  // other break characters, it is the text area's text as it stands, and the
  // round trip through the document text (two passes over millions of
  // characters) is not needed.
  const bool plainBreaks = std::none_of(book.text.cbegin(), book.text.cend(), [](QChar c) {
    return c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
  });
  if (book.text.size() <= kBookShownAtOnce || !plainBreaks) {
    memoFile_->load(MemoText::toDocument(book.text));
    afterText();
    return;
  }
  memoFile_->loadInPieces(book.text, afterText);
}

BookChapters TForm1::bookChapters() const { return bookOpen_ ? chapterPanel_->chapters() : BookChapters(); }

void TForm1::SpeedButton3Click() { saveText(); }

void TForm1::proposeSelection(FileDialog& dialog) const {
  const QString proposal = FileNameProposal::fromSelection(memoSelectedText());
  if (!proposal.isEmpty()) dialog.FileName = proposal;
}

bool TForm1::saveText() {
  SaveDialog1.Filter = textFilter();
  SaveDialog1.DefaultExt = QStringLiteral(".txt");
  proposeSelection(SaveDialog1);
  if (!SaveDialog1.Execute(dialogs_, this)) return false;
  const QString text = memoFile_->documentText();
  TextFileFormat format = DocumentFormat;
  const TextFileCodec::Unencodable lost = TextFileCodec::unencodable(text, format);
  if (lost.count > 0) {
    const QString question =
        tr("当前编码 %1 无法保存文本中的 %2 个字符：%3%4\n\n"
                       "另存为 UTF-8 可以保留全部文字；仍然保存会把这些字符写成“?”。")
            .arg(QString::fromLatin1(format.encoding.charsetName()))
            .arg(lost.count)
            .arg(lost.examples.join(QStringLiteral("、")), lost.distinct > lost.examples.size() ? tr(" 等") : QString());
    const int answer = dialogs_.question(
        this, question, {tr("另存为 UTF-8"), tr("仍然保存"), tr("取消")});
    if (answer == 2) return false;
    if (answer == 0) {
      format.encoding = TextEncoding::utf8();
      format.undecodable.clear();
    }
  }
  TextFile::write(SaveDialog1.FileName, text, format);
  DocumentFormat = format;
  memoFile_->markSaved();
  emit textFileSaved(SaveDialog1.FileName);
  return true;
}

bool TForm1::mayReplaceText() {
  if (!memoFile_->isModified()) return true;
  const int answer = dialogs_.question(this, tr("是否保存对当前文本的修改？"),
                                       {tr("保存"), tr("不保存"), tr("取消")});
  if (answer == 0) return saveText();
  return answer == 1;
}

// --- About, links, exit -------------------------------------------------------

void TForm1::SpeedButton9Click() {
  dialogs_.message(this, tr(" Vexlora   \n\n\n     Zemrowa 软件工作室 出品   "));
}

void TForm1::N13Click() { openAddress(kUpdatePage + QStringLiteral("?V=ZemrowaTTS") + Edit_SoftVer->text()); }

void TForm1::N12Click() { openAddress(kVoicesDownload); }

void TForm1::MicrosftTTS1Click() { openAddress(kVoicesDownload); }

void TForm1::NeoSpeechTTS1Click() { openAddress(kVoicesSearch); }

void TForm1::N7Click() { close(); }
