#include <QTest>

#include "TextFileCodec.h"

using namespace Vexlora;

Q_DECLARE_METATYPE(Vexlora::TextEncoding)

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

const TextEncoding kUtf8System = TextEncoding::ansi("UTF-8");
const TextEncoding kGbSystem = TextEncoding::ansi("GB18030");
const TextEncoding kBig5System = TextEncoding::ansi("BIG5");

QByteArray utf16le(const QString& s) { return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2); }
QByteArray utf16be(const QString& s) {
  QByteArray out;
  for (const QChar c : s) out.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
  return out;
}

}  // namespace

namespace QTest {
template <>
char* toString(const TextEncoding& e) {
  return qstrdup(QByteArray::number(int(e.kind)).append(' ').append(e.codePage).constData());
}
}  // namespace QTest

class TestTextFileCodec : public QObject {
  Q_OBJECT
 private slots:
  // A file's bytes are decoded, then encoded back in the detected encoding,
  // as Open followed by Save does.
  void openThenSave_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<TextEncoding>("system");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QByteArray>("saved");

    const QString chinese = u"中文€𠀀\r\n第二行"_qs;
    const QByteArray chineseUtf8 = chinese.toUtf8();
    QTest::newRow("UTF-8 with mark") << hex("efbbbf") + chineseUtf8 << kUtf8System << chinese << TextEncoding::utf8()
                                     << hex("efbbbf") + chineseUtf8;
    QTest::newRow("UTF-8 without mark") << chineseUtf8 << kUtf8System << chinese << kUtf8System << chineseUtf8;
    QTest::newRow("UTF-16LE") << hex("fffe") + utf16le(chinese) << kUtf8System << chinese << TextEncoding::utf16LE()
                              << hex("fffe") + utf16le(chinese);
    QTest::newRow("UTF-16BE") << hex("feff") + utf16be(chinese) << kUtf8System << chinese << TextEncoding::utf16BE()
                              << hex("feff") + utf16be(chinese);
    // 𠀀 and U+FEFF take GB18030's 4-byte sequences.
    const QByteArray gb = hex("d6d0cec4a2e3953282360d0a8431953321");
    QTest::newRow("GB18030 in a UTF-8 system") << gb << kUtf8System << u"中文€𠀀\r\n\uFEFF!"_qs << kGbSystem << gb;
    QTest::newRow("GB18030 system") << gb << kGbSystem << u"中文€𠀀\r\n\uFEFF!"_qs << kGbSystem << gb;
    QTest::newRow("Big5 system") << hex("a4a4a4e5") << kBig5System << u"中文"_qs << kBig5System << hex("a4a4a4e5");
    // A legacy system takes a UTF-8 file for its own code page, and keeps it.
    QTest::newRow("UTF-8 bytes in a GB18030 system") << hex("e4b8ade69687") << kGbSystem << u"涓\uE15F枃"_qs << kGbSystem
                                                     << hex("e4b8ade69687");
    QTest::newRow("empty") << QByteArray() << kUtf8System << QString() << kUtf8System << QByteArray();
    QTest::newRow("empty in a GB18030 system") << QByteArray() << kGbSystem << QString() << kGbSystem << QByteArray();
    QTest::newRow("UTF-8 mark only") << hex("efbbbf") << kUtf8System << QString() << TextEncoding::utf8() << hex("efbbbf");
    // Only the first mark is the file's; a second one is text.
    QTest::newRow("two UTF-8 marks") << hex("efbbbfefbbbf61") << kUtf8System << u"\uFEFFa"_qs << TextEncoding::utf8()
                                     << hex("efbbbfefbbbf61");
    QTest::newRow("two UTF-16LE marks") << hex("fffefffe6100") << kUtf8System << u"\uFEFFa"_qs
                                        << TextEncoding::utf16LE() << hex("fffefffe6100");
    QTest::newRow("LF only") << QByteArray("a\nb\n") << kUtf8System << u"a\r\nb\r\n"_qs << kUtf8System
                             << QByteArray("a\r\nb\r\n");
    QTest::newRow("CR only") << QByteArray("a\rb\r") << kUtf8System << u"a\r\nb\r\n"_qs << kUtf8System
                             << QByteArray("a\r\nb\r\n");
    QTest::newRow("mixed breaks") << QByteArray("a\r\nb\nc\rd\r\n\r\n") << kUtf8System << u"a\r\nb\r\nc\r\nd\r\n\r\n"_qs
                                  << kUtf8System << QByteArray("a\r\nb\r\nc\r\nd\r\n\r\n");
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << kUtf8System << u"a\r\n\r\nb"_qs << kUtf8System
                                         << QByteArray("a\r\n\r\nb");
    QTest::newRow("UTF-16LE LF only") << hex("fffe61000a00") << kUtf8System << u"a\r\n"_qs << TextEncoding::utf16LE()
                                      << hex("fffe61000d000a00");
    QTest::newRow("GB18030 LF only") << hex("d6d00a") << kUtf8System << u"中\r\n"_qs << kGbSystem << hex("d6d00d0a");
    // A lone surrogate in a UTF-16 file is kept as it is.
    QTest::newRow("UTF-16BE lone surrogate") << hex("feffd8000061") << kUtf8System << u"\xD800"_qs + u"a"_qs
                                             << TextEncoding::utf16BE() << hex("feffd8000061");
  }
  void openThenSave() {
    QFETCH(QByteArray, file);
    QFETCH(TextEncoding, system);
    QFETCH(QString, text);
    QFETCH(TextEncoding, encoding);
    QFETCH(QByteArray, saved);
    const DecodedText decoded = TextFileCodec::decode(file, system);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.encoding, encoding);
    QCOMPARE(TextFileCodec::encode(decoded.text, decoded.encoding).toHex(' '), saved.toHex(' '));
  }

  // Broken files decode to something readable without crashing; the encoding
  // chosen is the one that keeps most of the text.
  void brokenFiles_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::newRow("UTF-16LE odd byte count") << hex("fffe610062") << u"a\uFFFD"_qs << TextEncoding::utf16LE();
    QTest::newRow("UTF-16BE odd byte count") << hex("feff0061ff") << u"a\uFFFD"_qs << TextEncoding::utf16BE();
    QTest::newRow("UTF-8 mark, invalid bytes") << hex("efbbbf61ff62") << u"a\uFFFDb"_qs << TextEncoding::utf8();
    // Cut in the middle of the last character: still a UTF-8 file (as
    // GB18030 it would break at every line of an odd byte count). The cut
    // character is one replacement.
    QTest::newRow("UTF-8 cut short") << u"中文。\n第一行\n第二行\n"_qs.toUtf8() + hex("e4b8")
                                     << u"中文。\r\n第一行\r\n第二行\r\n\uFFFD"_qs << kUtf8System;
    // GBK's euro sign 0x80 is not GB18030: one replacement, the rest Chinese.
    QTest::newRow("GBK euro byte") << hex("d6d080cec4") << u"中\uFFFD文"_qs << kGbSystem;
    // A GBK file cut after the first byte of its last character: the cut byte
    // shows as a replacement, it does not vanish.
    QTest::newRow("GBK cut short") << hex("d6bac3") << u"趾\uFFFD"_qs << kGbSystem;
  }
  void brokenFiles() {
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(TextEncoding, encoding);
    const DecodedText decoded = TextFileCodec::decode(file, kUtf8System);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.encoding, encoding);
  }

  void everyByteValueDecodesInEveryEncoding() {
    QByteArray all;
    for (int i = 0; i < 256; ++i) all.append(char(i));
    for (const QByteArray& mark : {QByteArray(), hex("efbbbf"), hex("fffe"), hex("feff")}) {
      for (const TextEncoding& system : {kUtf8System, kGbSystem, kBig5System}) {
        const DecodedText decoded = TextFileCodec::decode(mark + all + all.left(1), system);
        QVERIFY(!decoded.text.isEmpty());
        QVERIFY(!TextFileCodec::encode(decoded.text, decoded.encoding).isEmpty());
      }
    }
  }

  void systemEncodingFollowsTheLocale_data() {
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QByteArray>("codePage");
    QTest::newRow("UTF-8") << QByteArray("C.UTF-8") << QByteArray("UTF-8");
    QTest::newRow("C") << QByteArray("C") << QByteArray("UTF-8");
    QTest::newRow("POSIX") << QByteArray("POSIX") << QByteArray("UTF-8");
    QTest::newRow("not installed") << QByteArray("xx_XX.GB18030") << QByteArray("UTF-8");
  }
  void systemEncodingFollowsTheLocale() {
    QFETCH(QByteArray, locale);
    QFETCH(QByteArray, codePage);
    const QByteArray saved = qgetenv("LC_ALL");
    qputenv("LC_ALL", locale);
    const TextEncoding system = TextFileCodec::systemAnsiEncoding();
    qputenv("LC_ALL", saved);
    QCOMPARE(system, TextEncoding::ansi(codePage));
  }

  void typedTextIsSavedWithoutMark() {
    qputenv("LC_ALL", "C.UTF-8");
    const QString typed = u"你好，世界\r\n𠀀"_qs;
    QCOMPARE(TextFileCodec::encode(typed, TextFileCodec::systemAnsiEncoding()), typed.toUtf8());
  }

  // What a code page cannot hold is written as its replacement; the rest of
  // the text is untouched.
  void unrepresentableCharactersBecomeTheReplacement() {
    QCOMPARE(TextFileCodec::encode(u"中𠀀文"_qs, kBig5System).toHex(' '), hex("a4a43fa4e5").toHex(' '));
    QCOMPARE(TextFileCodec::encode(u"é中"_qs, TextEncoding::ansi("ISO-8859-1")).toHex(' '), hex("e93f").toHex(' '));
  }
};

QTEST_GUILESS_MAIN(TestTextFileCodec)
#include "tst_text_file_codec.moc"
