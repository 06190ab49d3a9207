// The real window on the X server: a click on "朗读1" is heard on the
// sound server's null sink, and so is reading from a caret far into a long
// document.
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <sndfile.h>
#include <vector>

#include "FormStart.h"
#include "ScriptedDialogs.h"
#include "SoundServer.h"
#include "SpeechLib_TLB.h"
#include "SpeechObserver.h"
#include "Unit1.h"
#include "WavFile.h"
#include "WordHighlighter.h"

namespace {


}  // namespace

class AppEndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void clickReadIsHeard() {
    REQUIRE_SOUND_SERVER();
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) QSKIP("needs the X server (DISPLAY)");

    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    form.Memo1->setPlainText(QStringLiteral("中国人，你好。北京欢迎你。"));

    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("heard.wav"));
    QProcess recorder;
    QVERIFY2(TestSupport::startRecordingSink(recorder, recording), "parecord did not start");
    QTest::qWait(500);

    SpeechObserver observer(*form.SpVoice1);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(form.SpeedButton4, Qt::LeftButton);
    QVERIFY2(observer.waitForEnd(), "the speech did not end");
    const double spoken = clock.elapsed() / 1000.0;
    QTest::qWait(500);
    recorder.terminate();
    QVERIFY(recorder.waitForFinished(5000));
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));

    const double heard = TestSupport::readWav(recording).valid() ? TestSupport::readWav(recording).activeSeconds : -1;
    QVERIFY2(heard >= 0.5 && heard >= spoken * 0.4,
             qPrintable(QStringLiteral("heard %1 s of %2 s").arg(heard).arg(spoken)));
    form.close();
  }

  // A document of nine million characters read from a caret past the
  // length one Speak frame carries, so the text read is itself longer than
  // that: its first words are heard at once and marked where they stand in
  // the document, and 停止 ends the reading though millions of characters
  // (spaces, lines of them) are still to come.
  void readingFromACaretFarIntoALongDocument() {
    REQUIRE_SOUND_SERVER();
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) QSKIP("needs the X server (DISPLAY)");

    const QString blank = QString(99, u' ') + u'\n';
    const QString heardText = QStringLiteral("北京欢迎你。中国人，你好。");
    const QString before = QStringLiteral("开头。\n") + blank.repeated(44000);
    const QString document = before + heardText + u'\n' + blank.repeated(46000);
    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    AppTest::waitUntilStarted(form, dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Memo1->setPlainText(document);
    QTextCursor caret = form.Memo1->textCursor();
    caret.setPosition(int(before.size()));
    form.Memo1->setTextCursor(caret);
    QVERIFY(caret.position() > 4 * 1024 * 1024);

    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("heard-far.wav"));
    QProcess recorder;
    QVERIFY2(TestSupport::startRecordingSink(recorder, recording), "parecord did not start");
    QTest::qWait(500);

    QStringList marked;
    QList<int> markedAt;
    connect(form.highlighter(), &WordHighlighter::wordShown, this, [&](int, const QTextCursor& word) {
      marked << word.selectedText();
      markedAt << word.selectionStart();
    });
    form.N9Click();
    const int lastWord = int(before.size() + heardText.indexOf(QStringLiteral("你好")));
    QTRY_VERIFY_WITH_TIMEOUT(!markedAt.isEmpty() && markedAt.last() >= lastWord, 30000);
    QTest::qWait(300);
    form.SpeedButton7Click();
    QTRY_COMPARE_WITH_TIMEOUT(form.SpVoice1->state(), TSpVoice::State::Ready, 5000);
    recorder.terminate();
    QVERIFY(recorder.waitForFinished(5000));
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));

    QCOMPARE(markedAt.first(), int(before.size()));
    QVERIFY(marked.first().startsWith(u'北'));
    for (int i = 0; i < marked.size(); ++i) {
      QVERIFY2(heardText.contains(marked.at(i)) && markedAt.at(i) >= before.size() &&
                   markedAt.at(i) < before.size() + heardText.size(),
               qPrintable(QStringLiteral("%1 at %2").arg(marked.at(i)).arg(markedAt.at(i))));
    }
    const double heard = TestSupport::readWav(recording).valid() ? TestSupport::readWav(recording).activeSeconds : -1;
    QVERIFY2(heard >= 1.0, qPrintable(QStringLiteral("heard %1 s").arg(heard)));
    form.close();
  }
};

// Without an X server the test skips instead of failing to start.
int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  AppEndToEndTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "tst_app_e2e.moc"
