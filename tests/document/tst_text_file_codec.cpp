#include <QRegularExpression>
#include <QStringEncoder>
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
    // UTF-8 is told by its structure in every locale, not only in UTF-8 ones.
    QTest::newRow("UTF-8 bytes in a GB18030 system") << hex("e4b8ade69687") << kGbSystem << u"中文"_qs << kUtf8System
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

  // Opened and saved unchanged, a file keeps its line breaks byte for byte,
  // also when it mixes kinds. U+2028 and U+2029 are characters of the text,
  // not breaks of the file.
  void lineBreaksRoundTrip_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("lineBreak");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("LF") << QByteArray("a\nb\n") << int(LineBreak::Lf) << QByteArray("a\nb\n");
    QTest::newRow("CR") << QByteArray("a\rb\r") << int(LineBreak::Cr) << QByteArray("a\rb\r");
    QTest::newRow("CR LF") << QByteArray("a\r\nb") << int(LineBreak::CrLf) << QByteArray("a\r\nb");
    QTest::newRow("LF CR: two breaks of two kinds") << QByteArray("a\n\rb") << int(LineBreak::CrLf)
                                                            << QByteArray("a\n\rb");
    QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd\n") << int(LineBreak::CrLf) << QByteArray("a\r\nb\nc\rd\n");
    QTest::newRow("mixed, GB18030") << hex("d6d00d0acec40a") << int(LineBreak::CrLf) << hex("d6d00d0acec40a");
    QTest::newRow("no break") << QByteArray("abc") << int(LineBreak::CrLf) << QByteArray("abc");
    QTest::newRow("U+2028 in an LF file") << QByteArray("a\xE2\x80\xA8" "b\nc") << int(LineBreak::Lf)
                                          << QByteArray("a\xE2\x80\xA8" "b\nc");
    QTest::newRow("U+2029 in a CR file") << QByteArray("a\xE2\x80\xA9" "b\rc") << int(LineBreak::Cr)
                                         << QByteArray("a\xE2\x80\xA9" "b\rc");
    QTest::newRow("UTF-16LE, LF") << hex("fffe61000a006200") << int(LineBreak::Lf) << hex("fffe61000a006200");
    QTest::newRow("GB18030, CR") << hex("d6d00dcec4") << int(LineBreak::Cr) << hex("d6d00dcec4");
  }
  void lineBreaksRoundTrip() {
    QFETCH(QByteArray, file);
    QFETCH(int, lineBreak);
    QFETCH(QByteArray, saved);
    const DecodedText decoded = TextFileCodec::decode(file, kUtf8System);
    QCOMPARE(int(decoded.lineBreak), lineBreak);
    QVERIFY(!decoded.text.contains(QRegularExpression(QStringLiteral("\r(?!\n)|(?<!\r)\n"))));
    QCOMPARE(TextFileCodec::encode(decoded.text, decoded.format()).toHex(' '), saved.toHex(' '));
  }

  // Once the number of breaks changes they can no longer be matched to their
  // places: a file that mixed kinds is then written with CR LF.
  void mixedBreaksAfterAnEdit() {
    const DecodedText decoded = TextFileCodec::decode("a\nb\r\nc", kUtf8System);
    QCOMPARE(TextFileCodec::encode(decoded.text + u"\r\nd"_qs, decoded.format()), QByteArray("a\r\nb\r\nc\r\nd"));
    QCOMPARE(TextFileCodec::encode(u"x"_qs + decoded.text, decoded.format()), QByteArray("xa\nb\r\nc"));
  }

  // A UTF-8 file with a stray or cut byte stays UTF-8 (one U+FFFD for each
  // broken piece) in every locale and, saved unchanged, is written back as
  // read; legacy Chinese text stays GB18030 although some of its pairs look
  // like UTF-8.
  void damagedUtf8_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::newRow("cut character at the end") << u"中国人民\n今天"_qs.toUtf8() + hex("e4b8") << u"中国人民\r\n今天\uFFFD"_qs
                                               << kUtf8System;
    QTest::newRow("only character cut") << hex("e4b8") << u"\uFFFD"_qs << kUtf8System;
    QTest::newRow("only character cut, after text") << QByteArray("ab") + hex("e4b8") << u"ab\uFFFD"_qs << kUtf8System;
    QTest::newRow("Latin-1 and a stray byte among Chinese") << QByteArray("Caf\xe9 menu: 中文 price 5\x80\n")
                                                            << u"Caf\uFFFD menu: 中文 price 5\uFFFD\r\n"_qs << kUtf8System;
    QTest::newRow("Chinese full stop") << u"句子。"_qs.toUtf8() << u"句子。"_qs << kUtf8System;
    QTest::newRow("stray byte") << u"你好"_qs.toUtf8() + hex("ff") + u"世界"_qs.toUtf8() << u"你好\uFFFD世界"_qs << kUtf8System;
    QTest::newRow("stray byte and a real U+FFFD") << hex("efbfbd80") + u"中文字"_qs.toUtf8() << u"\uFFFD\uFFFD中文字"_qs
                                                  << kUtf8System;
    QTest::newRow("surrogate encoded in UTF-8") << hex("eda080") + u"中文字文本中文字文本"_qs.toUtf8()
                                                << u"\uFFFD\uFFFD\uFFFD中文字文本中文字文本"_qs
                                                << kUtf8System;
    QTest::newRow("with mark, overlong slash") << hex("efbbbf") + u"中国"_qs.toUtf8() + hex("c0af") << u"中国\uFFFD\uFFFD"_qs
                                               << TextEncoding::utf8();
    // 中华人民共和国 in GB18030: two of its pairs are valid UTF-8 by chance.
    QTest::newRow("GB18030 text") << hex("d6d0bbaac8cbc3f1b9b2bacdb9fa") << u"中华人民共和国"_qs << kGbSystem;
  }
  void damagedUtf8() {
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(TextEncoding, encoding);
    // A legacy Chinese locale decides the same: GB18030 is its code page.
    const DecodedText inGbLocale = TextFileCodec::decode(file, kGbSystem);
    QCOMPARE(inGbLocale.text, text);
    QCOMPARE(inGbLocale.encoding, encoding);
    QCOMPARE(TextFileCodec::encode(inGbLocale.text, inGbLocale.format()).toHex(' '), file.toHex(' '));
    const DecodedText decoded = TextFileCodec::decode(file, kUtf8System);
    QCOMPARE(decoded.text, text);
    QCOMPARE(decoded.encoding, encoding);
    QCOMPARE(TextFileCodec::encode(decoded.text, decoded.format()).toHex(' '), file.toHex(' '));
    // Once a U+FFFD is deleted the bytes can no longer be matched to their
    // places: every U+FFFD is then written as the character.
    if (decoded.text.count(QChar::ReplacementCharacter) > 0 && encoding != kGbSystem) {
      const QString edited = QString(decoded.text).remove(decoded.text.indexOf(QChar::ReplacementCharacter), 1);
      const QByteArray written = TextFileCodec::encode(edited, decoded.format());
      QCOMPARE(written, encoding.byteOrderMark() + QString(edited).replace(u"\r\n"_qs, u"\n"_qs).toUtf8());
    }
  }

  // Legacy Chinese text is not taken for UTF-8 with stray bytes: every
  // prefix of a paragraph in GB18030 from its fourth character on, also one
  // cut inside a character, stays GB18030.
  void legacyTextIsNotTakenForUtf8() {
    const QString paragraph = u"春天来了，公园里的花都开了。孩子们在草地上放风筝，老人坐在长椅上晒太阳，"
                              u"湖面上有几只小船慢慢地划过。我们沿着小路一直走到山脚下，看见一座古老的石桥。"_qs;
    QStringEncoder encoder("GB18030");
    const QByteArray gb = encoder.encode(paragraph);
    for (qsizetype length = 8; length <= gb.size(); ++length) {
      const DecodedText decoded = TextFileCodec::decode(gb.first(length), kUtf8System);
      QVERIFY2(decoded.encoding == kGbSystem, qPrintable(QString::number(length)));
    }
  }

  // A legacy-encoded file with a few bytes its code page cannot decode reads
  // them as U+FFFD, and an unchanged save writes every byte back as it was;
  // an edit in another line keeps them too, and the save does not count the
  // kept lines' U+FFFD as characters the code page cannot hold.
  void legacyStrayBytesSurviveASave_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<TextEncoding>("system");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<int>("replacements");
    QStringEncoder gb("GB18030");
    const QByteArray story = gb.encode(u"春天来了，公园里的花都开了。孩子们在草地上放风筝。\n"_qs);
    const QByteArray gbLine = gb.encode(u"湖面上有几只小船"_qs);
    QTest::newRow("lone 0x80 in a UTF-8 system") << story + gbLine + hex("80") + gbLine + "\n" + story << kUtf8System
                                                 << kGbSystem << 1;
    QTest::newRow("lone 0xFF in a GB18030 system") << story + hex("ff") + gbLine << kGbSystem << kGbSystem << 1;
    QTest::newRow("four-byte sequence cut before a break") << story + gbLine + hex("8130") + "\n" + story << kUtf8System
                                                           << kGbSystem << 1;
    QTest::newRow("cut at the very end") << story + gbLine + hex("81") << kUtf8System << kGbSystem << 1;
    // Two lines that read the same from different bytes, one repeated.
    QTest::newRow("same text from different bytes") << story + "a" + hex("80") + "\n" + "a" + hex("ff") + "\n" + "a" +
                                                           hex("80") + "\n" + story
                                                    << kUtf8System << kGbSystem << 3;
    QTest::newRow("CR breaks") << QByteArray(story).replace('\n', '\r') + hex("80") + "\r" + gbLine << kUtf8System
                               << kGbSystem << 1;
    QTest::newRow("Big5 system") << hex("a4a4a4e50aa4a4a420a4e5") << kBig5System << kBig5System << 1;
    QTest::newRow("GBK system") << hex("d6d0cec40ad6d08120cec40a") << TextEncoding::ansi("GBK") << TextEncoding::ansi("GBK")
                                << 1;
  }
  void legacyStrayBytesSurviveASave() {
    QFETCH(QByteArray, file);
    QFETCH(TextEncoding, system);
    QFETCH(TextEncoding, encoding);
    QFETCH(int, replacements);
    const DecodedText decoded = TextFileCodec::decode(file, system);
    QCOMPARE(decoded.encoding, encoding);
    QCOMPARE(decoded.text.count(QChar::ReplacementCharacter), qsizetype(replacements));
    const TextFileFormat format = decoded.format();
    QCOMPARE(TextFileCodec::encode(decoded.text, format).toHex(' '), file.toHex(' '));
    QCOMPARE(TextFileCodec::unencodable(decoded.text, format).count, qsizetype(0));
    // A new first line: the rest, stray bytes included, is written as read.
    QStringEncoder encoder(encoding.charsetName().constData());
    const QByteArray added = encoder.encode(u"新"_qs);
    const QByteArray firstBreak = file.contains('\r') && !file.contains('\n') ? "\r" : "\n";
    QCOMPARE(TextFileCodec::encode(u"新\r\n"_qs + decoded.text, format).toHex(' '), (added + firstBreak + file).toHex(' '));
  }

  // Characters a legacy code page cannot hold, for Save to name.
  void unencodableCharacters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QStringList>("examples");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("distinct");
    QTest::newRow("GBK: emoji, Hangul, rare Han") << u"中😀한😀𠀀文"_qs << TextEncoding::ansi("GBK")
                                                  << QStringList{u"😀"_qs, u"한"_qs, u"𠀀"_qs} << 4 << 3;
    QTest::newRow("GB18030 holds everything") << u"中😀한"_qs << kGbSystem << QStringList{} << 0 << 0;
    QTest::newRow("UTF-8 holds everything") << u"中😀한"_qs << TextEncoding::utf16LE() << QStringList{} << 0 << 0;
    QTest::newRow("first five of seven") << u"αβγδεζη"_qs << TextEncoding::ansi("ISO-8859-1")
                                         << QStringList{u"α"_qs, u"β"_qs, u"γ"_qs, u"δ"_qs, u"ε"_qs} << 7 << 7;
  }
  void unencodableCharacters() {
    QFETCH(QString, text);
    QFETCH(TextEncoding, encoding);
    QFETCH(QStringList, examples);
    QFETCH(int, count);
    QFETCH(int, distinct);
    const TextFileCodec::Unencodable lost = TextFileCodec::unencodable(text, encoding);
    QCOMPARE(lost.examples, examples);
    QCOMPARE(lost.count, qsizetype(count));
    QCOMPARE(lost.distinct, qsizetype(distinct));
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
