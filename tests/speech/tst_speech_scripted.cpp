// The speech service against a scripted engine (vexlora-fake-engine): the
// orders of frames that are hard to produce with the real engine, checked
// exactly. Speech goes into a real WAV file through the file stream, so no
// sound server is needed, except for the pause of reading aloud.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

#include "EngineProcess.h"
#include "FakeEngineScript.h"
#include "SoundServer.h"
#include "SpeechLib_TLB.h"
#include "VoiceWaits.h"
#include "WavFile.h"

namespace {

// Time limits far below the program's own, so that a provoked start
// failure or hang shows within a second; the scripts' delays are measured
// against these.
constexpr Vexlora::SpeechLimits kLimits{1000, 2000, 1000, 3000};

// What became of the requests on the file stream.
struct Outcome {
  bool finished = false;  // everything queued was rendered or dropped
  QString failure;        // the error the export ended with, if any
};

}  // namespace

class TestSpeechScripted : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  FakeEngineScript fake_;

  Outcome waitForEnd(TSpVoice& voice, int ms = 20000) {
    Outcome outcome;
    try {
      outcome.finished = TestSupport::waitUntilDone(voice, ms);
    } catch (const std::exception& e) {
      outcome.finished = true;
      outcome.failure = QString::fromUtf8(e.what());
    }
    return outcome;
  }

  struct Export {
    TSpVoice voice;
    TSpFileStream stream;
    QString path;
  };
  void openExport(Export& e, const QString& name) {
    e.voice.setEnginePath(FakeEngineScript::program());
    e.voice.setLimits(kLimits);
    e.path = dir_.filePath(name);
    e.stream.Format().setType(22);  // 22050 Hz mono 16-bit, the fake voice's rate: no resampling
    e.stream.Open(e.path);
    e.voice.setAudioOutputStream(&e.stream);
  }

 private slots:
  // A request cancelled before the engine began it leaves no trace: no
  // stream starts or ends, nothing fails, and the next request renders. When
  // the engine is still starting, the request never reaches it at all.
  void cancelBeforeBegin_data() {
    QTest::addColumn<bool>("engineReady");
    QTest::addColumn<QString>("script");
    QTest::newRow("engine ready") << true
                                  << QStringLiteral("hello\nspeak\ncancel-wait\ndone\nspeak\nbegin\naudio 2205\ndone\n");
    QTest::newRow("engine starting") << false << QStringLiteral("sleep 300\nhello\nspeak\nbegin\naudio 2205\ndone\n");
  }
  void cancelBeforeBegin() {
    QFETCH(bool, engineReady);
    QFETCH(QString, script);
    this->fake_.play(script);
    Export e;
    openExport(e, QStringLiteral("cancel-before-begin.wav"));
    if (engineReady) QCOMPARE(TestSupport::listedVoices(e.voice).Count(), 1);
    QSignalSpy started(&e.voice, &TSpVoice::StartStream);
    QSignalSpy ended(&e.voice, &TSpVoice::EndStream);
    const int first = e.voice.Speak(QStringLiteral("第一"), SVSFlagsAsync);
    e.voice.Speak(QString(), SVSFPurgeBeforeSpeak);
    const Outcome purged = waitForEnd(e.voice);
    QVERIFY(purged.finished);
    QCOMPARE(purged.failure, QString());
    QCOMPARE(started.size(), 0);
    QCOMPARE(ended.size(), 0);
    const int second = e.voice.Speak(QStringLiteral("第二"), SVSFlagsAsync);
    const Outcome rendered = waitForEnd(e.voice);
    QCOMPARE(rendered.failure, QString());
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.at(0).at(0).toInt(), second);
    const QStringList log = fake_.log();
    QCOMPARE(log.contains(QStringLiteral("cancel %1").arg(first)), engineReady);
    QCOMPARE(!log.filter(QStringLiteral("speak %1 ").arg(first)).isEmpty(), engineReady);
    e.stream.Close();
    QCOMPARE(TestSupport::readWav(e.path).frames, 2205);
  }

  // The engine reports a failure for a request the program has already
  // cancelled: nobody asked for it any more, so nothing is reported, and the
  // failure does not turn up at the next request either.
  void failedAfterCancelIsNotReported() {
    fake_.play(QStringLiteral("hello\nspeak\nbegin\naudio 4000\ncancel-wait\nfailed 合成出错\n"
                          "next-start\nhello\nspeak\nbegin\naudio 1000\ndone\n"));
    Export e;
    openExport(e, QStringLiteral("failed-after-cancel.wav"));
    QSignalSpy started(&e.voice, &TSpVoice::StartStream);
    const int first = e.voice.Speak(QStringLiteral("第一"), SVSFlagsAsync);
    QVERIFY(started.wait(10000));
    QCOMPARE(started.at(0).at(0).toInt(), first);
    e.voice.Speak(QString(), SVSFPurgeBeforeSpeak);
    QCOMPARE(waitForEnd(e.voice).failure, QString());
    e.voice.Speak(QStringLiteral("第二"), SVSFlagsAsync);
    const Outcome next = waitForEnd(e.voice);
    QVERIFY(next.finished);
    QCOMPARE(next.failure, QString());
  }

  // The engine dies in the middle of a request, sends what cannot be a
  // frame, or fails the request itself: the request fails with a message
  // that says so (with the engine's last words when it left any), exactly
  // once, and the next request gets a fresh engine.
  void engineFaultsFailOnlyTheirRequest_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::addColumn<TSpVoice::ErrorReason>("reason");
    using R = TSpVoice::ErrorReason;
    QTest::newRow("crash mid-word") << QStringLiteral("word 0 0 1\nstderr 字典损坏\ncrash")
                                    << QStringLiteral("语音引擎意外退出（进程被信号终止：SIGABRT，程序自行中止：字典损坏）") << R::Engine;
    QTest::newRow("exit mid-request") << QStringLiteral("exit 7") << QStringLiteral("语音引擎意外退出（退出码 7）") << R::Engine;
    QTest::newRow("garbage") << QStringLiteral("garbage 0500000063000000ff")
                             << QStringLiteral("语音引擎的输出无法识别（未知的帧类型 99）") << R::Engine;
    QTest::newRow("frame of the other direction") << QStringLiteral("garbage 050000000101000000")
                                                  << QStringLiteral("语音引擎的输出无法识别（帧类型 1 不该发往这一方）") << R::Engine;
    QTest::newRow("Done with an unknown status") << QStringLiteral("garbage 06000000680100000007")
                                                 << QStringLiteral("语音引擎的输出无法识别（未知的结束状态）") << R::Engine;
    // The engine sends a reason and its details; the sentence is the program's.
    QTest::newRow("engine's own failure") << QStringLiteral("failed 合成出错\nserve") << QStringLiteral("语音引擎出错：合成出错") << R::Engine;
    QTest::newRow("unknown voice") << QStringLiteral("failed-because 1 3\nserve") << QStringLiteral("找不到所选的语音（编号 3）。")
                                   << R::Request;
    QTest::newRow("engine busy") << QStringLiteral("failed-because 2 5\nserve")
                                 << QStringLiteral("语音引擎忙：已有 5 个朗读请求在处理或等待，这个请求未被接受。") << R::Request;
    QTest::newRow("piece's process killed") << QStringLiteral("failed-because 3 signal|9|SIGKILL\nserve")
                                            << QStringLiteral("合成这段文字的进程被信号 9（SIGKILL）终止，这段文字未能转换。") << R::Engine;
    QTest::newRow("piece's process exited") << QStringLiteral("failed-because 3 exit|2\nserve")
                                            << QStringLiteral("合成这段文字的进程意外退出（退出码 2），这段文字未能转换。") << R::Engine;
    QTest::newRow("synthesizer said nothing") << QStringLiteral("failed-because 0 \nserve")
                                              << QStringLiteral("语音引擎未能转换这段文字。") << R::Engine;
    // Details the engine sends as numbers and names: the program rounds the
    // bytes up to megabytes and names the token, whatever language it speaks.
    QTest::newRow("model over the engine's memory limit")
        << QStringLiteral("failed-because 4 model|tiny|engine-memory|1048577|0\nserve")
        << QStringLiteral("语音模型“tiny”无法载入：它需要的内存超过了语音引擎可用的内存（约需 2 MB，语音引擎的内存上限 ulimit -v "
                          "只剩 0 MB）。请提高这个上限，或换用较小的模型。")
        << R::Engine;
    QTest::newRow("model lacks a mark") << QStringLiteral("failed-because 4 model|tiny|missing-token|.\nserve")
                                        << QStringLiteral("语音模型“tiny”无法载入：tokens.txt 缺少标点“.”（模型不完整）") << R::Engine;
    QTest::newRow("runtime of another release") << QStringLiteral("failed-because 4 runtime-version|0.0.1|1.13.4\nserve")
                                                << QStringLiteral("自然语音的运行库 sherpa-onnx 版本为 0.0.1，本程序需要 1.13.4。"
                                                                  "请用 scripts/install-deps.sh 安装配套的版本。")
                                                << R::Engine;
    QTest::newRow("flite voice without the loader's words") << QStringLiteral("failed-because 0 flite-voice|slt|\nserve")
                                                            << QStringLiteral("Flite 无法载入语音 slt") << R::Engine;
    // A detail this program does not know (an engine of another build) is
    // kept in the sentence for a report.
    QTest::newRow("unknown detail") << QStringLiteral("failed-because 0 newer-thing|7\nserve")
                                    << QStringLiteral("语音引擎未能转换这段文字（newer-thing，7）。") << R::Engine;
  }
  void engineFaultsFailOnlyTheirRequest() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    fake_.play(QStringLiteral("hello\nspeak\nbegin\naudio 3000\n%1\nnext-start\nhello\nserve\n").arg(fault));
    Export e;
    openExport(e, QStringLiteral("fault.wav"));
    e.voice.Speak(QStringLiteral("出错的请求"), SVSFlagsAsync);
    QFETCH(TSpVoice::ErrorReason, reason);
    const Outcome failed = waitForEnd(e.voice);
    QVERIFY(failed.finished);
    QCOMPARE(failed.failure, message);
    QCOMPARE(e.voice.errorReason(), reason);
    QCOMPARE(e.voice.errorString(), message);
    QVERIFY(!e.voice.isBusy());
    // A new export on the same voice works and reports no stale failure.
    e.stream.Open(e.path);
    const int next = e.voice.Speak(QStringLiteral("四个字符"), SVSFlagsAsync);
    QSignalSpy ended(&e.voice, &TSpVoice::EndStream);
    const Outcome rendered = waitForEnd(e.voice);
    QCOMPARE(rendered.failure, QString());
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.at(0).at(0).toInt(), next);
    e.stream.Close();
    QCOMPARE(TestSupport::readWav(e.path).frames, 4 * 200);
    QCOMPARE(fake_.log().count(QStringLiteral("start")), 2);
  }

  // More audio than the output lets the engine send at once: the engine
  // waits for credit, gets it as the audio is written, and the whole request
  // arrives. Credit never runs further ahead than the output allows.
  void creditExhaustionIsWaitedOut() {
    constexpr long kSamples = 3'000'000;  // 136 s at 22050 Hz, far beyond what one grant allows
    fake_.play(QStringLiteral("hello\nspeak\nbegin\naudio %1 7\ndone\n").arg(kSamples));
    Export e;
    openExport(e, QStringLiteral("credit.wav"));
    e.voice.Speak(QStringLiteral("长"), SVSFlagsAsync);
    const Outcome outcome = waitForEnd(e.voice, 60000);
    QVERIFY(outcome.finished);
    QCOMPARE(outcome.failure, QString());
    e.stream.Close();
    const TestSupport::WavInfo wav = TestSupport::readWav(e.path);
    QCOMPARE(wav.frames, kSamples);
    qint64 granted = 0;
    int grants = 0;
    for (const QString& line : fake_.log()) {
      if (!line.startsWith(QStringLiteral("credit "))) continue;
      granted += line.mid(7).toLongLong();
      ++grants;
    }
    QVERIFY2(grants > 1, "the engine was never given more credit");
    QVERIFY(granted >= 2 * kSamples);
    // Granted at most what was sent plus one grant's worth of room ahead.
    QVERIFY2(granted <= 2 * kSamples + 30 * 22050 * 2, qPrintable(QString::number(granted)));
  }

  // An export is followed by its signals alone, all delivered from the
  // event loop: started, the length rendered word by word, the first failure,
  // and one finished, ok only when everything was rendered. A purged export
  // finishes not ok under its own number, so the export spoken right after
  // it can tell that signal from its own.
  void exportSignals_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("purge");
    QTest::addColumn<QString>("failure");
    QTest::newRow("rendered") << QStringLiteral("hello\nspeak\nbegin\naudio 500\nword 0 0 2\naudio 500\nword 500 2 2\ndone\n")
                              << false << QString();
    QTest::newRow("failed") << QStringLiteral("hello\nspeak\nbegin\naudio 500\nword 0 0 2\nfailed 合成出错\nserve\n")
                            << false << QStringLiteral("语音引擎出错：合成出错");
    QTest::newRow("purged, then the next export")
        << QStringLiteral("hello\nspeak\nbegin\nword 0 0 2\ncancel-wait\ndone\nserve\n") << true << QString();
  }
  void exportSignals() {
    QFETCH(QString, script);
    QFETCH(bool, purge);
    QFETCH(QString, failure);
    this->fake_.play(script);
    Export e;
    openExport(e, QStringLiteral("signals.wav"));
    QSignalSpy started(&e.voice, &TSpVoice::exportStarted);
    QSignalSpy progress(&e.voice, &TSpVoice::exportProgress);
    QSignalSpy failed(&e.voice, &TSpVoice::exportFailed);
    QSignalSpy finished(&e.voice, &TSpVoice::exportFinished);
    const int stream = e.voice.Speak(QStringLiteral("一二三四"), SVSFlagsAsync);
    int next = 0;
    if (purge) {
      QVERIFY(progress.wait(10000));
      e.voice.Speak(QString(), SVSFPurgeBeforeSpeak);
      next = e.voice.Speak(QStringLiteral("好"), SVSFlagsAsync);  // before the purge's signals arrive
    }
    QCOMPARE(finished.size(), 0);  // never from inside Speak
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), purge ? 2 : 1, 10000);
    QCOMPARE(started.value(0).value(0).toInt(), stream);
    QCOMPARE(progress.value(0), (QVariantList{stream, 2, 4}));
    if (!purge && failure.isEmpty()) QCOMPARE(progress.value(1), (QVariantList{stream, 4, 4}));
    QCOMPARE(finished.at(0).at(0).toInt(), stream);
    QCOMPARE(finished.at(0).at(1).toBool(), failure.isEmpty() && !purge);
    if (purge) QCOMPARE(finished.at(1), (QVariantList{next, true}));
    QCOMPARE(failed.size(), failure.isEmpty() ? 0 : 1);
    if (!failure.isEmpty()) {
      QCOMPARE(failed.at(0).at(0).toInt(), stream);
      QCOMPARE(failed.at(0).at(1).value<TSpVoice::ErrorReason>(), TSpVoice::ErrorReason::Engine);
      QCOMPARE(failed.at(0).at(2).toString(), failure);
    }
  }

  // An export finishes ok only once its file is complete under its name
  // (the flush, fsync and rename run on the stream's own thread). A file
  // that cannot take its name fails the export with the message for the
  // user, delivered like any other export failure, and nothing is left
  // beside what took the name.
  void exportFinishesWithTheFileComplete_data() {
    QTest::addColumn<bool>("nameTaken");
    QTest::addColumn<bool>("waitUntilDone");
    QTest::newRow("completed") << false << false;
    QTest::newRow("name taken meanwhile") << true << false;
    QTest::newRow("name taken meanwhile, waited for") << true << true;
  }
  void exportFinishesWithTheFileComplete() {
    QFETCH(bool, nameTaken);
    QFETCH(bool, waitUntilDone);
    fake_.play(QStringLiteral("hello\nspeak\nbegin\naudio 2205\nword 0 0 1\naudio 2205\ndone\n"));
    QTemporaryDir folder;
    Export e;
    e.voice.setEnginePath(FakeEngineScript::program());
    e.voice.setLimits(kLimits);
    e.path = folder.filePath(QStringLiteral("完成.wav"));
    e.stream.Format().setType(22);
    e.stream.Open(e.path);
    e.voice.setAudioOutputStream(&e.stream);
    QSignalSpy failed(&e.voice, &TSpVoice::exportFailed);
    std::optional<qint64> framesAtFinish;
    std::optional<bool> finishedOk;
    connect(&e.voice, &TSpVoice::exportFinished, this, [&](int, bool ok) {
      finishedOk = ok;
      framesAtFinish = QFileInfo(e.path).isFile() ? TestSupport::readWav(e.path).frames : -1;
    });
    const int stream = e.voice.Speak(QStringLiteral("完"), SVSFlagsAsync);
    if (nameTaken) QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("完成.wav/里面")));
    const QString expected = QStringLiteral("无法保存文件“%1”：").arg(e.path);
    if (waitUntilDone) {
      const Outcome outcome = waitForEnd(e.voice);
      QVERIFY2(outcome.failure.startsWith(expected), qPrintable(outcome.failure));
    }
    QTRY_VERIFY_WITH_TIMEOUT(finishedOk.has_value(), 20000);
    QVERIFY(!e.stream.isOpen());
    QCOMPARE(e.voice.state(), nameTaken ? TSpVoice::State::Error : TSpVoice::State::Ready);
    const QStringList left = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    QCOMPARE(left, QStringList{QStringLiteral("完成.wav")});
    if (!nameTaken) {
      QCOMPARE(*finishedOk, true);
      QCOMPARE(*framesAtFinish, qint64(4410));
      QCOMPARE(failed.size(), 0);
      return;
    }
    QCOMPARE(*finishedOk, false);
    QVERIFY(QFileInfo(e.path).isDir());
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(0).toInt(), stream);
    QCOMPARE(failed.at(0).at(1).value<TSpVoice::ErrorReason>(), TSpVoice::ErrorReason::OutputFile);
    const QString message = failed.at(0).at(2).toString();
    QVERIFY2(message.startsWith(expected), qPrintable(message));
  }

  // The one state the window follows: Synthesizing while an export renders,
  // Error once it failed and only until the next request, Paused from Pause
  // to Resume whatever else happens (Stop included).
  void stateFollowsRequestsFailuresAndPause() {
    fake_.play(QStringLiteral("hello\nspeak\nbegin\naudio 1000\ncrash\nnext-start\nhello\nserve\n"));
    Export e;
    openExport(e, QStringLiteral("state.wav"));
    QSignalSpy states(&e.voice, &TSpVoice::stateChanged);
    const auto seen = [&states] {
      QList<TSpVoice::State> out;
      for (const auto& args : states) out << args.at(0).value<TSpVoice::State>();
      return out;
    };
    using S = TSpVoice::State;
    QCOMPARE(e.voice.state(), S::Ready);
    e.voice.Speak(QStringLiteral("崩溃"), SVSFlagsAsync);
    QCOMPARE(e.voice.state(), S::Synthesizing);
    QVERIFY(!waitForEnd(e.voice).failure.isEmpty());
    QCOMPARE(e.voice.state(), S::Error);
    QTRY_COMPARE(seen(), (QList<S>{S::Synthesizing, S::Error}));
    states.clear();
    e.stream.Open(e.path);
    e.voice.Speak(QStringLiteral("好"), SVSFlagsAsync);
    QCOMPARE(e.voice.state(), S::Synthesizing);  // the failure is gone with the new request
    QCOMPARE(waitForEnd(e.voice).failure, QString());
    QCOMPARE(e.voice.state(), S::Ready);
    QTRY_COMPARE(seen(), (QList<S>{S::Synthesizing, S::Ready}));
    states.clear();

    e.voice.setAudioOutputStream(nullptr);
    e.voice.Pause();
    QCOMPARE(e.voice.state(), S::Paused);
    e.voice.Speak(QString(), SVSFPurgeBeforeSpeak);
    QCOMPARE(e.voice.state(), S::Paused);
    e.voice.Resume();
    QCOMPARE(e.voice.state(), S::Ready);
    QTRY_COMPARE(seen(), (QList<S>{S::Paused, S::Ready}));
  }
  // Speak never waits for an engine that is starting: requests wait in the
  // queue and are rendered in order once the engine has said Hello.
  void requestsWaitForASlowStart() {
    fake_.play(QStringLiteral("sleep 600\nhello\nserve\n"));
    Export e;
    openExport(e, QStringLiteral("slow-start.wav"));
    QSignalSpy ended(&e.voice, &TSpVoice::EndStream);
    QElapsedTimer clock;
    clock.start();
    const int a = e.voice.Speak(QStringLiteral("一二"), SVSFlagsAsync);
    const int b = e.voice.Speak(QStringLiteral("三"), SVSFlagsAsync);
    QVERIFY2(clock.elapsed() < 300, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(e.voice.state(), TSpVoice::State::Synthesizing);
    const Outcome outcome = waitForEnd(e.voice);
    QCOMPARE(outcome.failure, QString());
    QCOMPARE(ended.size(), 2);
    QCOMPARE(ended.at(0).at(0).toInt(), a);
    QCOMPARE(ended.at(1).at(0).toInt(), b);
    e.stream.Close();
    QCOMPARE(TestSupport::readWav(e.path).frames, 3 * 200);
  }

  // The queue is bounded as the engine's is: with four requests waiting the
  // next Speak is refused with a message and queues nothing; once the queue
  // is purged, requests are taken again.
  void queueIsBounded() {
    fake_.play(QStringLiteral("sleep 5000\nhello\nserve\n"));
    Export e;
    openExport(e, QStringLiteral("bounded.wav"));
    for (int i = 0; i < 4; ++i) QVERIFY(e.voice.Speak(QStringLiteral("等待"), SVSFlagsAsync) > 0);
    QString refusal;
    try {
      e.voice.Speak(QStringLiteral("多出来的"), SVSFlagsAsync);
    } catch (const std::runtime_error& error) {
      refusal = QString::fromUtf8(error.what());
    }
    QVERIFY2(refusal.startsWith(QStringLiteral("已有 4 段文字在等待朗读")), qPrintable(refusal));
    e.voice.Speak(QString(), SVSFPurgeBeforeSpeak);
    QVERIFY(e.voice.Speak(QStringLiteral("再来"), SVSFlagsAsync) > 0);
  }

  // An engine file that cannot be run says why, in the words of the file
  // itself rather than of the system call.
  void engineFileProblemsAreNamed_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QStringLiteral("missing-engine") << QStringLiteral("文件不存在");
    QTest::newRow("a folder") << QStringLiteral("engine-folder") << QStringLiteral("这是一个文件夹，不是程序");
    QTest::newRow("not executable") << QStringLiteral("plain-engine") << QStringLiteral("文件存在，但没有执行权限");
  }
  void engineFileProblemsAreNamed() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("engine-folder")));
    QFile plain(dir_.filePath(QStringLiteral("plain-engine")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write("#!/bin/sh\n");
    plain.close();
    QVERIFY(plain.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    const QString program = dir_.filePath(name);
    Vexlora::EngineProcess engine(program);
    QSignalSpy ready(&engine, &Vexlora::EngineProcess::ready);
    QSignalSpy failed(&engine, &Vexlora::EngineProcess::failed);
    engine.start(kLimits.engineStartMs, kLimits.voiceListMs);
    QTRY_VERIFY(!failed.isEmpty() || !ready.isEmpty());
    QVERIFY(ready.isEmpty());
    QCOMPARE(failed.first().first().toString(), QStringLiteral("无法启动语音引擎 %1：%2").arg(program, reason));
  }

  // An engine that cannot start fails the requests waiting for it, with
  // the reason; the voice starts a new engine for the next request.
  void startFailuresFailTheWaitingRequests_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("message");
    QTest::newRow("silent") << QStringLiteral("hang") << QStringLiteral("秒内没有应答");
    QTest::newRow("exit before Hello") << QStringLiteral("stderr 找不到语音数据\nexit 1")
                                       << QStringLiteral("语音引擎意外退出（退出码 1：找不到语音数据）");
    QTest::newRow("not Hello first") << QStringLiteral("begin")
                                     << QStringLiteral("语音引擎的应答无法识别：第一帧不是问候帧");
  }
  void startFailuresFailTheWaitingRequests() {
    QFETCH(QString, start);
    QFETCH(QString, message);
    fake_.play(start + QStringLiteral("\nnext-start\nhello\nserve\n"));
    Export e;
    openExport(e, QStringLiteral("start-failure.wav"));
    e.voice.Speak(QStringLiteral("一"), SVSFlagsAsync);
    e.voice.Speak(QStringLiteral("二"), SVSFlagsAsync);
    const Outcome failed = waitForEnd(e.voice);
    QVERIFY(failed.finished);
    QVERIFY2(failed.failure.contains(message), qPrintable(failed.failure));
    QVERIFY(!e.voice.isBusy());
    e.stream.Open(e.path);
    e.voice.Speak(QStringLiteral("三"), SVSFlagsAsync);
    QCOMPARE(waitForEnd(e.voice).failure, QString());
  }

  // The voices come from the engine's Hello, whichever output asks first.
  void voicesComeFromTheHello() {
    fake_.play(QStringLiteral("hello mandarin:22050 slt:16000\nserve\n"));
    Export e;
    openExport(e, QStringLiteral("voices.wav"));
    const ISpeechObjectTokens voices = TestSupport::listedVoices(e.voice);
    QCOMPARE(voices.Count(), 2);
    QCOMPARE(voices.Item(1).Id(), QStringLiteral("slt"));
    QCOMPARE(fake_.log().count(QStringLiteral("start")), 1);
  }
  // While reading is paused the engine runs out of credit and waits: that
  // is no hang. An engine that stops answering while it still holds credit
  // is one, paused or not. (Reading aloud: needs the sound server.)
  // A request may take longer than the hang limit to start (a large model
  // loading) as long as the engine says it is still working: empty Audio
  // frames keep it alive and leave nothing in the file. Silent for as long,
  // it is given up as hung.
  void stillWorkingIsNoHang_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("hung");
    QTest::newRow("still working") << QStringLiteral("hello\nspeak\nbegin\nworking 1500 200\naudio 2205\ndone\n") << false;
    QTest::newRow("silent") << QStringLiteral("hello\nspeak\nbegin\nsleep 1500\naudio 2205\ndone\n") << true;
  }
  void stillWorkingIsNoHang() {
    QFETCH(QString, script);
    QFETCH(bool, hung);
    this->fake_.play(script);
    Export e;
    openExport(e, QStringLiteral("slow-start.wav"));
    e.voice.Speak(QStringLiteral("模型载入很慢"), SVSFlagsAsync);
    const Outcome outcome = waitForEnd(e.voice);
    QVERIFY(outcome.finished);
    if (hung) {
      QVERIFY2(outcome.failure.startsWith(QStringLiteral("语音引擎无响应")), qPrintable(outcome.failure));
      return;
    }
    QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
    e.stream.Close();
    QCOMPARE(TestSupport::readWav(e.path).frames, 2205);
  }

  // The engine says it loads the voice's model: voiceLoading with the
  // voice's name, then voiceLoaded exactly once however the loading ends —
  // loaded (before the first words), failed, cancelled, or the engine dying
  // (the request fails with it). The loading of a piece is ended before the
  // next request's begins.
  void loadingIsReportedUntilItEnds_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("purge");
    QTest::addColumn<QString>("failure");
    const QString start = QStringLiteral("hello mandarin:22050 neural:22050\nspeak\nbegin\nloading\nworking 600 200\n");
    QTest::newRow("loaded") << start + QStringLiteral("loaded\nword 0 0 1\naudio 2205\ndone\n") << false << QString();
    QTest::newRow("failed") << start + QStringLiteral("failed 模型无法载入\n") << false << QStringLiteral("语音引擎出错：模型无法载入");
    // The engine cannot stop a load halfway: it ends the cancelled request
    // long after 停止, and the loading is over for the listeners at once.
    QTest::newRow("cancelled") << QStringLiteral("hello mandarin:22050 neural:22050\nspeak\nbegin\nloading\n"
                                                 "cancel-wait\nsleep 500\ndone\n")
                               << true << QString();
    QTest::newRow("engine died") << start + QStringLiteral("crash\n") << false << QStringLiteral("语音引擎意外退出");
  }
  void loadingIsReportedUntilItEnds() {
    QFETCH(QString, script);
    QFETCH(bool, purge);
    QFETCH(QString, failure);
    this->fake_.play(script + QStringLiteral("next-start\nhello mandarin:22050 neural:22050\nserve\n"));
    Export e;
    openExport(e, QStringLiteral("loading.wav"));
    e.voice.setVoice(TestSupport::listedVoices(e.voice).Item(1));
    QSignalSpy loading(&e.voice, &TSpVoice::voiceLoading);
    QSignalSpy loaded(&e.voice, &TSpVoice::voiceLoaded);
    QSignalSpy progress(&e.voice, &TSpVoice::exportProgress);
    qsizetype wordsWhenLoaded = -1;
    connect(&e.voice, &TSpVoice::voiceLoaded, this, [&] { wordsWhenLoaded = progress.size(); });
    const int stream = e.voice.Speak(QStringLiteral("模型载入"), SVSFlagsAsync);
    QVERIFY(loading.wait(5000));
    QCOMPARE(loading.first(), (QVariantList{stream, QStringLiteral("neural")}));
    QVERIFY(loaded.isEmpty());
    if (purge) {
      e.voice.Speak(QString(), SVSFPurgeBeforeSpeak);
      QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 1000);
      QVERIFY(e.voice.isBusy());  // the engine has not ended the request yet
    }
    const Outcome outcome = waitForEnd(e.voice);
    QVERIFY(outcome.finished);
    QVERIFY2(failure.isEmpty() ? outcome.failure.isEmpty() : outcome.failure.startsWith(failure), qPrintable(outcome.failure));
    QTRY_COMPARE(loaded.size(), 1);
    QCOMPARE(loaded.first().at(0).toInt(), stream);
    QCOMPARE(wordsWhenLoaded, 0);
    QCOMPARE(loading.size(), 1);
  }

  void hangWhilePaused_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("hung");
    QTest::newRow("waits for credit") << QStringLiteral("hello\nspeak\nbegin\naudio 2000000\ndone\n") << false;
    QTest::newRow("silent with credit") << QStringLiteral("hello\nspeak\nbegin\naudio 1000\nhang\n") << true;
  }
  void hangWhilePaused() {
    REQUIRE_SOUND_SERVER();
    QFETCH(QString, script);
    QFETCH(bool, hung);
    this->fake_.play(script);
    TSpVoice voice;
    voice.setEnginePath(FakeEngineScript::program());
    voice.setLimits(kLimits);
    QSignalSpy errors(&voice, &TSpVoice::errorOccurred);
    voice.Pause();
    voice.Speak(QStringLiteral("暂停中"), SVSFlagsAsync);
    // Well past the hang limit.
    const bool reported = errors.wait(3 * kLimits.hangMs);
    QCOMPARE(reported, hung);
    QCOMPARE(voice.state(), TSpVoice::State::Paused);
    if (hung) {
      QCOMPARE(errors.at(0).at(0).value<TSpVoice::ErrorReason>(), TSpVoice::ErrorReason::Engine);
      QVERIFY2(errors.at(0).at(1).toString().startsWith(QStringLiteral("语音引擎无响应")),
               qPrintable(errors.at(0).at(1).toString()));
    }
    voice.Speak(QString(), SVSFPurgeBeforeSpeak);
    voice.Resume();
    QTRY_VERIFY(!voice.isBusy());
    QCOMPARE(errors.size(), hung ? 1 : 0);
  }
};

QTEST_GUILESS_MAIN(TestSpeechScripted)
#include "tst_speech_scripted.moc"
