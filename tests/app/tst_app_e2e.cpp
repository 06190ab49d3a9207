// The real window on the X server: a click on "朗读1" is heard on the
// sound server's null sink.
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

#include "ScriptedDialogs.h"
#include "SpeechLib_TLB.h"
#include "SpeechObserver.h"
#include "SoundServer.h"
#include "Unit1.h"
#include "WavFile.h"

namespace {


}  // namespace

class AppEndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void clickReadIsHeard() {
    REQUIRE_SOUND_SERVER();
    const QString sink = TestSupport::testSink();
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) QSKIP("needs the X server (DISPLAY)");

    ScriptedDialogs dialogs;
    TForm1 form(dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY2(dialogs.errors.isEmpty(), qPrintable(dialogs.errors.join(u'\n')));
    form.Memo1->setPlainText(QStringLiteral("中国人，你好。北京欢迎你。"));

    QTemporaryDir dir;
    const QString recording = dir.filePath(QStringLiteral("heard.wav"));
    QProcess recorder;
    recorder.start(QStringLiteral("parecord"),
                   {QStringLiteral("--latency-msec=20"), QStringLiteral("-d"), sink + QStringLiteral(".monitor"),
                    QStringLiteral("--rate=22050"), QStringLiteral("--channels=1"),
                    QStringLiteral("--file-format=wav"), recording});
    QVERIFY2(recorder.waitForStarted(5000), "parecord did not start");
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
};

// Without an X server the test skips instead of failing to start.
int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  AppEndToEndTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "tst_app_e2e.moc"
