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

  // A long text arrives in pipe-sized pieces between small frames; the
  // parser neither loses nor mixes up bytes around it.
  void largeSpeakBetweenSmallFramesInChunks_data() {
    QTest::addColumn<int>("chunk");
    QTest::newRow("pipe reads") << 65536;
    QTest::newRow("odd reads") << 4099;
    QTest::newRow("all at once") << (1 << 30);
    QTest::newRow("frame by frame") << 0;
  }
  void largeSpeakBetweenSmallFramesInChunks() {
    QFETCH(int, chunk);
    SpeakRequest big{42, 1, 3, {}};
    for (int i = 0; i < 150000; ++i) big.text.push_back(char16_t(0x4E00 + i % 20000));
    big.text[7] = char16_t(0xD83D);  // a lone surrogate travels as it is
    const std::vector<std::string> sent{encodeCredit(4096), encodeSpeak(big), encodeRequestOnly(FrameType::Cancel, 42)};
    FrameParser parser;
    std::vector<Frame> frames;
    auto feed = [&](const char* data, std::size_t size) {
      parser.feed(data, size);
      while (auto frame = parser.next()) frames.push_back(std::move(*frame));
    };
    if (chunk == 0) {
      for (const std::string& frame : sent) feed(frame.data(), frame.size());
    } else {
      const std::string wire = sent[0] + sent[1] + sent[2];
      for (std::size_t at = 0; at < wire.size(); at += std::size_t(chunk)) {
        feed(wire.data() + at, std::min(std::size_t(chunk), wire.size() - at));
      }
    }
    QCOMPARE(frames.size(), std::size_t(3));
    QCOMPARE(frames[0].type, FrameType::Credit);
    QCOMPARE(frames[1].type, FrameType::Speak);
    QCOMPARE(frames[2].type, FrameType::Cancel);
    const SpeakRequest out = decodeSpeak(frames[1].payload);
    QCOMPARE(out.request, 42u);
    QCOMPARE(out.rate, 3);
    QVERIFY(out.text == big.text);
    QCOMPARE(PayloadReader(frames[2].payload).u32(), 42u);
    QCOMPARE(parser.buffered(), std::size_t(0));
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
