// Requests, cancels, flow control and the end of the engine process.
#include <QFile>
#include <QTest>

#include "EngineClient.h"

namespace EP = Vexlora::EngineProtocol;

namespace {

// One sentence is 18 UTF-16 units, so 2000 of them make 36000.
std::u16string longChinese(int sentences) {
  std::u16string text;
  for (int i = 0; i < sentences; ++i) text += u"今天天气很好，我们一起去公园散步吧。";
  return text;
}

// CPU time (user + system, in clock ticks) the process has used.
long cpuTicks(qint64 pid) {
  QFile stat(QString("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray line = stat.readAll();
  // The command name stands in parentheses and may itself hold spaces or parentheses, so the split
  // starts after the last one. The process state is then index 0, which puts utime, field 14 of
  // the line, at index 11 and stime at 12.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  return fields.value(11).toLong() + fields.value(12).toLong();  // utime, stime
}

}  // namespace

// Each test starts its own engine, so credit, queue and request numbers begin afresh. Several
// withhold credit on purpose: a long request then begins but cannot finish, which holds the engine
// in a known state while the test acts on it.
class TestEngineControl : public QObject {
  Q_OBJECT
 private slots:
  void cancelStopsTheRequestInProgress_data() {
    QTest::addColumn<std::string>("voice");
    QTest::newRow("espeak") << std::string("mandarin");
    QTest::newRow("flite") << std::string("flite:slt");
  }
  void cancelStopsTheRequestInProgress() {
    QFETCH(std::string, voice);
    EngineClient engine;
    const int index = engine.voiceIndex(voice);
    QVERIFY(index >= 0);
    std::u16string longEnglish;
    for (int i = 0; i < 2000; ++i) longEnglish += u"The weather is fine today, so we walk in the park. ";
    engine.credit(EngineClient::kGenerousCredit);
    engine.speak(1, index, 0, voice == "mandarin" ? longChinese(2000) : longEnglish);
    // Waiting for the first samples makes sure the cancel meets a request that is already
    // producing audio, not one still queued.
    QVERIFY(engine.pumpUntil([&] { return !engine.result(1).samples.empty(); }, 20000));
    engine.cancel(1);
    QVERIFY(engine.waitForEnd(1, 10000));
    QCOMPARE(engine.result(1).cancelled, std::optional<bool>(true));
    // Keeps reading after the end, since a stray audio frame could only be counted if it is read.
    engine.pump(300);
    QCOMPARE(engine.result(1).audioFramesAfterEnd, 0);
    QVERIFY(engine.result(1).seconds() < 2000.0);  // far from the whole text

    // The same process has to render a new request in full after the cancel.
    const EngineClient::Result next = engine.render(index, 0, u"hello");
    QCOMPARE(next.cancelled, std::optional<bool>(false));
    QVERIFY(!next.samples.empty());
  }

  void cancelDropsAQueuedRequest() {
    EngineClient engine;
    const int mandarin = engine.voiceIndex("mandarin");
    engine.speak(1, mandarin, 0, longChinese(200));  // no credit: stays in progress
    engine.speak(2, mandarin, 0, u"第二个请求");
    engine.speak(3, mandarin, 0, u"第三个请求");
    engine.cancel(2);
    // Request 1 is still held up without credit here, so this passes only if a queued request is
    // cancelled without waiting for its turn.
    QVERIFY(engine.waitForEnd(2, 10000));
    QCOMPARE(engine.result(2).cancelled, std::optional<bool>(true));
    QVERIFY(!engine.result(2).begun);
    QVERIFY(!engine.result(1).ended());

    // Cancelled before credit is granted, so the long text is not rendered ahead of request 3.
    engine.cancel(1);
    engine.credit(EngineClient::kGenerousCredit);
    QVERIFY(engine.waitForEnd(3));
    QCOMPARE(engine.result(1).cancelled, std::optional<bool>(true));
    QCOMPARE(engine.result(3).cancelled, std::optional<bool>(false));
    QVERIFY(engine.result(2).samples.empty());
    QVERIFY(!engine.result(3).samples.empty());
  }

  // One request in progress and four waiting: the next is refused at once
  // with a Failed frame naming the cause, the others are untouched, and a
  // place freed by a cancel is taken again.
  void refusesRequestsBeyondTheQueueBound() {
    EngineClient engine;
    const int mandarin = engine.voiceIndex("mandarin");
    engine.speak(1, mandarin, 0, longChinese(200));  // no credit: stays in progress
    // Request 1 must have begun before the others are sent; only then do 2 to 5 fill the four
    // waiting places and 6 become the one too many.
    QVERIFY(engine.pumpUntil([&] { return engine.result(1).begun; }, 10000));
    for (std::uint32_t r = 2; r <= 5; ++r) engine.speak(r, mandarin, 0, u"等待中的请求");
    engine.speak(6, mandarin, 0, u"多出来的请求");
    QVERIFY(engine.waitForEnd(6, 10000));
    QCOMPARE(engine.result(6).failureReason, Vexlora::EngineProtocol::FailureReason::Busy);
    QCOMPARE(engine.result(6).failureFields, std::vector<std::string>{"5"});
    QVERIFY(!engine.result(6).begun);
    for (std::uint32_t r = 1; r <= 5; ++r) QVERIFY(!engine.result(r).ended());

    engine.cancel(5);
    // Once the end of request 5 has been read, its place is known to be free for request 7.
    QVERIFY(engine.waitForEnd(5, 10000));
    engine.speak(7, mandarin, 0, u"第七个请求");
    // Request 1 heads the queue, so it has to go before the waiting ones can be rendered.
    engine.cancel(1);
    engine.credit(EngineClient::kGenerousCredit);
    QVERIFY(engine.waitForEnd(7));
    QCOMPARE(engine.result(7).cancelled, std::optional<bool>(false));
    QVERIFY(!engine.result(7).samples.empty());
    // No separate wait is made for 2 to 4: they were queued before 7 and are expected to have
    // ended before it.
    for (std::uint32_t r = 2; r <= 4; ++r) QCOMPARE(engine.result(r).cancelled, std::optional<bool>(false));
  }

  // The engine sends no more audio than granted plus one frame, then waits
  // without spinning, and goes on when granted more.
  void audioWaitsForCredit_data() {
    QTest::addColumn<std::string>("voice");
    QTest::newRow("espeak") << std::string("mandarin");
    QTest::newRow("flite") << std::string("flite:slt");
  }
  void audioWaitsForCredit() {
    QFETCH(std::string, voice);
    EngineClient engine;
    const int index = engine.voiceIndex(voice);
    QVERIFY(index >= 0);
    // The flite text opens with 500 letters in a row without a space, so the limit on frame size
    // is tested on one very long word as well.
    const std::u16string text = voice == "mandarin" ? longChinese(100) : std::u16string(500, u'a') + u" long text.";
    constexpr std::uint32_t kGranted = 10000;
    engine.speak(1, index, 0, text);
    engine.pump(500);
    // Begin arrives although nothing has been granted; credit holds back the audio alone.
    QVERIFY(engine.result(1).begun);
    QVERIFY(engine.result(1).samples.empty());  // credit starts at 0

    engine.credit(kGranted);
    // This first second lets the granted audio arrive and the engine come to rest; only the second
    // one below is measured for CPU time.
    engine.pump(1000);
    const long ticksBefore = cpuTicks(engine.process().processId());
    engine.pump(1000);
    const long ticksWaiting = cpuTicks(engine.process().processId()) - ticksBefore;
    const std::size_t bytes = engine.result(1).samples.size() * 2;
    QVERIFY2(bytes > 0, "no audio after credit");
    // The limit is 10000 + 4096 * 2 = 18192 bytes, as one full frame of 16-bit samples may go
    // beyond the grant.
    QVERIFY2(bytes <= kGranted + 4096 * 2, qPrintable(QString("sent %1 bytes for %2 of credit").arg(bytes).arg(kGranted)));
    QVERIFY(engine.result(1).largestAudioFrame <= 4096);
    QVERIFY(!engine.result(1).ended());
    // At the usual 100 ticks a second, 30 ticks are 0.3 s of CPU time in the one-second wait; a
    // loop that polls without sleeping would use far more.
    QVERIFY2(ticksWaiting >= 0 && ticksWaiting < 30, qPrintable(QString("%1 ticks while waiting").arg(ticksWaiting)));

    engine.credit(kGranted);
    engine.pump(1000);
    QVERIFY(engine.result(1).samples.size() * 2 > bytes);
  }

  void unknownVoiceFailsOnlyThatRequest() {
    EngineClient engine;
    engine.credit(EngineClient::kGenerousCredit);
    // The catalog's size is the first index past its end: with 3 voices, 0 to 2 are valid and 3 is
    // not.
    engine.speak(1, std::uint32_t(engine.voices().size()), 0, u"你好");
    QVERIFY(engine.waitForEnd(1));
    QVERIFY(engine.result(1).failure.has_value());
    QVERIFY(!engine.result(1).begun);
    // The reason and the index asked for; the program words them.
    QCOMPARE(engine.result(1).failureReason, Vexlora::EngineProtocol::FailureReason::UnknownVoice);
    QCOMPARE(engine.result(1).failureFields, std::vector<std::string>{std::to_string(engine.voices().size())});

    const EngineClient::Result next = engine.render(engine.voiceIndex("mandarin"), 0, u"你好");
    QCOMPARE(next.cancelled, std::optional<bool>(false));
  }

  void closingInputEndsTheProcess_data() {
    QTest::addColumn<bool>("busy");
    QTest::newRow("idle") << false;
    QTest::newRow("waiting for credit") << true;
  }
  void closingInputEndsTheProcess() {
    QFETCH(bool, busy);
    EngineClient engine;
    if (busy) {
      // No credit is granted, so the request begins and then stalls; the engine has to notice the
      // closed input while it waits for credit.
      engine.speak(1, engine.voiceIndex("mandarin"), 0, longChinese(100));
      engine.pump(300);
      QVERIFY(engine.result(1).begun);
    }
    engine.closeInput();
    QVERIFY(engine.process().waitForFinished(10000));
  }

  void badFrameEndsTheProcess() {
    EngineClient engine;
    // Shows that the engine had started properly, so the exit checked below follows from the bad
    // frame.
    QVERIFY(!engine.voices().empty());
    // The length is given because the bytes include zeros; built from the literal alone, the
    // string would stop after its first byte.
    engine.sendRaw(std::string("\x05\x00\x00\x00\x63\x00\x00\x00\x00", 9));  // unknown frame type
    QVERIFY(engine.process().waitForFinished(10000));
    // A non-zero code tells this end apart from a normal exit; it can be read only once the
    // process has finished.
    QVERIFY(engine.process().exitCode() != 0);
  }
};

// Creates a QCoreApplication, which EngineClient needs to find the engine beside the test, and
// needs no display.
QTEST_GUILESS_MAIN(TestEngineControl)
#include "tst_engine_control.moc"
