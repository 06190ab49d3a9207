// Texts longer than one piece against a scripted engine (vexlora-fake-engine):
// the engine gets the pieces one after another under the request's number,
// and the listeners see one request whose words are at positions in the whole
// text, through the ends a request can come to in any of its pieces. A piece
// that cannot be sent fails its request alone.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "AudioFormat.h"
#include "EngineProtocol.h"
#include "FakeEngineScript.h"
#include "FileOutput.h"
#include "RequestPieces.h"
#include "SoundFileStream.h"
#include "SpeechChannel.h"
#include "SpeechLib_TLB.h"
#include "VoiceWaits.h"
#include "WavFile.h"

using Vexlora::RequestPieces;

namespace {

constexpr qsizetype kPiece = RequestPieces::kDefaultLength;
// An engine that stops answering is taken for hung after two seconds here
// rather than the desktop's ten: the fake answers every other request at once.
constexpr Vexlora::SpeechLimits kLimits{5000, 20000, 2000, 3000};

// Four-character sentences: the first piece ends at kPiece exactly.
QString twoPieceText() { return QStringLiteral("一二三。").repeated(int(kPiece / 4) + 1000); }

}  // namespace

class TestSpeechPieces : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  FakeEngineScript fake_;
  int files_ = 0;  // numbers the files written, one name each

  // The Speak frames the fake engine received, as "request units".
  QStringList speaks() const {
    QStringList out;
    for (const QString& line : fake_.log()) {
      const QStringList f = line.split(u' ');
      if (f.value(0) == QStringLiteral("speak")) out << f.value(1) + u' ' + f.value(7);
    }
    return out;
  }

 private slots:
  // One request in two pieces, ending each way a request can end in either
  // piece. Rendered: both pieces under one number, one stream, the second
  // piece's words shifted by the first piece's length, progress against the
  // whole text. Cancelled in the first piece: the second is never sent.
  // Failed or silent in the second piece: the failure is reported once and
  // the voice goes on.
  void twoPieces_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("purge");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<int>("frames");
    const QString first = QStringLiteral("hello\nspeak\nbegin\naudio 300\nword 100 4 3\naudio 200\ndone\n");
    QTest::newRow("rendered") << first + QStringLiteral("speak\nbegin\naudio 300\nword 100 4 3\ndone\nserve\n") << false
                              << QString() << 2 << 800;
    QTest::newRow("cancelled in the first piece")
        << QStringLiteral("hello\nspeak\nbegin\naudio 300\nword 100 4 3\ncancel-wait\ndone\nserve\n") << true << QString() << 1
        << 300;
    QTest::newRow("failed in the second piece")
        << first + QStringLiteral("speak\nbegin\naudio 300\nfailed 合成出错\nserve\n") << false << QStringLiteral("语音引擎出错：合成出错") << 2
        << 800;
    QTest::newRow("silent in the second piece")
        << first + QStringLiteral("speak\nbegin\naudio 300\nhang\n") << false << QStringLiteral("语音引擎无响应") << 2 << 800;
  }
  void twoPieces() {
    QFETCH(QString, script);
    QFETCH(bool, purge);
    QFETCH(QString, failure);
    QFETCH(int, pieces);
    QFETCH(int, frames);
    this->fake_.play(script);
    const QString text = twoPieceText();
    const QString path = dir_.filePath(QStringLiteral("pieces-%1.wav").arg(++files_));
    TSpVoice voice;
    voice.setEnginePath(FakeEngineScript::program());
    voice.setLimits(kLimits);
    TSpFileStream stream;
    stream.Format().setType(22);  // the fake voice's rate: no resampling
    stream.Open(path);
    voice.setAudioOutputStream(&stream);
    QSignalSpy started(&voice, &TSpVoice::StartStream);
    QSignalSpy ended(&voice, &TSpVoice::EndStream);
    QSignalSpy words(&voice, &TSpVoice::Word);
    QSignalSpy progress(&voice, &TSpVoice::exportProgress);
    QSignalSpy failed(&voice, &TSpVoice::exportFailed);
    const int number = voice.Speak(text, SVSFlagsAsync);
    if (purge) {
      QVERIFY(words.wait(10000));
      voice.Speak(QString(), SVSFPurgeBeforeSpeak);
    }
    QString thrown;
    try {
      QVERIFY(TestSupport::waitUntilDone(voice, 20000));
    } catch (const std::exception& e) {
      thrown = QString::fromUtf8(e.what());
    }
    QVERIFY2(failure.isEmpty() ? thrown.isEmpty() : thrown.startsWith(failure), qPrintable(thrown));
    QTRY_COMPARE(failed.size(), failure.isEmpty() ? 0 : 1);  // export signals come from the event loop
    QCOMPARE(voice.state(), failure.isEmpty() ? TSpVoice::State::Ready : TSpVoice::State::Error);

    QStringList expected{QStringLiteral("%1 %2").arg(number).arg(kPiece)};
    if (pieces == 2) expected << QStringLiteral("%1 %2").arg(number).arg(text.size() - kPiece);
    QCOMPARE(speaks(), expected);
    QCOMPARE(started.size(), 1);
    QCOMPARE(ended.size(), purge ? 0 : 1);
    QVariantList firstWord{number, 4, 3};
    QCOMPARE(words.value(0), firstWord);
    if (pieces == 2 && failure.isEmpty()) {
      QCOMPARE(words.size(), 2);
      QCOMPARE(words.at(1), (QVariantList{number, int(kPiece) + 4, 3}));
      QTRY_COMPARE(progress.last(), (QVariantList{number, int(kPiece) + 7, int(text.size())}));
    }
    stream.Close();
    QCOMPARE(TestSupport::readWav(path).frames, frames);

    // The voice goes on with the next request.
    stream.Open(path);
    voice.Speak(QStringLiteral("好"), SVSFlagsAsync);
    QVERIFY(TestSupport::waitUntilDone(voice, 20000));
    QCOMPARE(voice.state(), TSpVoice::State::Ready);
  }

  // The engine learns a document's names from the text before what is read:
  // the text before the request goes ahead of its first piece (none when
  // there is none), each piece ahead of the next, so that a name introduced
  // anywhere before is known in every piece.
  void textBeforeGoesAheadOfEachPiece() {
    fake_.play(QStringLiteral("hello\n") + QStringLiteral("speak\nbegin\naudio 10\ndone\n").repeated(3) +
               QStringLiteral("serve\n"));
    const QString text = twoPieceText();
    TSpVoice voice;
    voice.setEnginePath(FakeEngineScript::program());
    TSpFileStream stream;
    stream.Format().setType(22);
    stream.Open(dir_.filePath(QStringLiteral("before-%1.wav").arg(++files_)));
    voice.setAudioOutputStream(&stream);
    const int named = voice.Speak(text, SVSFlagsAsync, QStringLiteral("他姓解，人称解先生。"));
    const int plain = voice.Speak(QStringLiteral("小解来了。"), SVSFlagsAsync);
    QVERIFY(TestSupport::waitUntilDone(voice, 20000));
    QStringList sent;
    for (const QString& line : fake_.log()) {
      if (line.startsWith(QStringLiteral("context")) || line.startsWith(QStringLiteral("speak")))
        sent << line.section(u' ', 0, 1) + u' ' + line.section(u' ', -1);
    }
    const QStringList expected{
        QStringLiteral("context start 10"),
        QStringLiteral("speak %1 %2").arg(named).arg(kPiece),
        QStringLiteral("context continues %1").arg(kPiece),
        QStringLiteral("speak %1 %2").arg(named).arg(text.size() - kPiece),
        QStringLiteral("speak %1 5").arg(plain),
    };
    QCOMPARE(sent, expected);
    stream.Close();
  }

  // A piece the channel cannot send (here one too large for a frame, as a
  // piece length beyond it would make) fails its request alone, whether it
  // is the first piece or a later one: the failure is reported with its
  // reason, whatever of the request was written is closed, the channel falls
  // idle and the next request renders.
  void unsendablePieceFailsItsRequestAlone_data() {
    QTest::addColumn<bool>("laterPiece");
    QTest::newRow("first piece") << false;
    QTest::newRow("later piece") << true;
  }
  void unsendablePieceFailsItsRequestAlone() {
    QFETCH(bool, laterPiece);
    using Vexlora::EngineProtocol::kMaxTextUnits;
    const qsizetype tooLarge = qsizetype(kMaxTextUnits) + 4;
    // The first piece ends at the one sentence end, the rest fits one piece
    // of the channel's length but not one frame.
    const qsizetype firstPiece = 4 * qsizetype(kMaxTextUnits / 6);
    const QString text = laterPiece ? QStringLiteral("一二三。").repeated(int(firstPiece / 4)) + QString(tooLarge, u'字')
                                    : QString(tooLarge, u'字');
    fake_.play(QStringLiteral("hello\nspeak\nbegin\naudio 100\ndone\nspeak\nbegin\naudio 300\ndone\n"));
    const QString path = dir_.filePath(QStringLiteral("unsendable-%1.wav").arg(++files_));
    Vexlora::SoundFileStream file;
    file.open(path, Vexlora::AudioFormat::ofCode(22), {});

    Vexlora::SpeechChannel channel([this] { return FakeEngineScript::program(); }, std::make_unique<Vexlora::FileOutput>());
    channel.setPieces(RequestPieces(tooLarge + 4));
    QSignalSpy started(&channel, &Vexlora::SpeechChannel::streamStarted);
    QSignalSpy ended(&channel, &Vexlora::SpeechChannel::streamEnded);
    QSignalSpy failed(&channel, &Vexlora::SpeechChannel::failed);
    QSignalSpy idle(&channel, &Vexlora::SpeechChannel::idle);
    QSignalSpy listed(&channel, &Vexlora::SpeechChannel::voicesListed);
    channel.listVoices();
    QVERIFY(listed.wait(10000));
    Vexlora::SpeechRequest request;
    request.stream = 1;
    request.text = text;
    request.file = &file;
    channel.enqueue(request);
    QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 20000);
    QCOMPARE(failed.at(0).at(0).value<Vexlora::SpeechError>(), Vexlora::SpeechError::Request);
    QVERIFY2(failed.at(0).at(1).toString().startsWith(QStringLiteral("文本太长")), qPrintable(failed.at(0).at(1).toString()));
    // Whatever was written of the request is still being closed on the
    // writer's thread; the channel falls idle when it is.
    QTRY_VERIFY(!channel.isBusy());
    QTRY_VERIFY(!idle.isEmpty());
    QCOMPARE(channel.takeFailure().has_value(), true);
    QCOMPARE(started.size(), laterPiece ? 1 : 0);
    QCOMPARE(ended.size(), laterPiece ? 1 : 0);

    request.stream = 2;
    request.text = QStringLiteral("好");
    channel.enqueue(request);
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty() && ended.last().at(0).toInt() == 2, 20000);
    QTRY_VERIFY(!channel.isBusy());
    QCOMPARE(failed.size(), 1);
    QVERIFY(!channel.takeFailure());
    file.close();
    QCOMPARE(TestSupport::readWav(path).frames, laterPiece ? 400 : 100);
    QCOMPARE(speaks(), laterPiece ? (QStringList{QStringLiteral("1 %1").arg(firstPiece), QStringLiteral("2 1")})
                                  : (QStringList{QStringLiteral("2 1")}));
  }
};

QTEST_GUILESS_MAIN(TestSpeechPieces)
#include "tst_speech_pieces.moc"
