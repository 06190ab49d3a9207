// A long request rendered by several engine processes at once (--jobs):
// the same samples and word events as one helper process renders, a cancel
// that stops every process, and a helper that dies failing only its request.
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include "EngineClient.h"

namespace EP = Vexlora::EngineProtocol;

namespace {

std::u16string repeat(const std::u16string& part, int times) {
  std::u16string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

// The processes the engine started itself.
QList<qint64> childrenOf(qint64 pid) {
  QList<qint64> out;
  const QDir tasks(QString("/proc/%1/task").arg(pid));
  for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile file(tasks.filePath(task + "/children"));
    if (!file.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& id : file.readAll().split(' ')) {
      if (!id.trimmed().isEmpty()) out << id.trimmed().toLongLong();
    }
  }
  return out;
}

bool sameWords(const std::vector<EP::WordEvent>& a, const std::vector<EP::WordEvent>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].sampleOffset != b[i].sampleOffset || a[i].textPosition != b[i].textPosition ||
        a[i].textLength != b[i].textLength) {
      qWarning("word %zu: %llu %u+%u against %llu %u+%u", i, (unsigned long long)a[i].sampleOffset, a[i].textPosition,
               a[i].textLength, (unsigned long long)b[i].sampleOffset, b[i].textPosition, b[i].textLength);
      return false;
    }
  }
  return true;
}

}  // namespace

class TestEngineParallel : public QObject {
  Q_OBJECT
 private slots:
  // Every text is several pieces long (a piece is at most 2,000 characters).
  void sameAudioInOneOrThreeProcesses_data() {
    QTest::addColumn<std::string>("voice");
    QTest::addColumn<std::u16string>("text");
    QTest::newRow("Chinese prose with pauses")
        << std::string("mandarin")
        << repeat(u"春天来了，山上的雪慢慢化了……小河里的水又开始流动。“你看！”她指着远处说——那是一片新绿。\n\n"
                  u"我们走了很久；路边的花开得正好、草也长高了。",
                  80);
    // Pieces cut after Latin words, numbers and a surrogate pair, and one
    // run without any sentence mark, cut between words.
    QTest::newRow("pieces ending in Latin words and numbers")
        << std::string("mandarin")
        << repeat(u"他在2024年用 Python 3.5 写了 12 个程序，一共 1,280 行 code. 价格是 99.5 元 USB OK. 𠀀字 \n", 60) +
               repeat(u"word 123 test 4567 ", 300);
    // A family name established in the first piece (姓解) is read the same
    // in every later piece: the pieces carry the names learned before them.
    QTest::newRow("a name established in the first piece")
        << std::string("mandarin") << u"新同事姓解。" + repeat(u"小解今天来得很早，大家都说小解很热心。", 215);
    QTest::newRow("English, espeak-ng")
        << std::string("espeak:en")
        << repeat(u"The weather is fine today, so we walk in the park. It is 3:45 and 12.5 degrees! Isn't it? ", 70);
    QTest::newRow("English, flite")
        << std::string("flite:slt") << repeat(u"The weather is fine today, so we walk in the park. Number 42 next. ", 70);
  }
  void sameAudioInOneOrThreeProcesses() {
    QFETCH(std::string, voice);
    QFETCH(std::u16string, text);
    QVERIFY(text.size() > 4000);
    EngineClient one({}, 30000, {"--jobs", "1"});
    EngineClient three({}, 30000, {"--jobs", "3"});
    const int index = one.voiceIndex(voice);
    QVERIFY(index >= 0);
    QCOMPARE(three.voiceIndex(voice), index);
    const EngineClient::Result alone = one.render(index, 2, text);
    const EngineClient::Result shared = three.render(index, 2, text);
    QCOMPARE(alone.cancelled, std::optional<bool>(false));
    QCOMPARE(shared.cancelled, std::optional<bool>(false));
    QCOMPARE(childrenOf(one.process().processId()).size(), 1);
    QCOMPARE(childrenOf(three.process().processId()).size(), 3);
    QVERIFY(!alone.samples.empty());
    QCOMPARE(shared.samples.size(), alone.samples.size());
    QVERIFY(shared.samples == alone.samples);
    QVERIFY(alone.words.size() > 100);
    QVERIFY(sameWords(shared.words, alone.words));
    // The word positions cover the whole text, in order.
    QVERIFY(alone.words.back().textPosition > text.size() * 9 / 10);
  }

  // Helpers keep the voice of their first piece loaded; another voice gets
  // helpers of its own, and its audio does not depend on what came before.
  void anotherVoiceGetsHelpersOfItsOwn() {
    EngineClient engine({}, 30000, {"--jobs", "2"});
    const std::u16string chinese = repeat(u"今天天气很好，我们一起去公园散步吧。", 60);
    QCOMPARE(engine.render(engine.voiceIndex("espeak:en"), 0, repeat(u"One more sentence here. ", 60)).cancelled,
             std::optional<bool>(false));
    const QList<qint64> english = childrenOf(engine.process().processId());
    const EngineClient::Result shared = engine.render(engine.voiceIndex("mandarin"), 0, chinese);
    QCOMPARE(shared.cancelled, std::optional<bool>(false));
    const QList<qint64> mandarin = childrenOf(engine.process().processId());
    QCOMPARE(mandarin.size(), 2);
    for (const qint64 pid : english) QVERIFY(!mandarin.contains(pid));

    EngineClient fresh({}, 30000, {"--jobs", "1"});
    QVERIFY(fresh.render(fresh.voiceIndex("mandarin"), 0, chinese).samples == shared.samples);
  }

  void cancelStopsEveryProcessAtOnce() {
    EngineClient engine({}, 30000, {"--jobs", "3"});
    const int mandarin = engine.voiceIndex("mandarin");
    const std::u16string text = repeat(u"今天天气很好，我们一起去公园散步吧。", 4000);
    engine.credit(EngineClient::kGenerousCredit);
    engine.speak(1, mandarin, 0, text);
    QVERIFY(engine.pumpUntil([&] { return engine.result(1).samples.size() > 22050; }, 30000));
    engine.cancel(1);
    QVERIFY(engine.waitForEnd(1, 2000));
    QCOMPARE(engine.result(1).cancelled, std::optional<bool>(true));
    engine.pump(300);
    QCOMPARE(engine.result(1).audioFramesAfterEnd, 0);

    // The next request is whole, with nothing left over from the cancelled one.
    EngineClient one({}, 30000, {"--jobs", "1"});
    const std::u16string next = repeat(u"下一段文字也要读完。", 500);
    const EngineClient::Result shared = engine.render(mandarin, 0, next);
    const EngineClient::Result alone = one.render(mandarin, 0, next);
    QCOMPARE(shared.cancelled, std::optional<bool>(false));
    QVERIFY(shared.samples == alone.samples);
  }

  // A piece's own process killed by a signal (as a synthesizer's crash kills
  // it) fails the request at once, with the signal named. Its helper lives on; the one killed in
  // the middle of a piece is replaced, and the next request is whole.
  void aPieceThatCrashesFailsItsRequestAndSaysWhy() {
    EngineClient engine({}, 30000, {"--jobs", "2"});
    const int mandarin = engine.voiceIndex("mandarin");
    engine.credit(64 * 1024);
    engine.speak(1, mandarin, 0, repeat(u"今天天气很好，我们一起去公园散步吧。", 2000));
    QVERIFY(engine.pumpUntil([&] { return !engine.result(1).samples.empty(); }, 30000));
    const QList<qint64> helpers = childrenOf(engine.process().processId());
    QCOMPARE(helpers.size(), 2);
    QList<qint64> pieces;
    QVERIFY(engine.pumpUntil([&] { return !(pieces = childrenOf(helpers.first())).isEmpty(); }, 10000));
    // SIGKILL, since a sanitizer's handler would turn a SIGSEGV into an exit.
    ::kill(static_cast<pid_t>(pieces.first()), SIGKILL);
    QVERIFY(engine.waitForEnd(1, 10000));
    QVERIFY(engine.result(1).failure.has_value());
    QCOMPARE(engine.result(1).failureReason, Vexlora::EngineProtocol::FailureReason::RenderProcess);
    QCOMPARE(engine.result(1).failureFields, (std::vector<std::string>{"signal", "9", "SIGKILL"}));

    const EngineClient::Result next = engine.render(mandarin, 0, repeat(u"下一段文字也要读完。", 500));
    QCOMPARE(next.cancelled, std::optional<bool>(false));
    QVERIFY(next.seconds() > 60.0);
    const QList<qint64> after = childrenOf(engine.process().processId());
    QCOMPARE(after.size(), 2);
    QVERIFY(after.contains(helpers.first()));
  }

  void aHelperThatDiesFailsOnlyItsRequest() {
    EngineClient engine({}, 30000, {"--jobs", "2"});
    const int mandarin = engine.voiceIndex("mandarin");
    // Little credit: the request waits with both helpers at work.
    engine.credit(64 * 1024);
    engine.speak(1, mandarin, 0, repeat(u"今天天气很好，我们一起去公园散步吧。", 2000));
    QVERIFY(engine.pumpUntil([&] { return !engine.result(1).samples.empty(); }, 30000));
    QCOMPARE(childrenOf(engine.process().processId()).size(), 2);
    QVERIFY(!engine.result(1).ended());
    ::kill(static_cast<pid_t>(childrenOf(engine.process().processId()).first()), SIGKILL);
    QVERIFY(engine.waitForEnd(1, 10000));
    QVERIFY(engine.result(1).failure.has_value());
    QCOMPARE(engine.result(1).failureReason, Vexlora::EngineProtocol::FailureReason::RenderProcess);
    QCOMPARE(engine.result(1).failureFields, std::vector<std::string>{"helper"});

    const EngineClient::Result next = engine.render(mandarin, 0, repeat(u"下一段文字也要读完。", 500));
    QCOMPARE(next.cancelled, std::optional<bool>(false));
    QVERIFY(next.seconds() > 60.0);
    QCOMPARE(childrenOf(engine.process().processId()).size(), 2);
  }

  // The pronunciation dictionary saved anew while a request's pieces are
  // rendered by helpers: every piece of that request reads the version it
  // started with, and the next request reads the new one.
  void oneDictionaryVersionForAWholeRequest() {
    QTemporaryDir dir;
    const QString path = dir.filePath("pronunciations.txt");
    const auto save = [&](const char* reading) {
      QSaveFile file(path);  // as an editor saves: a new file renamed over the old
      return file.open(QIODevice::WriteOnly) && file.write(QByteArray("重庆\t") + reading + "\n") > 0 && file.commit();
    };
    const QByteArray oldDictionary = qgetenv("VEXLORA_DICTIONARY");
    qputenv("VEXLORA_DICTIONARY", QFile::encodeName(path));
    const auto restore = qScopeGuard([&] {
      if (oldDictionary.isEmpty()) qunsetenv("VEXLORA_DICTIONARY");
      else qputenv("VEXLORA_DICTIONARY", oldDictionary);
    });
    // Three pieces or more: the two helpers take the first two before the
    // edit, the rest are handed out after it.
    const std::u16string text = repeat(u"我们明天去重庆看看朋友。", 450);
    QVERIFY(save("zhong4 qing4"));
    EngineClient engine({}, 30000, {"--jobs", "2"});
    const int mandarin = engine.voiceIndex("mandarin");
    const std::uint32_t request = 1;
    engine.credit(64 * 1024);  // the request waits with both helpers at work
    engine.speak(request, mandarin, 10, text);
    QVERIFY(engine.pumpUntil([&] { return !engine.result(request).samples.empty(); }, 30000));
    QVERIFY(save("chong2 qing4"));
    engine.credit(EngineClient::kGenerousCredit);
    QVERIFY(engine.waitForEnd(request));
    QCOMPARE(engine.result(request).cancelled, std::optional<bool>(false));

    const EngineClient::Result second = engine.render(mandarin, 10, text);
    QVERIFY(save("zhong4 qing4"));
    const EngineClient::Result first = engine.render(mandarin, 10, text);
    QVERIFY(!first.samples.empty());
    QVERIFY(second.samples != first.samples);
    QVERIFY(engine.result(request).samples == first.samples);
  }
};

QTEST_GUILESS_MAIN(TestEngineParallel)
#include "tst_engine_parallel.moc"
