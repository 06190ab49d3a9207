#include "Unit1.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <stdexcept>

#include "AudioQualities.h"
#include "ExportProgressDialog.h"
#include "Form1Layout.h"
#include "MemoText.h"
#include "PanelStatusBar.h"
#include "SpeechLib_TLB.h"
#include "TextFile.h"
#include "TextFileCodec.h"
#include "UserDialogs.h"
#include "WordHighlighter.h"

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

const QString kTextFilter = QStringLiteral("文本文件(*.txt)|*.txt");
const QString kWaveFilter = QStringLiteral("波形文件(*.wav)|*.wav");

void openAddress(const QString& address) {
  // The browser's outcome is its own matter: nothing is reported.
  QDesktopServices::openUrl(QUrl(address, QUrl::StrictMode));
}

}  // namespace

TForm1::TForm1(UserDialogs& dialogs, const Options& options, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs), errorBox_(dialogs, this) {
  Form1Layout::build(*this);
  DocumentEncoding = TextFileCodec::systemAnsiEncoding();

  SpVoice1 = std::make_unique<TSpVoice>();
  SpVoice1->setObjectName(QStringLiteral("SpVoice1"));
  if (!options.enginePath.isEmpty()) SpVoice1->setEnginePath(options.enginePath);
  // Delivered from the event loop: the box never opens inside the speech
  // service's own handlers.
  connect(SpVoice1.get(), &TSpVoice::errorOccurred, this,
          [this](TSpVoice::ErrorReason, const QString& message) { errorBox_.show(message); });
  highlighter_ = new WordHighlighter(Memo1, SpVoice1.get(), this);
  SpFileStream1 = new TSpFileStream(this);
  SpFileStream1->setObjectName(QStringLiteral("SpFileStream1"));

  errorBox_.run([this] { FormCreate(); });
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
  setWindowTitle(windowTitle() + Edit_SoftVer->text());
  SpVoice1->setEventInterests(SVEAllEvents);
  const ISpeechObjectTokens voices = SpVoice1->GetVoices(QString(), QString());
  for (int i = 0; i < voices.Count(); ++i) ComboBox1->addItem(voices.Item(i).GetDescription(0));
  TrackBar1->setValue(10);
  TrackBar2->setValue(90);
  ComboBox1->setCurrentIndex(0);
  ComboBox2->setCurrentIndex(0);
  for (std::size_t i = 0; i < kAudioQualities.size(); ++i) FormatTypes[i] = kAudioQualities[i].formatCode;
}

void TForm1::closeEvent(QCloseEvent* event) {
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
  if (!SpVoice1) throw std::runtime_error("语音已释放");
  return *SpVoice1;
}

void TForm1::warnIfPaused() {
  if (voice().state() == TSpVoice::State::Paused) dialogs_.message(this, QStringLiteral("系统正处于暂停状态，请先点继续"));
}

void TForm1::applyRate() { voice().setRate(TrackBar1->value() - 10); }

void TForm1::applyVolume() { voice().setVolume(TrackBar2->value()); }

void TForm1::applyVoice() {
  // The chooser's position is the token's index in a fresh enumeration.
  voice().setVoice(voice().GetVoices(QString(), QString()).Item(ComboBox1->currentIndex()));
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
  if (text.isEmpty()) text = MemoText::documentFrom(Memo1->document()->toRawText(), memoCursorStart());
  applyRate();
  applyVolume();
  applyVoice();
  speakAloud(text, memoCursorStart());
}

int TForm1::memoCursorStart() const { return Memo1->textCursor().selectionStart(); }

void TForm1::speakAloud(const QString& text, int documentStart) {
  const int stream = voice().Speak(text, SVSFlagsAsync);
  highlighter_->track(stream, documentStart, text);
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
  SaveDialog2.Filter = kWaveFilter;
  SaveDialog2.DefaultExt = QStringLiteral(".wav");
  StatusBar1->setPanelText(1, QStringLiteral("提示：自动取文中选中的文本作文件名"));
  const QString selection = memoSelectedText();
  if (!selection.isEmpty()) SaveDialog2.FileName = selection;
  if (!SaveDialog2.Execute(dialogs_, this)) return;
  exportToWave(SaveDialog2.FileName);
}

void TForm1::exportToWave(const QString& fileName) {
  TSpVoice& speech = voice();
  SpFileStream1->Format().setType(selectedFormatCode());
  SpFileStream1->Open(fileName, SSFMCreateForWrite, false);

  // Whatever happens from here on, a file not completed is dropped (an
  // earlier file of that name stays as it was) and later speech goes to the
  // sound device again.
  const auto restoreOutput = [&] {
    if (SpFileStream1->isOpen()) SpFileStream1->Discard();
    speech.setAudioOutputStream(nullptr);
  };
  bool completed = false;
  try {
    speech.setAllowAudioOutputFormatChangesOnNextSet(false);
    speech.setAudioOutputStream(SpFileStream1);
    applyVoice();
    applyRate();
    applyVolume();
    const QString text = memoText();
    const int stream = speech.Speak(text, SVSFlagsAsync);
    if (ExportProgressDialog::wait(speech, stream, int(text.size()), fileName, this)) {
      SpFileStream1->Close();
      completed = true;
    } else {
      speech.Speak(QString(), SVSFPurgeBeforeSpeak);
    }
  } catch (...) {
    restoreOutput();
    throw;
  }
  restoreOutput();
  if (completed) dialogs_.message(this, QStringLiteral("文本已成功转换为声音文件,并存放在") + fileName);
}

// --- Text document ------------------------------------------------------------

void TForm1::SpeedButton1Click() { Memo1->clear(); }

void TForm1::SpeedButton2Click() {
  OpenDialog1.Filter = kTextFilter;
  OpenDialog1.DefaultExt = QStringLiteral(".txt");
  if (!OpenDialog1.Execute(dialogs_, this)) return;
  const DecodedText file = TextFile::read(OpenDialog1.FileName);
  DocumentEncoding = file.encoding;
  if (file.text != memoText()) Memo1->setPlainText(MemoText::toEditor(file.text));
}

void TForm1::SpeedButton3Click() {
  SaveDialog1.Filter = kTextFilter;
  SaveDialog1.DefaultExt = QStringLiteral(".txt");
  const QString selection = memoSelectedText();
  if (!selection.isEmpty()) SaveDialog1.FileName = selection;
  if (!SaveDialog1.Execute(dialogs_, this)) return;
  TextFile::write(SaveDialog1.FileName, memoText(), DocumentEncoding);
}

// --- About, links, exit -------------------------------------------------------

void TForm1::SpeedButton9Click() {
  dialogs_.message(this, QStringLiteral(" Vexlora   \n\n\n     Zemrowa 软件工作室 出品   "));
}

void TForm1::N13Click() { openAddress(kUpdatePage + QStringLiteral("?V=ZemrowaTTS") + Edit_SoftVer->text()); }

void TForm1::N12Click() { openAddress(kVoicesDownload); }

void TForm1::MicrosftTTS1Click() { openAddress(kVoicesDownload); }

void TForm1::NeoSpeechTTS1Click() { openAddress(kVoicesSearch); }

void TForm1::N7Click() { close(); }
