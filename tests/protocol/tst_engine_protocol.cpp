/*
 * Checks the wire format spoken between the engine and the program: what is encoded must come back
 * the same, and malformed bytes must end in a ProtocolError. A frame is a four-byte little-endian
 * size, a type byte and a payload. The tests feed such bytes to a FrameParser made for one
 * Direction, take frames out with next() and hand the payload to a decoder. Since the first two
 * parts fill five bytes, many tests cut them off with substr(5) and call the decoder directly. The
 * parser answers for size, type and direction, the decoders for what the payload holds.
 */
#include <QTest>
#include <array>
#include <variant>

#include "EngineProtocol.h"

using namespace Vexlora::EngineProtocol;

// Qt Test calls the private slots in order. A slot ending in _data first fills a table, and the
// slot of the same name then runs once per row. The class keeps no state, so each run builds its
// own parser.
class TestEngineProtocol : public QObject {
  Q_OBJECT
 private slots:
  void speakRoundTripsThroughByteByByteFeed() {
    SpeakRequest in{7, 3, -10, u"中\0文\xD800 <speak>", "解长乐\txie4 chang2 le4\n"};
    // The trailing NUL must survive the trip too, which works only if the text travels with a
    // count and not up to a terminator.
    in.text.push_back(u'\0');
    const std::string wire = encode(in);
    FrameParser parser(Direction::ToEngine);
    std::optional<Frame> frame;
    for (char c : wire) {
      // Checked before each byte goes in, so a frame handed out even one byte early fails here;
      // only the last byte may complete it.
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
    QCOMPARE(out.names, in.names);
    // Bytes left behind here would be taken for the start of the next frame.
    QCOMPARE(parser.buffered(), size_t(0));
  }

  // A long text arrives in pipe-sized pieces between small frames; the
  // parser neither loses nor mixes up bytes around it.
  void largeSpeakBetweenSmallFramesInChunks_data() {
    QTest::addColumn<int>("chunk");
    QTest::newRow("pipe reads") << 65536;
    QTest::newRow("odd reads") << 4099;
    // Larger than the whole wire, so the loop makes a single pass. The 0 in the next row is not a
    // size: it selects feeding each frame on its own.
    QTest::newRow("all at once") << (1 << 30);
    QTest::newRow("frame by frame") << 0;
  }
  void largeSpeakBetweenSmallFramesInChunks() {
    QFETCH(int, chunk);
    SpeakRequest big{42, 1, 3, {}, {}};
    // 150000 units are 300000 bytes, so reads of 65536 need five pieces. The values run from
    // 0x4E00 to 0x9C1F, below the surrogates, which leaves unit 7 as the only surrogate.
    for (int i = 0; i < 150000; ++i) big.text.push_back(char16_t(0x4E00 + i % 20000));
    big.text[7] = char16_t(0xD83D);  // a lone surrogate travels as it is
    const std::vector<std::string> sent{encode(CreditGrant{4096}), encode(big), encode(CancelRequest{42})};
    FrameParser parser(Direction::ToEngine);
    std::vector<Frame> frames;
    auto feed = [&](const char* data, std::size_t size) {
      // One feed may complete several frames, as the single big read does, so next() is called
      // until it has none left.
      parser.feed(data, size);
      while (auto frame = parser.next()) frames.push_back(std::move(*frame));
    };
    // A step of 0 would never move the loop below forward, so this case takes its own branch.
    if (chunk == 0) {
      for (const std::string& frame : sent) feed(frame.data(), frame.size());
    } else {
      const std::string wire = sent[0] + sent[1] + sent[2];
      for (std::size_t at = 0; at < wire.size(); at += std::size_t(chunk)) {
        // The last piece may be shorter than chunk; without the min it would read past the end of
        // wire.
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
    QCOMPARE(decodeCancel(frames[2].payload).request, 42u);
    QCOMPARE(parser.buffered(), std::size_t(0));
  }

  void helloAndWordRoundTrip() {
    const std::vector<VoiceInfo> voices{{"cmn", "普通话 (eSpeak NG)", 22050}, {"slt", "slt", 16000}};
    FrameParser parser(Direction::ToProgram);
    // The offset 1 << 40 does not fit in 32 bits: a narrowed field would come back as 0.
    const std::string a = encode(HelloMessage{voices}), b = encode(WordEvent{9, 1ull << 40, 5, 2});
    const std::string both = a + b;
    parser.feed(both.data(), both.size());
    // The two initialisers run left to right, so f1 is the Hello and f2 the Word. The third next()
    // below must then find nothing.
    auto f1 = parser.next(), f2 = parser.next();
    QVERIFY(f1 && f2 && !parser.next());
    const auto got = decodeHello(f1->payload).voices;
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
    FrameParser parser(Direction::ToProgram);
    parser.feed(wire.data(), wire.size());
    const auto frame = parser.next();
    QVERIFY(frame);
    QCOMPARE(frame->type, FrameType::Audio);
    // Request 5 takes four bytes, lowest first, then each sample takes two: 1 is 0100, -1 is ffff,
    // 32767 is ff7f and -32768 is 0080. No sample count is sent; it follows from the payload's
    // length.
    QCOMPARE(QByteArray::fromStdString(frame->payload).toHex(), QByteArray("05000000" "0100" "ffff" "ff7f" "0080"));
  }

  void hostileFramesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("parserThrows");
    // The length is passed explicitly because a NUL would end a plain C string. The size counts
    // the type byte, so 0 leaves no room even for that.
    QTest::newRow("zero size") << QByteArray("\0\0\0\0\x01", 5) << true;
    // Read lowest byte first, the size is 0x7fffffff, or 2147483647. The parser must refuse it
    // from these five bytes and not wait for the rest.
    QTest::newRow("huge size") << QByteArray("\xff\xff\xff\x7f\x01", 5) << true;
    // Size 1 covers the type byte and an empty payload, so the type is the only thing left to
    // refuse.
    QTest::newRow("unknown type") << QByteArray("\x01\0\0\0\x42", 5) << true;
    // A Word frame whose payload is too short: the parser accepts the frame,
    // the decoder refuses it.
    QTest::newRow("short word") << QByteArray("\x03\0\0\0\x67\x01\x02", 7) << false;
  }
  void hostileFramesAreRefused() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, parserThrows);
    FrameParser parser(Direction::ToProgram);
    // feed() has to take even bad bytes without throwing; the error comes out of next().
    parser.feed(bytes.constData(), size_t(bytes.size()));
    if (parserThrows) {
      QVERIFY_THROWS_EXCEPTION(ProtocolError, parser.next());
      return;
    }
    auto frame = parser.next();
    QVERIFY(frame);
    QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeWord(frame->payload));
  }

  // Offset 5 skips size and type, and 12 more skip request, voice and rate, which leads to the
  // text's count. Its low bytes e8 03 read as 0x03e8, 1000. The frame's own size stays correct, so
  // the parser passes the frame on and the decoder has to notice.
  void speakWithLyingLengthIsRefused() {
    std::string wire = encode(SpeakRequest{1, 0, 0, u"abc", {}});
    // Claim 1000 code units while carrying 3.
    wire[5 + 12] = char(0xe8);
    wire[5 + 13] = char(0x03);
    FrameParser parser(Direction::ToEngine);
    parser.feed(wire.data(), wire.size());
    auto frame = parser.next();
    QVERIFY(frame);
    QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeSpeak(frame->payload));
  }
  // The names field is written only when there are names, so a frame that
  // carries it empty has no encoding of its own and is refused.
  void speakWithEmptyNamesIsRefused() {
    const std::string wire = encode(SpeakRequest{1, 0, 0, u"abc", {}});
    const std::string payload = wire.substr(5);
    // Four zero bytes are a names length of 0.
    QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeSpeak(payload + std::string(4, '\0')));
    // The same field with content is accepted, so the refusal above is due to the emptiness and
    // not to bytes following the text.
    QCOMPARE(decodeSpeak(encode(SpeakRequest{1, 0, 0, u"abc", "解"}).substr(5)).names, std::string("解"));
  }
  // Every message survives the trip through the parser of its direction
  // unchanged, and the parser of the other direction refuses it.
  void everyMessageRoundTripsOneWayOnly_data() {
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<int>("direction");
    const auto row = [](const char* name, const std::string& wire, Direction d) {
      QTest::newRow(name) << QByteArray::fromStdString(wire) << int(d);
    };
    row("speak", encode(SpeakRequest{1, 2, -3, u"中文", {}}), Direction::ToEngine);
    row("cancel", encode(CancelRequest{7}), Direction::ToEngine);
    row("credit", encode(CreditGrant{65536}), Direction::ToEngine);
    row("context starts", encode(ContextText{false, u"他姓解。"}), Direction::ToEngine);
    row("context continues", encode(ContextText{true, u"解先生"}), Direction::ToEngine);
    row("hello", encode(HelloMessage{{{"mandarin", "普通话", 22050}}}), Direction::ToProgram);
    row("begin", encode(BeginMessage{8}), Direction::ToProgram);
    // The temporary array lives until the end of the full expression, so data() stays valid while
    // encodeAudio reads it.
    row("audio", encodeAudio(8, std::array<std::int16_t, 3>{1, -2, 3}.data(), 3), Direction::ToProgram);
    row("word", encode(WordEvent{8, 100, 2, 3}), Direction::ToProgram);
    row("done rendered", encode(DoneMessage{8, DoneStatus::Rendered}), Direction::ToProgram);
    row("done cancelled", encode(DoneMessage{8, DoneStatus::Cancelled}), Direction::ToProgram);
    row("failed", encode(FailedMessage{8, FailureReason::RenderProcess, {"signal", "9", "SIGKILL"}}), Direction::ToProgram);
    row("failed without fields", encode(FailedMessage{8, FailureReason::Busy, {}}), Direction::ToProgram);
    row("loading started", encode(LoadingMessage{8, LoadingStage::Started}), Direction::ToProgram);
    row("loading loaded", encode(LoadingMessage{8, LoadingStage::Loaded}), Direction::ToProgram);
  }
  void everyMessageRoundTripsOneWayOnly() {
    QFETCH(QByteArray, wire);
    QFETCH(int, direction);
    const Direction way = Direction(direction);
    const Direction other = way == Direction::ToEngine ? Direction::ToProgram : Direction::ToEngine;
    FrameParser right(way), wrong(other);
    right.feed(wire.constData(), size_t(wire.size()));
    wrong.feed(wire.constData(), size_t(wire.size()));
    QVERIFY_THROWS_EXCEPTION(ProtocolError, wrong.next());
    const std::optional<Frame> frame = right.next();
    QVERIFY(frame);
    // Encoding the decoded message again and comparing bytes covers each written field without
    // needing an equality operator per message type.
    const std::string again = way == Direction::ToEngine
                                  ? std::visit([](const auto& m) { return encode(m); }, decodeToEngine(*frame))
                                  : std::visit([](const auto& m) { return encode(m); }, decodeToProgram(*frame));
    QCOMPARE(QByteArray::fromStdString(again), wire);
    // The decoder of the other side refuses the frame as well.
    if (way == Direction::ToEngine) QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeToProgram(*frame));
    else QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeToEngine(*frame));
  }

  // A payload one byte longer or shorter than its message is refused by
  // every decoder (Audio: an odd byte count), and so is a Done whose status
  // is neither rendered nor cancelled.
  void payloadsMustEndWhereTheirMessageEnds_data() {
    // Audio with two samples has 8 payload bytes, so 9 or 7 leave half a sample. The Speak row has
    // no names, so an added byte reads as a names length that is cut short.
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<int>("direction");
    const auto row = [](const char* name, const std::string& wire, Direction d) {
      QTest::newRow(name) << QByteArray::fromStdString(wire) << int(d);
    };
    row("speak", encode(SpeakRequest{1, 2, -3, u"中文", {}}), Direction::ToEngine);
    row("cancel", encode(CancelRequest{7}), Direction::ToEngine);
    row("credit", encode(CreditGrant{65536}), Direction::ToEngine);
    row("context starts", encode(ContextText{false, u"他姓解。"}), Direction::ToEngine);
    row("context continues", encode(ContextText{true, u"解先生"}), Direction::ToEngine);
    row("hello", encode(HelloMessage{{{"mandarin", "普通话", 22050}}}), Direction::ToProgram);
    row("begin", encode(BeginMessage{8}), Direction::ToProgram);
    row("audio", encodeAudio(8, std::array<std::int16_t, 2>{1, -2}.data(), 2), Direction::ToProgram);
    row("word", encode(WordEvent{8, 100, 2, 3}), Direction::ToProgram);
    row("done", encode(DoneMessage{8, DoneStatus::Cancelled}), Direction::ToProgram);
    row("failed", encode(FailedMessage{8, FailureReason::Synthesis, {"出错了"}}), Direction::ToProgram);
    row("loading", encode(LoadingMessage{8, LoadingStage::Loaded}), Direction::ToProgram);
  }
  void payloadsMustEndWhereTheirMessageEnds() {
    QFETCH(QByteArray, wire);
    QFETCH(int, direction);
    const auto decode = [direction](const Frame& frame) {
      if (Direction(direction) == Direction::ToEngine) decodeToEngine(frame);
      else decodeToProgram(frame);
    };
    // Byte 4 is the type, right behind the size. The frames below are built by hand and bypass the
    // parser, so no size field has to match the altered payload.
    const auto type = FrameType(std::uint8_t(wire[4]));
    const std::string payload = wire.mid(5).toStdString();
    QVERIFY_THROWS_EXCEPTION(ProtocolError, decode(Frame{type, payload + '\0'}));
    // Every row has a payload of at least four bytes, so size() - 1 cannot wrap.
    QVERIFY_THROWS_EXCEPTION(ProtocolError, decode(Frame{type, payload.substr(0, payload.size() - 1)}));
  }

  // The one-byte status of Done and the stage of Loading: known values only.
  // A Failed frame carries a reason the program knows and its fields as
  // they were sent; an unknown reason or more fields than any reason has
  // are a fault of the sender.
  void failureReasonAndFieldsAreRead_data() {
    QTest::addColumn<int>("reason");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("valid");
    QTest::newRow("synthesis, one field") << 0 << QStringList{QStringLiteral("合成出错")} << true;
    QTest::newRow("unknown voice") << 1 << QStringList{QStringLiteral("7")} << true;
    // The null QString comes back as an empty one; QString compares the two as equal.
    QTest::newRow("voice model, empty field") << int(kLastFailureReason) << QStringList{QString()} << true;
    QTest::newRow("no fields") << 2 << QStringList{} << true;
    // No fields are sent here, so the reason alone must cause the refusal.
    QTest::newRow("unknown reason") << int(kLastFailureReason) + 1 << QStringList{} << false;
    QTest::newRow("too many fields") << 3 << QStringList(int(kMaxFailureFields) + 1, QStringLiteral("x")) << false;
  }
  void failureReasonAndFieldsAreRead() {
    QFETCH(int, reason);
    QFETCH(QStringList, fields);
    QFETCH(bool, valid);
    FrameBuilder frame(FrameType::Failed);
    // Written by hand so that reason and count can lie outside what a valid message holds. The
    // order is request, reason byte, field count, then the fields.
    frame.u32(9).u8(std::uint8_t(reason)).u32(std::uint32_t(fields.size()));
    for (const QString& field : fields) frame.str(field.toStdString());
    const std::string payload = frame.finish().substr(5);
    if (!valid) {
      QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeFailed(payload));
      return;
    }
    const FailedMessage failed = decodeFailed(payload);
    QCOMPARE(failed.request, 9u);
    QCOMPARE(int(failed.reason), reason);
    QStringList read;
    for (const std::string& field : failed.fields) read << QString::fromStdString(field);
    QCOMPARE(read, fields);
  }

  void doneStatusIsRead_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("valid");
    // Done and Loading share one payload shape, a request and one byte, so a single table serves
    // both.
    for (const FrameType type : {FrameType::Done, FrameType::Loading}) {
      const char* name = type == FrameType::Done ? "done" : "loading";
      QTest::addRow("%s 0", name) << int(type) << 0 << true;
      QTest::addRow("%s 1", name) << int(type) << 1 << true;
      QTest::addRow("%s unknown", name) << int(type) << 2 << false;
      // 0x81 has its lowest bit set: a decoder that looked only at that bit would take it for 1.
      QTest::addRow("%s high bit", name) << int(type) << 0x81 << false;
    }
  }
  void doneStatusIsRead() {
    QFETCH(int, type);
    QFETCH(int, status);
    QFETCH(bool, valid);
    const std::string payload = FrameBuilder(FrameType(type)).u32(3).u8(std::uint8_t(status)).finish().substr(5);
    // Both branches return the same pair type, which the lambda's deduced return type requires.
    const auto decode = [&] {
      if (FrameType(type) == FrameType::Done) {
        const DoneMessage done = decodeDone(payload);
        return std::pair{done.request, int(done.status)};
      }
      const LoadingMessage loading = decodeLoading(payload);
      return std::pair{loading.request, int(loading.stage)};
    };
    if (!valid) {
      QVERIFY_THROWS_EXCEPTION(ProtocolError, decode());
      return;
    }
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(decode(), (std::pair{3u, status}));
  }

  void helloRefusesAnotherVersionAndRatelessVoices() {
    std::string wire = encode(HelloMessage{{{"a", "A", 16000}}});
    std::string otherVersion = wire;
    // Byte 5 is the first of the payload, where the version is stored.
    otherVersion[5] = char(kVersion + 1);
    QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeHello(otherVersion.substr(5)));
    // encode() writes a rate of 0 without objecting; it is decodeHello() that refuses it.
    const std::string rateless = encode(HelloMessage{{{"a", "A", 0}}});
    QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeHello(rateless.substr(5)));
    // The unaltered frame still decodes, so the refusals above come from the changed values.
    QCOMPARE(decodeHello(wire.substr(5)).voices.at(0).sampleRate, 16000u);
  }

  // The whole voice list travels as a Hello's payload under its own type,
  // and listedSize() counts exactly what each voice adds to it.
  void voiceListIsAHelloOfItsOwnType() {
    const HelloMessage list{{{"mandarin", "普通话", 22050}, {"neural:x:0", "中文 (VITS)", 16000}}};
    FrameParser parser(Direction::ToProgram);
    const std::string wire = encodeVoices(list);
    parser.feed(wire.data(), wire.size());
    const std::optional<Frame> frame = parser.next();
    QVERIFY(frame && frame->type == FrameType::Voices);
    // Voices decodes to the same HelloMessage as Hello, so only the frame type tells the two
    // apart; std::get would throw on another alternative.
    const auto decoded = std::get<HelloMessage>(decodeToProgram(*frame)).voices;
    QCOMPARE(decoded.size(), 2u);
    QCOMPARE(decoded[1].description, list.voices[1].description);
    // The sum must be exact, so a list's encoded size can be known from its voices before it is
    // encoded.
    QCOMPARE(wire.size(), kVoiceListOverhead + listedSize(list.voices[0]) + listedSize(list.voices[1]));
    QVERIFY_THROWS_EXCEPTION(ProtocolError, decodeToEngine(*frame));
  }
};

// These tests need no application object or event loop. The .moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_APPLESS_MAIN(TestEngineProtocol)
#include "tst_engine_protocol.moc"
