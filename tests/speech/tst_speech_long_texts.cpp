// Texts longer than one Speak frame carries, through the real engine: an
// export of the whole text sounds like its two halves exported one after the
// other, with its words at positions in the whole text; and a text in several
// pieces read aloud on the sound server's null sink is heard with its words
// reached in time with the audio, a pause holding them across pieces.
//
// The long text is a few short sentences apart in millions of spaces, broken
// into lines: the engine renders a run of spaces in no time (silence), so the
// test is quick even under the sanitizers.
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "DeviceOutput.h"
#include "EngineProtocol.h"
#include "RequestPieces.h"
#include "SoundServer.h"
#include "SpeechChannel.h"
#include "SpeechLib_TLB.h"
#include "VoiceWaits.h"
#include "WavFile.h"

namespace {

const QStringList kSentences{QStringLiteral("今天天气很好。"), QStringLiteral("我们一起去公园散步。"),
                             QStringLiteral("北京欢迎你。"),   QStringLiteral("中国人，你好。"),
                             QStringLiteral("明天见。"),       QStringLiteral("谢谢大家。"),
                             QStringLiteral("再见。"),         QStringLiteral("全文完。")};

// Each sentence on its line, followed by 560,000 spaces in lines of 100.
QString longText() {
  const QString blank = QString(99, u' ') + u'\n';
  QString text;
  for (const QString& sentence : kSentences) text += sentence + u'\n' + blank.repeated(5600);
  return text;
}

QString enginePath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/vexlora-engine"); }

}  // namespace

class TestSpeechLongTexts : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

  struct Rendered {
    TestSupport::WavInfo wav;
    QList<QPair<int, int>> words;  // position, length
  };
  Rendered exportText(const QString& text, const QString& name) {
    Rendered out;
    TSpVoice voice;
    TSpFileStream stream;
    const QString path = dir_.filePath(name);
    stream.Format().setType(22);
    stream.Open(path);
    voice.setAudioOutputStream(&stream);
    connect(&voice, &TSpVoice::Word, this, [&out](int, int position, int length) { out.words.append({position, length}); });
    voice.Speak(text, SVSFlagsAsync);
    if (!TestSupport::waitUntilDone(voice, 240000)) throw std::runtime_error("the export did not finish");
    stream.Close();
    out.wav = TestSupport::readWav(path);
    return out;
  }

 private slots:
  // The halves meet at a sentence end; both start with speech, as the whole
  // text does, so each is rendered as its part of the whole is. Speech
  // lasts as long in the whole as in the halves together (to a few windows
  // of the measure; a sentence lost or said twice is half a second or more),
  // and so does the silence, give or take the engine's pause at a text's
  // end; the words reach the end of the text, all in order.
  void wholeExportSoundsLikeItsHalves() {
    const QString text = longText();
    QVERIFY(text.size() > qsizetype(Vexlora::EngineProtocol::kMaxTextUnits));
    const qsizetype half = text.indexOf(kSentences.at(4));
    const Rendered whole = exportText(text, QStringLiteral("whole.wav"));
    const Rendered first = exportText(text.left(half), QStringLiteral("first.wav"));
    const Rendered second = exportText(text.mid(half), QStringLiteral("second.wav"));
    QVERIFY(whole.wav.valid() && first.wav.valid() && second.wav.valid());
    const QString figures = QStringLiteral("whole %1 s (speech %2 s), halves %3 + %4 s (speech %5 + %6 s)")
                                .arg(whole.wav.seconds()).arg(whole.wav.activeSeconds)
                                .arg(first.wav.seconds()).arg(second.wav.seconds())
                                .arg(first.wav.activeSeconds).arg(second.wav.activeSeconds);
    qInfo("%s", qPrintable(figures));
    QVERIFY2(whole.wav.activeSeconds > 5, qPrintable(figures));
    QVERIFY2(std::abs(whole.wav.activeSeconds - first.wav.activeSeconds - second.wav.activeSeconds) <= 0.2,
             qPrintable(figures));
    QVERIFY2(std::abs(whole.wav.seconds() - first.wav.seconds() - second.wav.seconds()) <= 1.0, qPrintable(figures));

    QVERIFY(!whole.words.isEmpty());
    int previous = -1;
    for (const auto& [position, length] : whole.words) {
      QVERIFY2(position > previous, qPrintable(QStringLiteral("word at %1 after %2").arg(position).arg(previous)));
      QVERIFY(!text.mid(position, length).trimmed().isEmpty());
      previous = position;
    }
    const qsizetype last = text.indexOf(kSentences.last());
    QVERIFY2(whole.words.last().first >= last && whole.words.last().first < last + kSentences.last().size(),
             qPrintable(QString::number(whole.words.last().first)));
  }

  // Three sentences in three pieces read aloud: the words come at their
  // places in the whole text, each when its audio plays (the third piece's
  // first word only once the second sentence was heard), none while reading
  // is paused; the null sink's monitor hears the speech.
  void piecesReadAloudKeepTime() {
    REQUIRE_SOUND_SERVER();
    const QString text = kSentences.at(0) + kSentences.at(1) + kSentences.at(2);
    const qsizetype third = text.indexOf(kSentences.at(2));
    Vexlora::SpeechChannel channel(enginePath, std::make_unique<Vexlora::DeviceOutput>());
    channel.setPieces(Vexlora::RequestPieces(kSentences.at(1).size()));
    QSignalSpy listed(&channel, &Vexlora::SpeechChannel::voicesListed);
    channel.listVoices();
    QVERIFY(listed.wait(20000));

    const QString recording = dir_.filePath(QStringLiteral("pieces-heard.wav"));
    QProcess recorder;
    QVERIFY2(TestSupport::startRecordingSink(recorder, recording), "parecord did not start");
    QTest::qWait(300);

    struct Reached {
      int position;
      qint64 ms;
    };
    QList<Reached> reached;
    QElapsedTimer clock;
    connect(&channel, &Vexlora::SpeechChannel::word, this,
            [&](int, int position, int) { reached.append({position, clock.elapsed()}); });
    QSignalSpy failed(&channel, &Vexlora::SpeechChannel::failed);
    Vexlora::SpeechRequest request;
    request.stream = 1;
    request.text = text;
    clock.start();
    channel.enqueue(request);
    QTRY_VERIFY_WITH_TIMEOUT(!reached.isEmpty(), 20000);
    channel.setPaused(true);
    QTest::qWait(150);
    const qsizetype reachedBeforePause = reached.size();
    QTest::qWait(850);
    QCOMPARE(reached.size(), reachedBeforePause);
    channel.setPaused(false);
    QTRY_VERIFY_WITH_TIMEOUT(!channel.isBusy(), 60000);
    QTest::qWait(300);
    recorder.terminate();
    QVERIFY(recorder.waitForFinished(5000));
    QCOMPARE(failed.size(), 0);

    QString positions;
    for (const Reached& r : reached) positions += QStringLiteral(" %1@%2ms").arg(r.position).arg(r.ms);
    qInfo("words reached:%s", qPrintable(positions));
    int previous = -1;
    for (const Reached& r : reached) {
      QVERIFY2(r.position > previous, qPrintable(positions));
      previous = r.position;
    }
    const auto firstAt = [&](qsizetype position) {
      return std::find_if(reached.begin(), reached.end(), [&](const Reached& r) { return r.position >= position; });
    };
    const auto firstOfSecond = firstAt(kSentences.at(0).size());
    const auto firstOfThird = firstAt(third);
    QVERIFY2(firstOfThird != reached.end() && firstOfSecond != firstOfThird, qPrintable(positions));
    QVERIFY2(reached.last().position < text.size(), qPrintable(positions));
    // The second sentence takes well over a second and a half to say: its
    // words and the next piece's first are reached as it plays, not all at
    // once when the piece arrives.
    QVERIFY2(firstOfThird->ms - firstOfSecond->ms >= 1500, qPrintable(positions));
    QVERIFY2(firstOfSecond->ms - reached.first().ms >= 1000, qPrintable(positions));  // the pause held
    const double heard = TestSupport::readWav(recording).activeSeconds;
    QVERIFY2(heard >= 2.0, qPrintable(QStringLiteral("heard %1 s;%2").arg(heard).arg(positions)));
  }
};

QTEST_GUILESS_MAIN(TestSpeechLongTexts)
#include "tst_speech_long_texts.moc"
