// The speech service through the real engine and the real sound server (the
// null sink named by VEXLORA_TEST_SINK; sound tests skip without it).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstdio>

#include "ProcessTable.h"
#include "SoundServer.h"
#include "SpeechLib_TLB.h"
#include "VoiceWaits.h"
#include "WavFile.h"

using TestSupport::WavInfo;

namespace {

// Lengths are chosen by purpose: the short text where only completion or order matters, the medium
// one where durations are measured, and the ten-fold long one where a request must still be
// running when the test acts on it.
const QString kShortText = QStringLiteral("中国人");
const QString kMediumText = QStringLiteral("今天天气很好，我们一起去公园散步。");
QString longText() { return kMediumText.repeated(10); }


// Waits for a signal argument: the stream number of a StartStream/EndStream.
bool waitForStream(QSignalSpy& spy, int stream, int timeoutMs = 30000) {
  // The spy keeps every signal since it was created, so the scan comes before any waiting: a
  // stream that started or ended before this call is found at once. A spy.wait alone would miss
  // it, as that only reports signals emitted while it runs.
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    for (const auto& args : spy) {
      if (args.at(0).toInt() == stream) return true;
    }
    if (clock.elapsed() > timeoutMs) return false;
    // The result is ignored on purpose. The wait runs the event loop so that signals can arrive,
    // and the next scan decides; 50 ms bounds how late the timeout is noticed.
    spy.wait(50);
  }
}

}  // namespace

// Each slot builds its own TSpVoice, so settings, queues and pauses do not carry over between
// tests; only the temporary directory is shared. A slot whose name ends in _data supplies the rows
// for the slot it is named after. Tests that play aloud start with REQUIRE_SOUND_SERVER, while
// those that only render to a file or read settings run without a server.
class TestSpeechService : public QObject {
  Q_OBJECT

 private:
  // Holds the rendered and recorded WAV files; it is deleted with its contents when the test
  // object goes.
  QTemporaryDir dir_;

  // Renders text through the file channel and measures the result.
  WavInfo render(TSpVoice& voice, const QString& text, int rate = 0, int volume = 100) {
    // The stream is local while the voice belongs to the caller, so the voice must be detached
    // from it before this method returns or throws.
    TSpFileStream stream;
    // The name depends only on rate and volume, for example render-6-100.wav, so a second render
    // with equal settings reuses the file. That works because the result has been measured before
    // the next call begins.
    const QString path = dir_.filePath(QStringLiteral("render-%1-%2.wav").arg(rate).arg(volume));
    stream.Format().setType(22);
    stream.Open(path);
    voice.setAudioOutputStream(&stream);
    // Both settings stay on the voice afterwards. Tests that render with the defaults and then
    // play aloud therefore play at rate 0 and volume 100, the same settings as the measured file.
    voice.setRate(rate);
    voice.setVolume(volume);
    voice.Speak(text, SVSFlagsAsync);
    const bool done = TestSupport::waitUntilDone(voice, 60000);
    // Detached before the timeout check, so the throw below does not leave the voice pointing at a
    // destroyed stream. With no stream set, later requests go to the sound server again.
    voice.setAudioOutputStream(nullptr);
    // An exception, because a failing QVERIFY leaves by a plain return, which a method returning
    // WavInfo cannot use.
    if (!done) throw std::runtime_error("export did not finish");
    stream.Close();
    return TestSupport::readWav(path);
  }

 private slots:
  void voicesAreStableWithMandarinFirst() {
    TSpVoice voice;
    voice.setEventInterests(SVEAllEvents);
    QCOMPARE(voice.EventInterests(), SVEAllEvents);
    const ISpeechObjectTokens first = TestSupport::listedVoices(voice);
    const ISpeechObjectTokens second = TestSupport::listedVoices(voice);
    QVERIFY(first.Count() > 1);
    // Equal counts are established first, so the loop can index both lists with the same i.
    QCOMPARE(second.Count(), first.Count());
    for (int i = 0; i < first.Count(); ++i) {
      QCOMPARE(second.Item(i).GetDescription(0), first.Item(i).GetDescription(0));
      QCOMPARE(first.Item(i).index(), i);
    }
    QVERIFY2(first.Item(0).GetDescription().contains(QStringLiteral("普通话")),
             qPrintable(first.Item(0).GetDescription()));
    // Both ends are checked: -1 and Count() are the nearest indexes outside 0 to Count() - 1.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, first.Item(-1));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, first.Item(first.Count()));
  }

  void outOfRangeSettingsThrow_data() {
    // The rows sit on both sides of each limit: rate accepts -10 to 10 and volume 0 to 100, ends
    // included.
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("rate -11") << "rate" << -11 << false;
    QTest::newRow("rate -10") << "rate" << -10 << true;
    QTest::newRow("rate 10") << "rate" << 10 << true;
    QTest::newRow("rate 11") << "rate" << 11 << false;
    QTest::newRow("volume -1") << "volume" << -1 << false;
    QTest::newRow("volume 0") << "volume" << 0 << true;
    QTest::newRow("volume 100") << "volume" << 100 << true;
    QTest::newRow("volume 101") << "volume" << 101 << false;
  }

  void outOfRangeSettingsThrow() {
    QFETCH(QString, setting);
    QFETCH(int, value);
    QFETCH(bool, accepted);
    TSpVoice voice;
    // The starting values 3 and 40 appear in no row, so a rejected value that was stored anyway,
    // or a reset to some default, would show.
    voice.setRate(3);
    voice.setVolume(40);
    bool threw = false;
    try {
      setting == QLatin1String("rate") ? voice.setRate(value) : voice.setVolume(value);
    } catch (const std::runtime_error&) {
      threw = true;
    }
    QCOMPARE(!threw, accepted);
    // A rejected call must leave the old value: setRate(11) throws and Rate() still gives 3, while
    // setRate(10) is accepted and reads back 10.
    QCOMPARE(setting == QLatin1String("rate") ? voice.Rate() : voice.Volume(),
             accepted ? value : (setting == QLatin1String("rate") ? 3 : 40));
  }

  void rateAndVolumeChangeRenderedAudio_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("volume");
    QTest::addColumn<double>("minLength");  // relative to rate 0, volume 100
    QTest::addColumn<double>("maxLength");
    QTest::addColumn<double>("minLoudness");
    QTest::addColumn<double>("maxLoudness");
    // Limits are ratios to the base rendering. If that lasts 4 s, this row accepts 0.8 s to 3.4 s.
    // The volume rows allow only 2 percent change in length, since volume must not affect timing.
    QTest::newRow("faster") << 6 << 100 << 0.2 << 0.85 << 0.7 << 1.4;
    QTest::newRow("slower") << -6 << 100 << 1.2 << 5.0 << 0.7 << 1.4;
    QTest::newRow("half volume") << 0 << 50 << 0.98 << 1.02 << 0.45 << 0.55;
    // Minimum and maximum loudness are both 0, so the samples must be exactly silent while the
    // length is kept.
    QTest::newRow("silent") << 0 << 0 << 0.98 << 1.02 << 0.0 << 0.0;
  }

  void rateAndVolumeChangeRenderedAudio() {
    QFETCH(int, rate);
    QFETCH(int, volume);
    QFETCH(double, minLength);
    QFETCH(double, maxLength);
    QFETCH(double, minLoudness);
    QFETCH(double, maxLoudness);
    TSpVoice voice;
    const WavInfo base = render(voice, kMediumText);
    const WavInfo changed = render(voice, kMediumText, rate, volume);
    // Checked before the divisions: an empty or silent base would make the ratios meaningless.
    QVERIFY(base.seconds() > 1.0 && base.rms > 0.01);
    const double length = changed.seconds() / base.seconds();
    const double loudness = changed.rms / base.rms;
    QVERIFY2(length >= minLength && length <= maxLength, qPrintable(QString::number(length)));
    QVERIFY2(loudness >= minLoudness && loudness <= maxLoudness, qPrintable(QString::number(loudness)));
  }

  void requestsPlayInOrder() {
    REQUIRE_SOUND_SERVER();
    TSpVoice voice;
    // Rendered before the spies exist, because an export emits stream signals too and would upset
    // the counts below.
    const double seconds = render(voice, kShortText).seconds();
    QSignalSpy started(&voice, &TSpVoice::StartStream);
    QSignalSpy ended(&voice, &TSpVoice::EndStream);
    QElapsedTimer clock;
    clock.start();
    const int a = voice.Speak(kShortText, SVSFlagsAsync);
    const int b = voice.Speak(kShortText, SVSFlagsAsync);
    // Stream numbers grow with each request, which is how the signals are matched to a and b.
    QVERIFY(b > a);
    QVERIFY(voice.isBusy());
    QVERIFY(TestSupport::waitUntilDone(voice, 30000));
    QVERIFY(!voice.isBusy());
    QCOMPARE(started.size(), 2);
    QCOMPARE(ended.size(), 2);
    QCOMPARE(started.at(0).at(0).toInt(), a);
    QCOMPARE(ended.at(0).at(0).toInt(), a);
    QCOMPARE(ended.at(1).at(0).toInt(), b);
    // One after the other, not mixed: playing both takes the time of both.
    QVERIFY2(clock.elapsed() >= 2 * seconds * 1000 - 150, qPrintable(QString::number(clock.elapsed())));
  }

  void purgeDiscardsPlayingAndQueued() {
    REQUIRE_SOUND_SERVER();
    TSpVoice voice;
    QSignalSpy started(&voice, &TSpVoice::StartStream);
    QSignalSpy ended(&voice, &TSpVoice::EndStream);
    const int a = voice.Speak(longText(), SVSFlagsAsync);
    voice.Speak(longText(), SVSFlagsAsync);
    // Purging only after the first stream has started covers both cases at once: one request
    // playing, one still queued.
    QVERIFY(waitForStream(started, a));
    // Empty text with the purge flag only clears the queue; it creates no stream, hence the 0.
    QCOMPARE(voice.Speak(QString(), SVSFPurgeBeforeSpeak), 0);
    QVERIFY(TestSupport::waitUntilDone(voice, 5000));
    QVERIFY(!voice.isBusy());
    // Runs the event loop a little longer so that a late signal would still be counted.
    QTest::qWait(300);
    // A purged request emits no EndStream, and the single StartStream shows that the queued one
    // never began.
    QCOMPARE(ended.size(), 0);
    QCOMPARE(started.size(), 1);
    // The voice goes on working afterwards.
    const int c = voice.Speak(kShortText, SVSFPurgeBeforeSpeak);
    QVERIFY(waitForStream(ended, c));
  }

  void pauseHoldsAndResumeLosesNothing() {
    REQUIRE_SOUND_SERVER();
    TSpVoice voice;
    const double seconds = render(voice, kMediumText).seconds();
    QSignalSpy started(&voice, &TSpVoice::StartStream);
    QSignalSpy ended(&voice, &TSpVoice::EndStream);
    QSignalSpy words(&voice, &TSpVoice::Word);
    const int a = voice.Speak(kMediumText, SVSFlagsAsync);
    QVERIFY(waitForStream(started, a));
    QElapsedTimer clock;
    clock.start();
    // Paused once the reading is under way: its first words heard.
    QVERIFY(QTest::qWaitFor([&] { return words.size() >= 2; }, 5000));
    voice.Pause();
    const qint64 pausedAt = clock.elapsed();
    // Taken right after Pause; any word signalled during the 1.5 s that follows would raise the
    // count and fail the test.
    const qsizetype wordsBefore = words.size();
    QTest::qWait(1500);
    QCOMPARE(words.size(), wordsBefore);
    QCOMPARE(ended.size(), 0);
    QVERIFY(voice.isBusy());
    const qint64 pausedFor = clock.elapsed() - pausedAt;
    voice.Resume();
    QVERIFY(waitForStream(ended, a));
    QVERIFY(words.size() > wordsBefore);
    // The pause is taken out of the elapsed time. For a text of 4 s, 5.5 s on the clock less 1.5 s
    // paused gives 4 s. Audio dropped at the pause would make this shorter, and audio repeated
    // would make it longer.
    const double played = (clock.elapsed() - pausedFor) / 1000.0;
    QVERIFY2(std::abs(played - seconds) < 0.4, qPrintable(QStringLiteral("%1 vs %2").arg(played).arg(seconds)));
  }

  void purgeKeepsVoicePaused() {
    REQUIRE_SOUND_SERVER();
    TSpVoice voice;
    QSignalSpy ended(&voice, &TSpVoice::EndStream);
    // Paused before anything is queued, so neither request may play until Resume, even though a
    // purge comes between them.
    voice.Pause();
    voice.Speak(kShortText, SVSFlagsAsync);
    voice.Speak(QString(), SVSFPurgeBeforeSpeak);
    const int b = voice.Speak(kShortText, SVSFlagsAsync);
    QTest::qWait(1500);
    QCOMPARE(ended.size(), 0);
    voice.Resume();
    QVERIFY(waitForStream(ended, b));
    // Just one end: the request purged during the pause does not come back on Resume.
    QCOMPARE(ended.size(), 1);
  }

  // Speak returns at once and the failure comes by errorOccurred, as
  // AudioDevice with a clear message.
  void withoutSoundServerSpeakFails() {
    // A child process is used because the changed environment must apply to a whole process. It
    // runs this same binary, which main turns into a single Speak call.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This directory is never created, so no server socket can be found through it, and
    // PULSE_SERVER names a path that does not exist either.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("no-runtime")));
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent/pulse/native"));
    env.insert(QStringLiteral("VEXLORA_SPEAK_ONCE"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    // Longer than the child needs at most for its own limits, about 1 s for Speak and 10 s for the
    // error.
    QVERIFY(child.waitForFinished(30000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    QCOMPARE(child.exitCode(), 3);
    QVERIFY2(out.startsWith(QStringLiteral("无法打开音频设备")), qPrintable(out));
  }

  // The engine dies (SIGKILL) or stops answering (SIGSTOP) mid-request: the
  // request fails with a clear error, no engine is left behind, and the next
  // request starts a fresh engine.
  void engineFaultFailsRequestAndNextWorks_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("message");
    QTest::newRow("killed") << int(SIGKILL) << QStringLiteral("语音引擎意外退出");
    QTest::newRow("hung") << int(SIGSTOP) << QStringLiteral("语音引擎无响应");
  }
  void engineFaultFailsRequestAndNextWorks() {
    REQUIRE_SOUND_SERVER();
    QFETCH(int, signal);
    QFETCH(QString, message);
    TSpVoice voice;
    QSignalSpy started(&voice, &TSpVoice::StartStream);
    QSignalSpy ended(&voice, &TSpVoice::EndStream);
    QSignalSpy errors(&voice, &TSpVoice::errorOccurred);
    const int a = voice.Speak(longText(), SVSFlagsAsync);
    QVERIFY(waitForStream(started, a));
    // Looked up after StartStream, when the engine is surely running. Exactly one is required, so
    // the signal below hits the engine serving this request.
    const QList<pid_t> engines = TestSupport::ownEngines();
    QCOMPARE(engines.size(), 1);
    ::kill(engines.first(), signal);
    // The wait has to be long enough for a stopped engine to be noticed as unresponsive, not just
    // for a killed one.
    QVERIFY(errors.wait(30000));
    QCOMPARE(errors.at(0).at(0).value<TSpVoice::ErrorReason>(), TSpVoice::ErrorReason::Engine);
    QVERIFY2(errors.at(0).at(1).toString().contains(message), qPrintable(errors.at(0).at(1).toString()));
    // After a failed request waitUntilDone throws instead of returning false, so callers can tell
    // failure from a timeout.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, TestSupport::waitUntilDone(voice, 30000));
    // A process stopped by SIGSTOP does not exit by itself, so in the hung case this passes only
    // if the service gets rid of it.
    QTRY_VERIFY_WITH_TIMEOUT(TestSupport::ownEngines().isEmpty(), 5000);
    const int b = voice.Speak(kShortText, SVSFPurgeBeforeSpeak);
    QVERIFY(waitForStream(ended, b));
    // Still the one error from the fault: the new request added none.
    QCOMPARE(errors.size(), 1);
  }

  void exportWhileReadingPaused() {
    REQUIRE_SOUND_SERVER();
    TSpVoice voice;
    QSignalSpy started(&voice, &TSpVoice::StartStream);
    QSignalSpy ended(&voice, &TSpVoice::EndStream);
    const int a = voice.Speak(longText(), SVSFlagsAsync);
    QVERIFY(waitForStream(started, a));
    voice.Pause();
    // The export renders only its own text and is not held up.
    const WavInfo exported = render(voice, kShortText);
    // The reference comes from a fresh voice with nothing queued. Equal frame counts show that
    // none of the paused text got into the export.
    const WavInfo alone = [&] { TSpVoice other; return render(other, kShortText); }();
    QCOMPARE(exported.frames, alone.frames);
    QVERIFY(ended.size() >= 1);  // the export's own stream
    for (const auto& args : ended) QVERIFY(args.at(0).toInt() != a);
    // The reading is still there, still paused.
    QVERIFY(voice.isBusy());
    // False here means the wait timed out, as it must while the reading is paused.
    QVERIFY(!TestSupport::waitUntilDone(voice, 1000));
    voice.Resume();
    voice.Speak(QString(), SVSFPurgeBeforeSpeak);
    QVERIFY(TestSupport::waitUntilDone(voice, 5000));
  }

  void speechReachesNullSink() {
    REQUIRE_SOUND_SERVER();
    TSpVoice voice;
    const WavInfo rendered = render(voice, kMediumText);
    const QString recording = dir_.filePath(QStringLiteral("monitor.wav"));
    QProcess recorder;
    QVERIFY2(TestSupport::startRecordingSink(recorder, recording), "parecord did not start");
    // Gives the recorder time to begin capturing; the wait after speaking does the same for the
    // tail of the sound.
    QTest::qWait(300);
    voice.Speak(kMediumText, SVSFlagsAsync);
    QVERIFY(TestSupport::waitUntilDone(voice, 30000));
    QTest::qWait(300);
    recorder.terminate();
    // The recorder must have exited before its file is read.
    QVERIFY(recorder.waitForFinished(5000));
    const WavInfo heard = TestSupport::readWav(recording);
    QVERIFY(heard.seconds() >= rendered.seconds());
    // Others may play on the sink too: only require our own sound to be there.
    QVERIFY2(heard.activeSeconds >= 0.8 * rendered.activeSeconds,
             qPrintable(QStringLiteral("%1 s of sound recorded, %2 s rendered").arg(heard.activeSeconds).arg(rendered.activeSeconds)));
  }
};

// With VEXLORA_SPEAK_ONCE set, the test binary only speaks once and reports
// the first error: exit 3 and the message for an AudioDevice error that came
// by errorOccurred, 2 when Speak threw or held the caller up, 4 for another
// reason, 0 when no error came.
int main(int argc, char** argv) {
  // Tested before QTest is involved, so the child started by withoutSoundServerSpeakFails does not
  // run the whole suite again.
  if (qEnvironmentVariableIsSet("VEXLORA_SPEAK_ONCE")) {
    QCoreApplication app(argc, argv);
    TSpVoice voice;
    QSignalSpy errors(&voice, &TSpVoice::errorOccurred);
    QElapsedTimer call;
    call.start();
    try {
      voice.Speak(kShortText, SVSFlagsAsync);
    } catch (const std::exception& e) {
      std::printf("%s", e.what());
      return 2;
    }
    // Speak with SVSFlagsAsync has to return promptly; more than a second counts as blocking the
    // caller.
    if (call.elapsed() > 1000) return 2;
    // The wait runs the event loop and sees only errors emitted from here on, so it checks that
    // the failure is delivered after Speak has returned.
    if (!errors.wait(10000)) return 0;
    std::printf("%s", qPrintable(errors.at(0).at(1).toString()));
    return errors.at(0).at(0).value<TSpVoice::ErrorReason>() == TSpVoice::ErrorReason::AudioDevice ? 3 : 4;
  }
  QCoreApplication app(argc, argv);
  TestSpeechService test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_speech_service.moc"
