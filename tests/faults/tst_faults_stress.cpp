// A storm of commands on the voice reading aloud through the real sound
// server: Speak, Pause, Resume, Stop, voice, rate and volume changes with
// hostile texts, seeded (VEXLORA_FAULTS_SEED repeats a run), the event loop
// running in between. Afterwards the voice must still speak, its events must
// have stayed consistent and the engine must not have multiplied.
#include <QCoreApplication>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QtTest>

#include "ProcessTable.h"
#include "SoundServer.h"
#include "SpeechLib_TLB.h"
#include "VoiceWaits.h"

namespace {

constexpr int kCycles = 1000;
// How many requests the voice lets wait behind the one playing.
constexpr qsizetype kQueueBound = 4;
constexpr quint32 kDefaultSeed = 20261203;

const QString kHanzi = QStringLiteral("今天天气很好我们一起去公园散步中国人重庆银行朗读声音文件𠀀");
const QStringList kWords = {QStringLiteral("hello"), QStringLiteral("reader"), QStringLiteral("speech"),
                            QStringLiteral("3.5"), QStringLiteral("2026"), QStringLiteral("Qt"), QStringLiteral("x")};
const QStringList kMarkup = {QStringLiteral("<speak>"), QStringLiteral("</speak>"), QStringLiteral("<voice required=\"x\">"),
                             QStringLiteral("&amp;"), QStringLiteral("&lt;"), QStringLiteral("<?xml version=\"1.0\"?>"),
                             QStringLiteral("<silence msec=\"100000\"/>"), QStringLiteral("]]>")};

class TextMaker {
 public:
  explicit TextMaker(QRandomGenerator& rng) : rng_(rng) {}

  QString make() {
    switch (rng_.bounded(8)) {
      case 0: return hanzi(1 + rng_.bounded(12));
      case 1: return english(1 + rng_.bounded(5));
      case 2: return hanzi(3) + QLatin1Char(' ') + english(2) + hanzi(2);
      case 3: return {};
      case 4: return pick(kMarkup) + hanzi(3) + pick(kMarkup) + english(1);
      case 5: return hanzi(2) + QChar(0) + english(1) + QChar(0);
      case 6: {  // lone and reversed surrogates among ordinary text
        QString text = hanzi(2);
        text += QChar(0xD800);
        text += english(1);
        text += QChar(0xDFFF);
        text += QChar(0xD83D);
        return text + QStringLiteral("好") + QChar(0xDC00) + QChar(0xD800);
      }
      default: return QStringLiteral("……！！？？ 3.5%，（）——\t\r\n") + hanzi(1);
    }
  }

 private:
  QString pick(const QStringList& list) { return list.at(static_cast<int>(rng_.bounded(static_cast<quint32>(list.size())))); }
  QString hanzi(quint32 count) {
    const QList<uint> points = kHanzi.toUcs4();
    QString text;
    for (quint32 i = 0; i < count; ++i) {
      const char32_t c = points.at(static_cast<int>(rng_.bounded(static_cast<quint32>(points.size()))));
      text += QString::fromUcs4(&c, 1);
    }
    return text;
  }
  QString english(quint32 count) {
    QStringList words;
    for (quint32 i = 0; i < count; ++i) words << pick(kWords);
    return words.join(QLatin1Char(' '));
  }

  QRandomGenerator& rng_;
};

// Checks the voice's events as they come: a stream starts once, ends once and
// in order, and its words lie inside its text.
class EventLedger : public QObject {
 public:
  explicit EventLedger(TSpVoice& voice) {
    connect(&voice, &TSpVoice::StartStream, this, [this](int stream) {
      if (!texts_.contains(stream)) fault(QStringLiteral("StartStream %1 was never spoken").arg(stream));
      if (started_.contains(stream)) fault(QStringLiteral("StartStream %1 twice").arg(stream));
      started_ << stream;
    });
    connect(&voice, &TSpVoice::EndStream, this, [this](int stream) {
      if (!started_.contains(stream)) fault(QStringLiteral("EndStream %1 before its StartStream").arg(stream));
      if (stream <= lastEnded_) fault(QStringLiteral("EndStream %1 after %2").arg(stream).arg(lastEnded_));
      lastEnded_ = stream;
      ended_ << stream;
    });
    connect(&voice, &TSpVoice::Word, this, [this](int stream, int position, int length) {
      if (!started_.contains(stream) || ended_.contains(stream)) fault(QStringLiteral("Word outside stream %1").arg(stream));
      ++words_;
      const qsizetype size = texts_.value(stream).size();
      if (position < 0 || length < 0 || position + length > size)
        fault(QStringLiteral("Word %1+%2 outside the %3 characters of stream %4").arg(position).arg(length).arg(size).arg(stream));
    });
    connect(&voice, &TSpVoice::errorOccurred, this, [this](TSpVoice::ErrorReason, const QString& message) { fault(QStringLiteral("error: ") + message); });
  }

  void spoken(int stream, const QString& text) {
    if (stream > 0) {
      texts_.insert(stream, text);
      sincePurge_ << stream;
    }
  }
  // A purge drops whatever was queued: only later requests can be waiting.
  void purged() { sincePurge_.clear(); }
  // Requests spoken since the last purge that have not ended: an upper bound
  // of what waits in the voice's queue (one of them may be playing).
  qsizetype outstanding() const {
    qsizetype n = 0;
    for (int stream : sincePurge_) n += ended_.contains(stream) ? 0 : 1;
    return n;
  }
  void fault(const QString& what) { faults_ << what; }
  bool hasEnded(int stream) const { return ended_.contains(stream); }
  qsizetype endedCount() const { return ended_.size(); }
  int wordCount() const { return words_; }
  const QStringList& faults() const { return faults_; }

 private:
  QHash<int, QString> texts_;
  QSet<int> sincePurge_;
  QSet<int> started_;
  QSet<int> ended_;
  int lastEnded_ = 0;
  int words_ = 0;
  QStringList faults_;
};

}  // namespace

class TestFaultsStress : public QObject {
  Q_OBJECT

 private slots:
  void commandStormLeavesVoiceWorking() {
    REQUIRE_SOUND_SERVER();
    bool seeded = false;
    const quint32 seed = qEnvironmentVariableIntValue("VEXLORA_FAULTS_SEED", &seeded);
    QRandomGenerator rng(seeded ? seed : kDefaultSeed);
    qInfo("seed %u (set VEXLORA_FAULTS_SEED to repeat)", seeded ? seed : kDefaultSeed);
    TextMaker texts(rng);

    TSpVoice voice;
    EventLedger ledger(voice);
    const ISpeechObjectTokens voices = TestSupport::listedVoices(voice);
    QVERIFY(voices.Count() > 0);
    int mostEngines = 0;

    for (int cycle = 0; cycle < kCycles && ledger.faults().isEmpty(); ++cycle) {
      try {
        const quint32 op = rng.bounded(100);
        if (op < 30) {
          const QString text = texts.make();
          try {
            ledger.spoken(voice.Speak(text, SVSFlagsAsync), text);
          } catch (const std::exception&) {
            // The queue is bounded: a refusal is right only when it is full.
            if (ledger.outstanding() < kQueueBound) throw;
          }
        } else if (op < 38) {
          const QString text = texts.make();
          ledger.purged();
          ledger.spoken(voice.Speak(text, SVSFPurgeBeforeSpeak), text);
        } else if (op < 50) {
          voice.Pause();
        } else if (op < 66) {
          voice.Resume();
        } else if (op < 78) {
          voice.Speak(QString(), SVSFPurgeBeforeSpeak);
          ledger.purged();
        } else if (op < 86) {
          voice.setVoice(voices.Item(static_cast<int>(rng.bounded(static_cast<quint32>(voices.Count())))));
        } else if (op < 93) {
          voice.setRate(static_cast<int>(rng.bounded(21)) - 10);
        } else if (op < 95) {
          voice.setVolume(static_cast<int>(rng.bounded(101)));
        } else {
          voice.Resume();
          QTest::qWait(100 + static_cast<int>(rng.bounded(400)));  // let something be heard
        }
      } catch (const std::exception& e) {
        ledger.fault(QStringLiteral("cycle %1 threw: %2").arg(cycle).arg(QString::fromUtf8(e.what())));
      }
      if (rng.bounded(4) == 0) QTest::qWait(static_cast<int>(rng.bounded(5)));
      else QCoreApplication::processEvents();
      if (cycle % 10 == 0) mostEngines = std::max(mostEngines, static_cast<int>(TestSupport::ownEngines().size()));
    }
    QVERIFY2(ledger.faults().isEmpty(), qPrintable(ledger.faults().join(QLatin1Char('\n'))));
    QVERIFY2(mostEngines <= 1, qPrintable(QStringLiteral("%1 engines at once").arg(mostEngines)));

    // Stop, un-pause: a short request plays to its end.
    voice.Speak(QString(), SVSFPurgeBeforeSpeak);
    voice.Resume();
    const int last = voice.Speak(QStringLiteral("中国人"), SVSFlagsAsync);
    ledger.spoken(last, QStringLiteral("中国人"));
    QVERIFY(TestSupport::waitUntilDone(voice, 20000));
    QVERIFY(!voice.isBusy());
    QVERIFY(ledger.hasEnded(last));
    QVERIFY2(ledger.faults().isEmpty(), qPrintable(ledger.faults().join(QLatin1Char('\n'))));
    QCOMPARE(TestSupport::ownEngines().size(), 1);
    qInfo("%lld requests played to their end, %d words heard", static_cast<long long>(ledger.endedCount()), ledger.wordCount());
  }
};

QTEST_GUILESS_MAIN(TestFaultsStress)
#include "tst_faults_stress.moc"
