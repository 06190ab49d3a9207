// The WAV export of the main window, through the real engine and file stream:
// the format of each quality, the file name proposal, cancelling in the
// dialog and during the export, a target that cannot be written, and reading
// aloud afterwards.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <sndfile.h>

#include "ExportProgressDialog.h"
#include "FormStart.h"
#include "PanelStatusBar.h"
#include "ScriptedDialogs.h"
#include "SoundServer.h"
#include "SpeechLib_TLB.h"
#include "SpeechObserver.h"
#include "TestFiles.h"
#include "Unit1.h"
#include "WavFile.h"

namespace {

const QString kSuccess = QStringLiteral("文本已成功转换为声音文件,并存放在");
const QString kHint = QStringLiteral("提示：自动取文中选中的文本作文件名");

// Clicks the Cancel button of the export's progress dialog once the export
// has rendered its first words.
void cancelExportOnProgress(TSpVoice& voice) {
  auto* once = new QObject(&voice);
  QObject::connect(&voice, &TSpVoice::exportProgress, once, [once] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || dialog->objectName() != QStringLiteral("ExportProgress")) return;
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("CancelButton")), Qt::LeftButton);
    once->deleteLater();
  });
}

}  // namespace

class AppExportTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString path(const QString& name) const { return dir_.filePath(name); }

 private slots:
  void formats_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("subtype");
    const int u8 = SF_FORMAT_PCM_U8, s16 = SF_FORMAT_PCM_16;
    QTest::newRow("16kHz  8Bit  Mono") << 0 << 16000 << 1 << u8;
    QTest::newRow("16kHz  8Bit  Stereo") << 1 << 16000 << 2 << u8;
    QTest::newRow("16kHz  16Bit  Mono") << 2 << 16000 << 1 << s16;
    QTest::newRow("16kHz  16Bit  Stereo") << 3 << 16000 << 2 << s16;
    QTest::newRow("22kHz  16Bit  Mono") << 4 << 22050 << 1 << s16;
    QTest::newRow("22kHz  16Bit  Stereo") << 5 << 22050 << 2 << s16;
    QTest::newRow("32kHz  16Bit  Mono") << 6 << 32000 << 1 << s16;
    QTest::newRow("32kHz  16Bit  Stereo") << 7 << 32000 << 2 << s16;
    QTest::newRow("44kHz  16Bit  Mono") << 8 << 44100 << 1 << s16;
    QTest::newRow("44kHz  16Bit  Stereo") << 9 << 44100 << 2 << s16;
    QTest::newRow("no selection: first quality") << -1 << 16000 << 1 << u8;
  }
  void formats() {
    QFETCH(int, index);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, subtype);
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.ComboBox2->setCurrentIndex(index);
    const QString target = path(QStringLiteral("format%1.wav").arg(index));
    dialogs.answerFile(target);
    QTest::mouseClick(form.SpeedButton8, Qt::LeftButton);
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    QCOMPARE(dialogs.messages, QStringList{kSuccess + target});
    const TestSupport::WavInfo wav = TestSupport::readWav(target);
    QCOMPARE(wav.sampleRate, rate);
    QCOMPARE(wav.channels, channels);
    QCOMPARE(wav.subtype, subtype);
    QVERIFY(wav.frames > rate / 10);
    QCOMPARE(form.SpVoice1->AudioOutputStream(), nullptr);
  }

  // The selection is proposed as the name; the whole text is exported all the
  // same (as long as an export without selection), and the dialog
  // offers the chosen name again next time.
  void selectionNamesTheFileButTheWholeTextIsExported() {
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.ComboBox2->setCurrentIndex(4);
    form.Memo1->setPlainText(QStringLiteral("中国人\n北京欢迎你"));
    const QString whole = path(QStringLiteral("whole.wav")), named = path(QStringLiteral("named.wav"));
    dialogs.answerFile(whole);
    form.SpeedButton8Click();
    QTextCursor cursor = form.Memo1->textCursor();
    cursor.setPosition(4);
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    form.Memo1->setTextCursor(cursor);
    dialogs.answerFile(named);
    form.SpeedButton8Click();
    form.Memo1->setTextCursor(QTextCursor(form.Memo1->document()));
    form.SpeedButton8Click();  // cancelled: no answer queued
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    QCOMPARE(dialogs.fileRequests.size(), 3);
    QCOMPARE(dialogs.fileRequests[0].request.fileName, QString());
    // WAV first and the default, then the compressed types.
    QCOMPARE(dialogs.fileRequests[0].request.filter,
             QStringLiteral("波形文件(*.wav)|*.wav|MP3 (*.mp3)|*.mp3|Ogg Vorbis (*.ogg)|*.ogg|Opus (*.opus)|*.opus|"
                            "FLAC (*.flac)|*.flac"));
    QCOMPARE(dialogs.fileRequests[0].request.defaultExt, QStringLiteral(".wav"));
    QCOMPARE(dialogs.fileRequests[1].request.fileName, QStringLiteral("北京"));
    QCOMPARE(dialogs.fileRequests[2].request.fileName, named);
    // Rendering is not bit-exact between runs; the selection alone would be a
    // quarter of the length.
    const qint64 wholeFrames = TestSupport::readWav(whole).frames, namedFrames = TestSupport::readWav(named).frames;
    QVERIFY2(std::abs(namedFrames - wholeFrames) < wholeFrames / 50,
             qPrintable(QStringLiteral("%1 vs %2").arg(namedFrames).arg(wholeFrames)));
    QCOMPARE(dialogs.messages, (QStringList{kSuccess + whole, kSuccess + named}));
  }

  void cancelInTheDialogOnlySetsTheHint() {
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    QCOMPARE(form.StatusBar1->panelText(1), QString());
    dialogs.answerFile(std::nullopt);
    form.SpeedButton8Click();
    QCOMPARE(form.StatusBar1->panelText(1), kHint);
    QVERIFY(dialogs.messages.isEmpty() && dialogs.errors.isEmpty());
    QVERIFY(!form.SpFileStream1->isOpen());
    QCOMPARE(form.SpVoice1->AudioOutputStream(), nullptr);
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files).filter(QStringLiteral("cancel")), QStringList());
  }

  void emptyTextStillGivesAFile() {
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.Memo1->clear();
    const QString target = path(QStringLiteral("empty.wav"));
    dialogs.answerFile(target);
    form.SpeedButton8Click();
    QCOMPARE(dialogs.messages, QStringList{kSuccess + target});
    QCOMPARE(TestSupport::readWav(target).sampleRate, 16000);
  }

  // Cancel during a long export: no file, an earlier file untouched, no
  // leftovers, and speech goes to the sound device again.
  void cancelDuringExport_data() {
    QTest::addColumn<bool>("earlierFile");
    QTest::newRow("new name") << false;
    QTest::newRow("replacing a file") << true;
  }
  void cancelDuringExport() {
    QFETCH(bool, earlierFile);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("long.wav"));
    if (earlierFile) {
      QFile file(target);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("earlier");
    }
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.ComboBox2->setCurrentIndex(9);
    form.Memo1->setPlainText(QStringLiteral("中华人民共和国，北京欢迎你。").repeated(3000));
    dialogs.answerFile(target);
    cancelExportOnProgress(*form.SpVoice1);
    form.SpeedButton8Click();
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(QFile::exists(target), earlierFile);
    if (earlierFile) QCOMPARE(TestSupport::fileContents(target), QByteArray("earlier"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), earlierFile ? QStringList{"long.wav"} : QStringList());
    QVERIFY(!form.SpFileStream1->isOpen());
    QCOMPARE(form.SpVoice1->AudioOutputStream(), nullptr);
    QVERIFY(!QApplication::activeModalWidget());
  }

  // The window is closed while its export runs (the session ends): the
  // export is abandoned without a word, the released voice is not used again
  // (ASan), and neither the file nor a temporary one is left.
  void windowClosedDuringExport() {
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("closed.wav"));
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.Memo1->setPlainText(QStringLiteral("中华人民共和国，北京欢迎你。").repeated(3000));
    form.Memo1->document()->setModified(false);
    dialogs.answerFile(target);
    auto* once = new QObject(form.SpVoice1.get());
    connect(form.SpVoice1.get(), &TSpVoice::exportProgress, once, [&form, once] {
      delete once;
      // Not from inside the voice's own signal: it is about to be destroyed.
      QTimer::singleShot(0, &form, [&form] { form.close(); });
    });
    form.SpeedButton8Click();
    QVERIFY(!form.SpVoice1);
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    QVERIFY(dialogs.messages.isEmpty());
    QVERIFY(!form.SpFileStream1->isOpen());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(!QApplication::activeModalWidget());
  }

  // The typed extension chooses the type; the quality's rate and channels
  // apply, and the voice and the document name the file's tags.
  void compressedTypeFromTheExtensionWithTags() {
    const QString book = path(QStringLiteral("小说.txt"));
    {
      QFile text(book);
      QVERIFY(text.open(QIODevice::WriteOnly));
      text.write("中国人，北京欢迎你。");
    }
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.openFile(book);
    form.ComboBox2->setCurrentIndex(5);  // 22 kHz stereo
    const QString target = path(QStringLiteral("听书.mp3"));
    dialogs.answerFile(target);
    form.SpeedButton8Click();
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    QCOMPARE(dialogs.messages, QStringList{kSuccess + target});
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(target).constData(), SFM_READ, &info);
    QVERIFY(file);
    const auto tag = [file](int which) { return QString::fromUtf8(sf_get_string(file, which)); };
    QCOMPARE(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_MPEG);
    QCOMPARE(info.samplerate, 16000);  // MP3 writes 22 kHz speech at 16 kHz
    QCOMPARE(info.channels, 2);
    QVERIFY(info.frames > 16000);
    QCOMPARE(tag(SF_STR_TITLE), QStringLiteral("听书"));
    QCOMPARE(tag(SF_STR_ARTIST), form.ComboBox1->currentText());
    QCOMPARE(tag(SF_STR_ALBUM), QStringLiteral("小说"));
    sf_close(file);

    // An extension that is no sound file's: a clear error, no file.
    dialogs.answerFile(path(QStringLiteral("听书.xyz")));
    QTest::mouseClick(form.SpeedButton8, Qt::LeftButton);
    QCOMPARE(dialogs.errors.size(), 1);
    QVERIFY2(dialogs.errors[0].contains(QStringLiteral("不支持的声音文件类型“.xyz”")), qPrintable(dialogs.errors[0]));
    QVERIFY(!QFile::exists(path(QStringLiteral("听书.xyz"))));
  }

  void unwritableTargetGoesToTheErrorBox() {
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    dialogs.answerFile(QStringLiteral("/nonexistent-folder/out.wav"));
    QTest::mouseClick(form.SpeedButton8, Qt::LeftButton);
    QCOMPARE(dialogs.errors.size(), 1);
    QVERIFY(dialogs.errors[0].endsWith(u'.'));
    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(form.SpVoice1->AudioOutputStream(), nullptr);
    QCOMPARE(form.StatusBar1->panelText(1), kHint);
  }

  void readingAloudAfterAnExport() {
    REQUIRE_SOUND_SERVER();
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.TrackBar1->setValue(20);
    dialogs.answerFile(path(QStringLiteral("before-reading.wav")));
    form.SpeedButton8Click();
    QCOMPARE(dialogs.messages.size(), 1);
    SpeechObserver observer(*form.SpVoice1);
    form.SpeedButton4Click();
    QVERIFY(observer.waitForEnd());
    QVERIFY(observer.wordCount() > 0);
    QVERIFY(dialogs.errors.isEmpty());
  }

  // A paused reading stays paused through an export, which renders only its
  // own text.
  void exportWhilePaused() {
    REQUIRE_SOUND_SERVER();
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.SpeedButton5Click();
    form.SpeedButton4Click();
    QCOMPARE(dialogs.messages.size(), 1);  // the pause message
    const QString target = path(QStringLiteral("paused.wav"));
    dialogs.answerFile(target);
    form.SpeedButton8Click();
    QCOMPARE(dialogs.messages.size(), 2);
    QCOMPARE(dialogs.messages[1], kSuccess + target);
    QVERIFY(form.SpVoice1->isBusy());  // the reading still waits
    QCOMPARE(form.SpVoice1->state(), TSpVoice::State::Paused);
    form.SpeedButton7Click();
  }
};

QTEST_MAIN(AppExportTest)
#include "tst_app_export.moc"
