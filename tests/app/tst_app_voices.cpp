// 安装语音包… in the real window on the test X server: the tiny neural voice
// (make_tiny_voice.py) packed as the model sites pack theirs goes in as an
// archive and as a folder, shows up in the voice chooser with the chosen
// voice kept, and speaks; 取消 during a large archive leaves nothing
// behind; a hostile archive and a folder that holds no voice are refused
// with the installer's message, and nothing is written outside the voices
// folder; the first reading with a large model shows the loading in the
// status bar while the window goes on. The person's answers are scripted.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "FormStart.h"
#include "ReadingStatus.h"
#include "ScriptedDialogs.h"
#include "SoundServer.h"
#include "SpeechLib_TLB.h"
#include "Unit1.h"
#include "VoiceChooser.h"
#include "VoiceWaits.h"

namespace {

int indexOfVoice(const QComboBox* chooser, const QString& part) {
  for (int i = 0; i < chooser->count(); ++i)
    if (chooser->itemText(i).contains(part)) return i;
  return -1;
}

bool runTool(const QString& program, const QStringList& arguments, QString* error = nullptr) {
  QProcess process;
  process.start(program, arguments);
  const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  if (error) *error = QString::fromUtf8(process.readAllStandardError());
  return ok;
}

QAction* installItem(TForm1& form) {
  const QList<QAction*> items = form.N11->actions();
  for (QAction* item : items)
    if (item->text() == QStringLiteral("安装语音包…")) return item;
  return nullptr;
}

}  // namespace

class AppVoicesTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  QString downloads_;
  QString voices_;

 private slots:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    downloads_ = dir_.filePath(QStringLiteral("downloads"));
    voices_ = dir_.filePath(QStringLiteral("data/vexlora/voices"));
    QVERIFY(QDir().mkpath(downloads_));
    // The voices folder itself does not exist yet: the first install makes it.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("data"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(dir_.filePath(QStringLiteral("no-system-voices"))));
    QString error;
    QVERIFY2(runTool(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(VEXLORA_TINY_VOICE_SCRIPT), downloads_ + QStringLiteral("/vits-tiny-zh")}, &error),
             qPrintable(QStringLiteral("make_tiny_voice.py (needs Debian's python3-onnx): ") + error));
    QVERIFY(runTool(QStringLiteral("tar"), {QStringLiteral("-cjf"), downloads_ + QStringLiteral("/vits-tiny-zh.tar.bz2"),
                                            QStringLiteral("-C"), downloads_, QStringLiteral("vits-tiny-zh")}));
    QVERIFY(runTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VEXLORA_TINY_VOICE_SCRIPT),
                                                         downloads_ + QStringLiteral("/vits-tiny-en"),
                                                         QStringLiteral("--language"), QStringLiteral("English")}));
  }

  // The archive through the menu: the item sits after the links, the file
  // dialog offers the archive types, the new voice comes right after
  // Mandarin, the voice chosen before stays chosen although its position
  // moved, and the new voice speaks into a file.
  void archiveInstalledAndListed() {
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    QAction* item = installItem(form);
    QVERIFY(item);
    const QList<QAction*> items = form.N11->actions();
    QVERIFY(items.indexOf(item) > items.indexOf(form.NeoSpeechTTS1));
    QCOMPARE(indexOfVoice(form.ComboBox1, QStringLiteral("(VITS)")), -1);
    const int english = indexOfVoice(form.ComboBox1, QStringLiteral("slt (Flite)"));
    QVERIFY(english > 0);
    form.ComboBox1->setCurrentIndex(english);
    const int countBefore = form.ComboBox1->count();

    dialogs.answerQuestion(QStringLiteral("压缩包…"));
    dialogs.answerFile(downloads_ + QStringLiteral("/vits-tiny-zh.tar.bz2"));
    item->trigger();

    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    QCOMPARE(dialogs.fileRequests.size(), 1);
    QVERIFY(!dialogs.fileRequests[0].request.folder);
    for (const char* type : {"*.tar.bz2", "*.tar.gz", "*.tar.xz", "*.tar"})
      QVERIFY2(dialogs.fileRequests[0].request.filter.contains(QLatin1String(type)), type);
    QVERIFY(QFile::exists(voices_ + QStringLiteral("/vits-tiny-zh/model.onnx")));
    // The message names the new voices once the restarted engine has listed them.
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.messages.size(), 1, 20000);
    QVERIFY2(dialogs.messages[0].contains(QStringLiteral("中文 (VITS)")), qPrintable(dialogs.messages[0]));

    // One voice more, and 下载自然语音… gone: a natural voice is installed.
    QCOMPARE(form.ComboBox1->count(), countBefore);
    QVERIFY(!Vexlora::VoiceChooser::isCatalogueEntry(form.ComboBox1, form.ComboBox1->count() - 1));
    QCOMPARE(form.ComboBox1->itemText(1), QStringLiteral("中文 (VITS)"));
    QCOMPARE(form.ComboBox1->currentIndex(), english + 1);
    QVERIFY(form.ComboBox1->currentText().contains(QStringLiteral("slt (Flite)")));

    // The list the service gives and the chooser agree, and the voice speaks.
    TSpVoice& voice = *form.SpVoice1;
    const ISpeechObjectTokens tokens = TestSupport::listedVoices(voice);
    // A natural voice is installed: no 下载自然语音… after the voices.
    QCOMPARE(tokens.Count(), form.ComboBox1->count());
    QCOMPARE(tokens.Item(1).Id(), QStringLiteral("neural:vits-tiny-zh:0"));
    TSpFileStream stream;
    stream.Format().setType(22);
    const QString wave = dir_.filePath(QStringLiteral("tiny.wav"));
    stream.Open(wave);
    voice.setAudioOutputStream(&stream);
    voice.setVoice(tokens.Item(1));
    voice.Speak(QStringLiteral("你好世界。"), SVSFlagsAsync);
    QVERIFY(TestSupport::waitUntilDone(voice, 30000));
    stream.Close();
    voice.setAudioOutputStream(nullptr);
    QVERIFY(QFileInfo(wave).size() > 44 + 2 * 16000 / 10);

    // The same name again is refused, and the installed voice is untouched.
    dialogs.answerQuestion(QStringLiteral("压缩包…"));
    dialogs.answerFile(downloads_ + QStringLiteral("/vits-tiny-zh.tar.bz2"));
    item->trigger();
    QCOMPARE(dialogs.errors.size(), 1);
    QVERIFY2(dialogs.errors[0].contains(QStringLiteral("已经安装了同名的语音")), qPrintable(dialogs.errors[0]));
    QCOMPARE(form.ComboBox1->count(), countBefore);
    form.close();
  }

  // An unpacked folder through the folder dialog.
  void folderInstalled() {
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    dialogs.answerQuestion(QStringLiteral("文件夹…"));
    dialogs.answerFile(downloads_ + QStringLiteral("/vits-tiny-en"));
    installItem(form)->trigger();
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    QCOMPARE(dialogs.fileRequests.size(), 1);
    QVERIFY(dialogs.fileRequests[0].request.folder);
    QVERIFY(QFile::exists(voices_ + QStringLiteral("/vits-tiny-en/tokens.txt")));
    QTRY_VERIFY_WITH_TIMEOUT(indexOfVoice(form.ComboBox1, QStringLiteral("英语 (VITS)")) > 0, 20000);
    QCOMPARE(form.ComboBox1->currentIndex(), 0);
    form.close();
  }

  // 取消 while a large archive is being unpacked: the worker stops, what it
  // wrote is removed, and nothing is reported (a cancel is no failure).
  void cancelRemovesWhatWasWritten() {
    const QString big = dir_.filePath(QStringLiteral("big"));
    QVERIFY(QDir().mkpath(big + QStringLiteral("/vits-big")));
    QFile model(big + QStringLiteral("/vits-big/model.onnx"));
    QVERIFY(model.open(QIODevice::WriteOnly));
    QVERIFY(model.resize(qint64(300) << 20));  // sparse: 300 MB of zeros, packed into a few hundred KB
    model.close();
    const QString archive = downloads_ + QStringLiteral("/vits-big.tar.gz");
    QVERIFY(runTool(QStringLiteral("tar"), {QStringLiteral("-czf"), archive, QStringLiteral("-C"), big, QStringLiteral("vits-big")}));
    QVERIFY(QFile::remove(model.fileName()));

    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    const auto entries = [this] { return QDir(voices_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
    const QStringList before = entries();
    const int count = form.ComboBox1->count();
    // The person clicks 取消 as soon as the progress box shows.
    bool clicked = false;
    QTimer person;
    connect(&person, &QTimer::timeout, this, [&] {
      QWidget* box = QApplication::activeModalWidget();
      if (clicked || !box || box->objectName() != QStringLiteral("VoiceInstallProgress") || !box->isVisible()) return;
      auto* cancel = box->findChild<QPushButton*>(QStringLiteral("CancelButton"));
      if (!cancel) return;
      clicked = true;
      QTest::mouseClick(cancel, Qt::LeftButton);
    });
    person.start(30);
    dialogs.answerQuestion(QStringLiteral("压缩包…"));
    dialogs.answerFile(archive);
    installItem(form)->trigger();
    QVERIFY(clicked);
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(entries(), before);
    QCOMPARE(form.ComboBox1->count(), count);
    form.close();
  }

  // What the installer refuses reaches the person as an error box, the
  // chooser stays as it was and nothing lands outside the voices folder.
  void refusedWithAMessage_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("message");
    QTest::newRow("path leaving the folder") << QStringLiteral("压缩包…") << QStringLiteral("evil.tar")
                                             << QStringLiteral("指向包外");
    QTest::newRow("no voice inside") << QStringLiteral("文件夹…") << QStringLiteral("notes")
                                     << QStringLiteral("不是可识别的语音模型");
    QTest::newRow("not an archive") << QStringLiteral("压缩包…") << QStringLiteral("fake.tar.bz2")
                                    << QStringLiteral("无法读取");
  }
  void refusedWithAMessage() {
    QFETCH(QString, kind);
    QFETCH(QString, source);
    QFETCH(QString, message);
    // evil.tar holds voice/tokens.txt and ../escaped.txt.
    const QString work = dir_.filePath(QStringLiteral("hostile"));
    QVERIFY(QDir().mkpath(work + QStringLiteral("/inner/voice")));
    QVERIFY(QDir().mkpath(downloads_ + QStringLiteral("/notes")));
    QFile notes(downloads_ + QStringLiteral("/notes/readme.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("no model here\n");
    notes.close();
    QFile fake(downloads_ + QStringLiteral("/fake.tar.bz2"));
    QVERIFY(fake.open(QIODevice::WriteOnly));
    fake.write("this is no archive");
    fake.close();
    QFile(work + QStringLiteral("/inner/voice/tokens.txt")).open(QIODevice::WriteOnly);
    QFile(work + QStringLiteral("/escaped.txt")).open(QIODevice::WriteOnly);
    QVERIFY(runTool(QStringLiteral("tar"), {QStringLiteral("-cf"), downloads_ + QStringLiteral("/evil.tar"),
                                            QStringLiteral("-C"), work + QStringLiteral("/inner"), QStringLiteral("-P"),
                                            QStringLiteral("voice/tokens.txt"), QStringLiteral("voice/../../escaped.txt")}));

    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    const int count = form.ComboBox1->count();
    const QStringList before = QDir(voices_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const QStringList aroundBefore = QDir(dir_.filePath(QStringLiteral("data/vexlora"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    dialogs.answerQuestion(kind);
    dialogs.answerFile(downloads_ + u'/' + source);
    installItem(form)->trigger();
    QCOMPARE(dialogs.errors.size(), 1);
    QVERIFY2(dialogs.errors[0].startsWith(QStringLiteral("无法安装语音包：")), qPrintable(dialogs.errors[0]));
    QVERIFY2(dialogs.errors[0].contains(message), qPrintable(dialogs.errors[0]));
    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(form.ComboBox1->count(), count);
    QCOMPARE(QDir(voices_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    QCOMPARE(QDir(dir_.filePath(QStringLiteral("data/vexlora"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), aroundBefore);
    QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("data/vexlora/escaped.txt"))));
    form.close();
  }
  // The first reading with a voice whose model is large: the status bar
  // names the voice whose model is loading while the window goes on
  // handling its events (a 10 ms timer keeps firing), then reads 朗读中
  // once the model is in memory, and 已停止 at the end.
  void largeModelLoadsWhileTheWindowRuns() {
    REQUIRE_SOUND_SERVER();
    QString error;
    QVERIFY2(runTool(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(VEXLORA_TINY_VOICE_SCRIPT), voices_ + QStringLiteral("/vits-big-zh"),
                      QStringLiteral("--weights-mb"), QStringLiteral("128")}, &error),
             qPrintable(error));
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The chooser lists the service's voices in its order.
    const ISpeechObjectTokens tokens = TestSupport::listedVoices(*form.SpVoice1);
    int big = -1;
    for (int i = 0; i < tokens.Count(); ++i)
      if (tokens.Item(i).Id() == QStringLiteral("neural:vits-big-zh:0")) big = i;
    QVERIFY(big > 0);
    form.ComboBox1->setCurrentIndex(big);
    form.Memo1->setPlainText(QStringLiteral("你好世界。"));
    const auto* status = form.findChild<Vexlora::ReadingStatus*>();
    QVERIFY(status);
    const QString loading = QStringLiteral("正在载入语音模型“%1”…").arg(form.ComboBox1->currentText());

    QStringList seen;  // the status texts in turn
    QElapsedTimer clock;
    qint64 last = 0, longestGap = 0, loadStart = -1, loadEnd = -1;
    int ticksWhileLoading = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] {
      const qint64 now = clock.elapsed();
      longestGap = std::max(longestGap, now - last);
      last = now;
      const QString text = status->text();
      if (seen.isEmpty() || seen.last() != text) seen << text;
      if (text == loading) {
        ++ticksWhileLoading;
        if (loadStart < 0) loadStart = now;
      } else if (loadStart >= 0 && loadEnd < 0) {
        loadEnd = now;
      }
    });
    clock.start();
    ticker.start(10);
    form.SpeedButton4->click();
    QTRY_VERIFY_WITH_TIMEOUT(seen.contains(loading) && seen.last() == QStringLiteral("已停止"), 60000);
    ticker.stop();
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    // Loading, then reading, then stopped.
    const qsizetype at = seen.indexOf(loading);
    QVERIFY2(at + 2 < seen.size() && seen[at + 1].startsWith(QStringLiteral("朗读中")), qPrintable(seen.join(u'|')));
    QVERIFY(ticksWhileLoading >= 3);
    qInfo("128 MB model: loading shown for %lld ms, %d ticks of 10 ms meanwhile; longest gap between ticks %lld ms",
          loadEnd - loadStart, ticksWhileLoading, longestGap);
    form.close();
  }
};

QTEST_MAIN(AppVoicesTest)
#include "tst_app_voices.moc"
