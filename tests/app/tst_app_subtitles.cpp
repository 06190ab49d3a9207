// Subtitles written with 文本转WAV through the window, the real engine and
// real files: the 导出字幕 choice and its place in the menu, remembered
// between runs; lines timed against the sound; the question before an
// existing subtitle file is replaced; a cancelled export leaves none.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "FormStart.h"
#include "ScriptedDialogs.h"
#include "SpeechLib_TLB.h"
#include "SpeechOnset.h"
#include "SubtitleOption.h"
#include "TestFiles.h"
#include "Unit1.h"

namespace {

const QString kSuccess = QStringLiteral("文本已成功转换为声音文件,并存放在");
// Where the voice changes language ("Good morning…") there is hardly a
// pause; the other lines start after one.
const QString kText = QStringLiteral("今天天气很好。我们用Windows电脑。\nGood morning, everyone. Nice to meet you.");
const QStringList kLines{"今天天气很好。", "我们用Windows电脑。", "Good morning, everyone.", "Nice to meet you."};

QAction* choice(TForm1& form, const char* name) {
  return form.findChild<QAction*>(QStringLiteral("Subtitles_") + QLatin1String(name));
}

QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

}  // namespace

class AppSubtitlesTest : public QObject {
  Q_OBJECT
 private slots:
  // Right after the export commands; one choice at a time, none at first,
  // and the choice comes back at the next start.
  void choiceInTheReadMenuRemembered() {
    QTemporaryDir config;
    const QString settings = config.filePath(QStringLiteral("vexlora.conf"));
    TForm1::Options options;
    options.settingsFile = settings;
    {
      ScriptedDialogs dialogs;
      TForm1 form(dialogs, options);
      AppTest::waitUntilStarted(form, dialogs);
      const QList<QAction*> items = form.N6->actions();
      const QAction* submenu = form.subtitleOption()->menu()->menuAction();
      QCOMPARE(items.indexOf(submenu), items.indexOf(form.findChild<QAction*>(QStringLiteral("ChapterExportItem"))) + 1);
      QCOMPARE(submenu->text(), QStringLiteral("导出字幕"));
      QVERIFY(choice(form, "none")->isChecked());
      choice(form, "srt")->trigger();
      QVERIFY(choice(form, "srt")->isChecked() && !choice(form, "none")->isChecked());
      QCOMPARE(form.subtitleOption()->format(), Vexlora::SubtitleFiles::Srt);
      QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    }
    ScriptedDialogs dialogs;
    TForm1 form(dialogs, options);
    AppTest::waitUntilStarted(form, dialogs);
    QVERIFY(choice(form, "srt")->isChecked());
    QCOMPARE(form.subtitleOption()->format(), Vexlora::SubtitleFiles::Srt);
  }

  void exportWritesTimedSubtitlesBeside() {
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.ComboBox2->setCurrentIndex(8);  // 44 kHz mono: resampled from the engine's rate
    form.Memo1->setPlainText(kText);
    choice(form, "both")->trigger();
    const QString target = folder.filePath(QStringLiteral("早上.wav"));
    dialogs.answerFile(target);
    form.SpeedButton8Click();
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    QCOMPARE(dialogs.messages, QStringList{kSuccess + target + QStringLiteral("\n字幕文件：早上.lrc、早上.srt")});
    QCOMPARE(filesIn(folder.path()), (QStringList{"早上.lrc", "早上.srt", "早上.wav"}));
    for (const QString extension : {"lrc", "srt"}) {
      int afterPause = 0;
      const QString fault = TestSupport::checkSubtitleFile(target, extension, kLines, &afterPause);
      QVERIFY2(fault.isEmpty(), qPrintable(fault));
      QCOMPARE(afterPause, 3);
    }
    // Tagged as the sound file would be: its name as title, the voice as artist.
    const QString lrc = TestSupport::readText(folder.filePath(QStringLiteral("早上.lrc")));
    QVERIFY2(lrc.startsWith(QStringLiteral("[ti:早上]\r\n[ar:") + form.ComboBox1->currentText() + u']'), qPrintable(lrc));
  }

  // An existing subtitle file is replaced only when the person says so;
  // 不写字幕 exports the sound alone, 取消 nothing at all.
  void existingSubtitlesAskFirst_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("soundWritten");
    QTest::addColumn<bool>("subtitleReplaced");
    QTest::newRow("替换") << "替换" << true << true;
    QTest::newRow("不写字幕") << "不写字幕" << true << false;
    QTest::newRow("取消") << "取消" << false << false;
  }
  void existingSubtitlesAskFirst() {
    QFETCH(QString, answer);
    QFETCH(bool, soundWritten);
    QFETCH(bool, subtitleReplaced);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("旧.wav")), lrc = folder.filePath(QStringLiteral("旧.lrc"));
    TestSupport::putFile(lrc, "earlier lyrics");
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.Memo1->setPlainText(QStringLiteral("你好。"));
    choice(form, "lrc")->trigger();
    dialogs.answerFile(target);
    dialogs.answerQuestion(answer);
    form.SpeedButton8Click();
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    QCOMPARE(dialogs.questions.size(), 1);
    QVERIFY2(dialogs.questions[0].contains(QStringLiteral("“旧.lrc”")), qPrintable(dialogs.questions[0]));
    QCOMPARE(QFile::exists(target), soundWritten);
    QCOMPARE(TestSupport::fileContents(lrc) != "earlier lyrics", subtitleReplaced);
    if (subtitleReplaced) QVERIFY(TestSupport::fileContents(lrc).contains("你好。"));
    QCOMPARE(dialogs.messages.size(), soundWritten ? 1 : 0);
    if (soundWritten) QCOMPARE(dialogs.messages[0].contains(QStringLiteral("字幕文件")), subtitleReplaced);
  }

  // What could never be written is found before the export renders anything.
  void unwritableSubtitleRefusedFirst() {
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("书.srt")));
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    choice(form, "srt")->trigger();
    dialogs.answerFile(folder.filePath(QStringLiteral("书.wav")));
    dialogs.answerQuestion(QStringLiteral("替换"));
    QTest::mouseClick(form.SpeedButton8, Qt::LeftButton);
    QCOMPARE(dialogs.errors.size(), 1);
    QVERIFY2(dialogs.errors[0].startsWith(QStringLiteral("无法保存字幕文件")), qPrintable(dialogs.errors[0]));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("书.wav"))));
    QVERIFY(dialogs.messages.isEmpty());
  }

  // Cancelled while rendering: no sound file, and no subtitles either.
  void cancelledExportLeavesNoSubtitles() {
    QTemporaryDir folder;
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.Memo1->setPlainText(QStringLiteral("中华人民共和国，北京欢迎你。").repeated(3000));
    choice(form, "both")->trigger();
    dialogs.answerFile(folder.filePath(QStringLiteral("长.wav")));
    auto* once = new QObject(form.SpVoice1.get());
    QObject::connect(form.SpVoice1.get(), &TSpVoice::exportProgress, once, [once] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || dialog->objectName() != QStringLiteral("ExportProgress")) return;
      QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("CancelButton")), Qt::LeftButton);
      once->deleteLater();
    });
    form.SpeedButton8Click();
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(filesIn(folder.path()), QStringList());
  }
};

QTEST_MAIN(AppSubtitlesTest)
#include "tst_app_subtitles.moc"
