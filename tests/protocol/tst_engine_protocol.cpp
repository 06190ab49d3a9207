#include <QTest>

#include "EngineProtocol.h"

using namespace Vexlora::EngineProtocol;

class TestEngineProtocol : public QObject {
  Q_OBJECT
 private slots:
  void speakRoundTripsThroughByteByByteFeed() {
    SpeakRequest in{7, 3, -10, u"中\0文\xD800 <speak>"};
    in.text.push_back(u'\0');
    const std::string wire = encodeSpeak(in);
    FrameParser parser;
    std::optional<Frame> frame;
    for (char c : wire) {
      QVERIFY(!frame);
      parser.feed(&c, 1);
      frame = parser.next();
    }
    QVERIFY(frame);
    QCOMPARE(frame->type, FrameType::Speak);
    const SpeakRequest out = decodeSpeak(frame->payload);
    QCOMPARE(out.request, 7u);
    QCOMPARE(out.voice, 3u);
    QCOMPARE(out.rate, -10);
    QVERIFY(out.text == in.text);
    QCOMPARE(parser.buffered(), size_t(0));
  }

  void helloAndWordRoundTrip() {
    const std::vector<VoiceInfo> voices{{"cmn", "普通话 (eSpeak NG)", 22050}, {"slt", "slt", 16000}};
    FrameParser parser;
    const std::string a = encodeHello(voices), b = encodeWord({9, 1ull << 40, 5, 2});
    const std::string both = a + b;
    parser.feed(both.data(), both.size());
    auto f1 = parser.next(), f2 = parser.next();
    QVERIFY(f1 && f2 && !parser.next());
    const auto got = decodeHello(f1->payload);
    QCOMPARE(got.size(), size_t(2));
    QCOMPARE(got[0].description, voices[0].description);
    QCOMPARE(got[1].sampleRate, 16000u);
    const WordEvent w = decodeWord(f2->payload);
    QCOMPARE(w.sampleOffset, 1ull << 40);
    QCOMPARE(w.textPosition, 5u);
  }

  void audioSamplesAreLittleEndian() {
    const std::int16_t samples[] = {1, -1, 32767, -32768};
    const std::string wire = encodeAudio(5, samples, 4);
    FrameParser parser;
    parser.feed(wire.data(), wire.size());
    const auto frame = parser.next();
    QVERIFY(frame);
    QCOMPARE(frame->type, FrameType::Audio);
    QCOMPARE(QByteArray::fromStdString(frame->payload).toHex(), QByteArray("05000000" "0100" "ffff" "ff7f" "0080"));
  }

  void hostileFramesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("parserThrows");
    QTest::newRow("zero size") << QByteArray("\0\0\0\0\x01", 5) << true;
    QTest::newRow("huge size") << QByteArray("\xff\xff\xff\x7f\x01", 5) << true;
    QTest::newRow("unknown type") << QByteArray("\x01\0\0\0\x42", 5) << true;
    // A Word frame whose payload is too short: the parser accepts the frame,
    // the decoder refuses it.
    QTest::newRow("short word") << QByteArray("\x03\0\0\0\x67\x01\x02", 7) << false;
  }
  void hostileFramesAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, parserThrows);
    FrameParser parser;
    parser.feed(bytes.constData(), size_t(bytes.size()));
    if (parserThrows) {
      QVERIFY_THROWS_EXCEPTION(ProtocolError, parser.next());
      return;
    }
    auto frame = parser.next();
    QVERIFY(frame);
    QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeWord(frame->payload));
  }

  void speakWithLyingLengthIsRefused() {
    std::string wire = encodeSpeak({1, 0, 0, u"abc"});
    // Claim 1000 code units while carrying 3.
    wire[5 + 12] = char(0xe8);
    wire[5 + 13] = char(0x03);
    FrameParser parser;
    parser.feed(wire.data(), wire.size());
    auto frame = parser.next();
    QVERIFY(frame);
    QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeSpeak(frame->payload));
  }
};

QTEST_APPLESS_MAIN(TestEngineProtocol)
#include "tst_engine_protocol.moc"
