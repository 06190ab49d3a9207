/*
 * Checks readNumberAt, which turns the number starting at a given position of a Chinese text into
 * pinyin syllables and says where it ends. A table of short texts pins the exact syllables and end
 * for each kind of number, often next to a near miss that must be read another way. Two further
 * tests use no expected readings: one feeds generated text and very long digit runs and checks
 * only the form of the result, the other walks a long text the way a caller would. Both rest on
 * the same rule, that a reading ends past its start, or the walk would stand still.
 */
#include <QTest>

#include "ChineseNumbers.h"
#include "RandomText.h"

using namespace Vexlora::Engine;

// Qt Test keeps row values in its meta-type system, so a std::u32string column needs this
// declaration to compile.
Q_DECLARE_METATYPE(std::u32string)

namespace {

// Flattens the syllables to one string, so a failed comparison prints both readings whole. An
// empty list gives an empty string, which still differs from the "-" used for no reading.
QString joined(const std::vector<std::string>& syllables) {
  QStringList words;
  for (const std::string& s : syllables) words << QString::fromStdString(s);
  return words.join(' ');
}

// Accepts lower-case ASCII letters followed by one tone digit from 1 to 5, such as "ling2". The
// size test comes first because back() on an empty string is undefined; it also refuses a bare
// "2".
bool isSyllable(const std::string& s) {
  if (s.size() < 2 || s.back() < '1' || s.back() > '5') return false;
  // Stops one short of the end, since the last character is the tone digit already checked.
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] < 'a' || s[i] > 'z') return false;
  }
  return true;
}

// The values are streamed in the order of the columns and must have exactly their types, so index
// and end are int here and become std::size_t only at the call.
void addRow(const char* name, std::u32string text, int index, int end, const char* expected) {
  QTest::newRow(name) << std::move(text) << index << end << QString::fromUtf8(expected);
}

}  // namespace

class TestEngineNumbers : public QObject {
  Q_OBJECT
 private slots:
  // end is ignored when no number starts at index ("-").
  void readsNumbers_data() {
    QTest::addColumn<std::u32string>("text");
    QTest::addColumn<int>("index");
    // One past the last character read, counted from the start of the text and not from index:
    // reading "1234" from 2 ends at 4.
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("expected");

    // Integers: 零 and 十, groups of four.
    addRow("zero", U"0", 0, 1, "ling2");
    addRow("one digit", U"7", 0, 1, "qi1");
    addRow("leading ten has no yi", U"10", 0, 2, "shi2");
    addRow("teen", U"15", 0, 2, "shi2 wu3");
    // The tone of 一 follows what comes after it: yi4 before bai3, yi2 before a fourth tone such as
    // wan4, and yi1 before shi2. The leading 一 of ten is dropped only at the very start of the
    // number.
    addRow("inner ten keeps yi", U"110人", 0, 3, "yi4 bai3 yi1 shi2");
    addRow("zeros inside a group", U"1001", 0, 4, "yi4 qian1 ling2 yi1");
    // Split as 1 and 0086: the lower group does not fill its thousands place, so one ling2 stands
    // for both zeros.
    addRow("zeros before the lower group", U"10086元", 0, 5, "yi2 wan4 ling2 ba1 shi2 liu4");
    addRow("ten wan", U"100000", 0, 6, "shi2 wan4");
    addRow("ling2 then yi1 shi2", U"100010", 0, 6, "shi2 wan4 ling2 yi1 shi2");
    // Split as 10 and 1000: the zero belongs to the upper group and the lower one fills its
    // thousands place, so no ling2 is said.
    addRow("zeros ending the upper group", U"101000", 0, 6, "shi2 wan4 yi4 qian1");
    addRow("yi and wan", U"120000000", 0, 9, "yi2 yi4 liang3 qian1 wan4");
    // Split as 1, 0005 and 0000: the middle group gives ling2 wu3 wan4, and the last, being empty,
    // gives nothing.
    addRow("zeros across yi", U"100050000", 0, 9, "yi2 yi4 ling2 wu3 wan4");
    addRow("wan yi", U"1,000,000,000,001", 0, 17, "yi2 wan4 yi4 ling2 yi1");
    addRow("sixteen digits", U"1,234,567,890,123,456", 0, 21,
           "yi4 qian1 er4 bai3 san1 shi2 si4 wan4 wu3 qian1 liu4 bai3 qi1 shi2 ba1 yi4 "
           "jiu3 qian1 ling2 yi1 shi2 er4 wan4 san1 qian1 si4 bai3 wu3 shi2 liu4");
    // Four groups of four are the most that are read as a quantity. One digit more and the digits
    // are said singly, with 1 as yi1 and not the yao1 of phone numbers. The end still counts the
    // five commas: 17 + 5 = 22.
    addRow("seventeen digits", U"12,345,678,901,234,567", 0, 22,
           "yi1 er4 san1 si4 wu3 liu4 qi1 ba1 jiu3 ling2 yi1 er4 san1 si4 wu3 liu4 qi1");
    addRow("from inside a number", U"1234", 2, 4, "san1 shi2 si4");

    // Thousands separators: ASCII comma, groups of exactly three.
    addRow("separators", U"1,000,000", 0, 9, "yi4 bai3 wan4");
    // A comma not followed by exactly three digits ends the number before it, so the caller meets
    // the comma next as ordinary text.
    addRow("one digit after comma", U"1,2", 0, 1, "yi1");
    addRow("comma itself", U"1,2", 1, 0, "-");
    addRow("four digits after comma", U"1,0000", 0, 1, "yi1");
    addRow("full-width comma", U"1，000", 0, 1, "yi1");
    addRow("leading group too long", U"1234,567", 0, 4, "yi4 qian1 er4 bai3 san1 shi2 si4");

    // 两.
    addRow("2 alone", U"2", 0, 1, "er4");
    addRow("2 in qian place", U"2000", 0, 4, "liang3 qian1");
    // 2 is liang3 in the thousands place but er4 in the hundreds place, both within one number.
    addRow("2 in qian and bai place", U"2200", 0, 4, "liang3 qian1 er4 bai3");
    addRow("2 before wan", U"20000", 0, 5, "liang3 wan4");
    addRow("2 before yi", U"200000000", 0, 9, "liang3 yi4");
    addRow("22 before wan", U"220000", 0, 6, "er4 shi2 er4 wan4");
    addRow("2 before measure word", U"2个人", 0, 1, "liang3");
    addRow("2 before two-character measure word", U"2小时", 0, 1, "liang3");
    addRow("2 before 年 is a count", U"2年", 0, 1, "liang3");
    addRow("2 before 万", U"2万", 0, 1, "liang3");
    addRow("12 before measure word", U"12个", 0, 2, "shi2 er4");
    addRow("ordinal 2", U"第2个", 1, 2, "er4");
    addRow("2 before 月", U"2月", 0, 1, "er4");
    addRow("2.5 before measure word", U"2.5个", 0, 3, "er4 dian3 wu3");

    // Digit strings.
    addRow("phone number", U"13812345678", 0, 11, "yao1 san1 ba1 yao1 er4 san1 si4 wu3 liu4 qi1 ba1");
    addRow("ten digits are a quantity", U"1000000000", 0, 10, "shi2 yi4");
    addRow("leading zero", U"010", 0, 3, "ling2 yao1 ling2");
    addRow("leading zeros", U"007", 0, 3, "ling2 ling2 qi1");

    // Years.
    addRow("year", U"2016年", 0, 4, "er4 ling2 yi1 liu4");
    addRow("count of years", U"3年", 0, 1, "san1");
    addRow("ten years", U"10年", 0, 2, "shi2");
    addRow("range of years", U"2016-2017年", 0, 9, "er4 ling2 yi1 liu4 dao4 er4 ling2 yi1 qi1");
    // Starts on the dash itself. As 年 separates it from the first year, the dash is read together
    // with the second one, as dao4.
    addRow("dash after 年", U"2016年-2017年", 5, 10, "dao4 er4 ling2 yi1 qi1");
    addRow("dash after 月", U"3月-5月", 2, 4, "dao4 wu3");

    // Dates.
    addRow("date with dashes", U"2016-01-17", 0, 10, "er4 ling2 yi1 liu4 nian2 yi1 yue4 shi2 qi1 ri4");
    addRow("date with slashes", U"2016/2/2", 0, 8, "er4 ling2 yi1 liu4 nian2 er4 yue4 er4 ri4");
    addRow("date with dots", U"1999.12.31", 0, 10, "yi1 jiu3 jiu3 jiu3 nian2 shi2 er4 yue4 san1 shi2 yi1 ri4");
    addRow("mixed separators", U"2016-01/17", 0, 4, "er4 ling2 yi1 liu4");
    // 13 is no month, so this falls back to the decimal 2016.13 and stops at 7, before ".01". With
    // dashes or slashes, in the rows below, only 2016 is read.
    addRow("month 13 with dots", U"2016.13.01", 0, 7, "liang3 qian1 ling2 yi1 shi2 liu4 dian3 yi1 san1");
    addRow("month 13 with dashes", U"2016-13-01", 0, 4, "er4 ling2 yi1 liu4");
    addRow("day 32", U"2016/01/32", 0, 4, "liang3 qian1 ling2 yi1 shi2 liu4");
    addRow("month before 月", U"1月17日", 0, 1, "yi1");
    addRow("day before 日", U"1月17日", 2, 4, "shi2 qi1");

    // Versions: every part a number.
    addRow("version", U"3.2.1版", 0, 5, "san1 dian3 er4 dian3 yi1");
    addRow("version with tens", U"10.15.7", 0, 7, "shi2 dian3 shi2 wu3 dian3 qi1");

    // Decimals and signs.
    addRow("decimal", U"3.5", 0, 3, "san1 dian3 wu3");
    addRow("decimal below one", U"0.05", 0, 4, "ling2 dian3 ling2 wu3");
    addRow("trailing zero kept", U"12.30", 0, 5, "shi2 er4 dian3 san1 ling2");
    addRow("dot without digits", U"5.", 0, 1, "wu3");
    addRow("grouped decimal", U"1,000.5", 0, 7, "yi4 qian1 dian3 wu3");
    addRow("negative", U"-5", 0, 2, "fu4 wu3");
    addRow("negative decimal", U"零下-3.5", 2, 6, "fu4 san1 dian3 wu3");
    addRow("minus sign", U"气温−2", 2, 4, "fu4 er4");
    addRow("dash between digits", U"3-5", 1, 0, "-");
    // A minus sign needs a quantity after it. The leading zero makes 010 a digit string, so
    // nothing starts at the dash.
    addRow("dash before a code", U"-010", 0, 0, "-");
    addRow("dash alone", U"-", 0, 0, "-");

    // Percentages and fractions.
    addRow("percent", U"50%", 0, 3, "bai3 fen1 zhi1 wu3 shi2");
    addRow("decimal percent", U"3.5%", 0, 4, "bai3 fen1 zhi1 san1 dian3 wu3");
    // The sign is said before the whole percentage, not next to the digit.
    addRow("negative percent", U"-2%", 0, 3, "fu4 bai3 fen1 zhi1 er4");
    addRow("permille", U"5‰", 0, 2, "qian1 fen1 zhi1 wu3");
    addRow("half", U"1/2", 0, 3, "er4 fen1 zhi1 yi1");
    addRow("three quarters", U"3/4", 0, 3, "si4 fen1 zhi1 san1");
    addRow("negative fraction", U"-1/3", 0, 4, "fu4 san1 fen1 zhi1 yi1");
    // Falls back to the numerator alone and ends before the slash.
    addRow("zero denominator", U"1/0", 0, 1, "yi1");
    addRow("three slashes", U"1/2/3", 0, 1, "yi1");

    // Clock times.
    addRow("time", U"10:30", 0, 5, "shi2 dian3 san1 shi2 fen1");
    addRow("minutes under ten", U"8:05", 0, 4, "ba1 dian3 ling2 wu3 fen1");
    addRow("full hour", U"10:00", 0, 5, "shi2 dian3");
    addRow("seconds", U"9:15:20", 0, 7, "jiu3 dian3 shi2 wu3 fen1 er4 shi2 miao3");
    addRow("two o'clock", U"2:30", 0, 4, "liang3 dian3 san1 shi2 fen1");
    addRow("midnight", U"00:30", 0, 5, "ling2 dian3 san1 shi2 fen1");
    // A colon that cannot be a time's joins a score or ratio.
    addRow("minutes out of range", U"3:75", 0, 4, "san1 bi3 qi1 shi2 wu3");
    addRow("hour out of range", U"25:00", 0, 5, "er4 shi2 wu3 bi3 ling2");
    addRow("one-digit minutes are a score", U"3:5", 0, 3, "san1 bi3 wu3");
    // Only the seconds are given up: 9:15 remains a time and the reading ends at 4, before the
    // second colon.
    addRow("seconds out of range", U"9:15:60", 0, 4, "jiu3 dian3 shi2 wu3 fen1");
    addRow("colon alone", U"3:75", 1, 0, "-");
    addRow("range of times", U"9:00-18:00", 0, 10, "jiu3 dian3 dao4 shi2 ba1 dian3");

    // Ranges, and dashes inside codes.
    addRow("range", U"3-5天", 0, 3, "san1 dao4 wu3");
    addRow("range with tilde", U"3~5", 0, 3, "san1 dao4 wu3");
    addRow("range with full-width tilde", U"3～5", 0, 3, "san1 dao4 wu3");
    // The percent sign after the second number covers both, so bai3 fen1 zhi1 is said once, in
    // front of the range.
    addRow("range of percentages", U"10-20%", 0, 6, "bai3 fen1 zhi1 shi2 dao4 er4 shi2");
    addRow("range with a unit", U"-5~3℃", 0, 5, "fu4 wu3 dao4 san1 she4 shi4 du4");
    // Only the number next to the measure word counts things, so the 2 is liang3.
    addRow("range counting", U"1-2个", 0, 3, "yi1 dao4 liang3");
    // The leading zero marks a code, so the dash is no range. The reading ends before it, and the
    // next row picks up the digits after it at 4.
    addRow("phone with area code", U"010-12345678", 0, 3, "ling2 yao1 ling2");
    addRow("number after area code", U"010-12345678", 4, 12, "yao1 er4 san1 si4 wu3 liu4 qi1 ba1");
    addRow("three-run code", U"400-820-8820", 0, 3, "si4 ling2 ling2");
    addRow("middle of a code", U"400-820-8820", 4, 7, "ba1 er4 ling2");
    addRow("range to a decimal", U"1-2.5", 0, 5, "yi1 dao4 er4 dian3 wu3");

    // Ordinals and units.
    addRow("ordinal", U"第3章", 1, 2, "san1");
    addRow("kilometres", U"5km", 0, 3, "wu3 gong1 li3");
    addRow("kilograms after decimal", U"3.5kg", 0, 5, "san1 dian3 wu3 gong1 jin1");
    addRow("celsius", U"25℃", 0, 3, "er4 shi2 wu3 she4 shi4 du4");
    addRow("negative celsius", U"-5°C", 0, 4, "fu4 wu3 she4 shi4 du4");
    addRow("square metres", U"100m²", 0, 5, "yi4 bai3 ping2 fang1 mi3");
    addRow("2 before a unit", U"2km", 0, 3, "liang3 gong1 li3");

    // Currency signs.
    addRow("yuan", U"¥20", 0, 3, "er4 shi2 yuan2");
    addRow("yuan decimal", U"¥3.5", 0, 4, "san1 dian3 wu3 yuan2");
    addRow("dollars", U"$100", 0, 4, "yi4 bai3 mei3 yuan2");
    addRow("grouped yuan", U"¥1,000", 0, 6, "yi4 qian1 yuan2");
    addRow("two yuan", U"¥2", 0, 2, "liang3 yuan2");
    addRow("large amount", U"¥12345678901", 0, 12,
           "yi4 bai3 er4 shi2 san1 yi4 si4 qian1 wu3 bai3 liu4 shi2 qi1 wan4 ba1 qian1 jiu3 bai3 ling2 yi1 yuan2");
    addRow("sign without digit", U"¥元", 0, 0, "-");

    // What is written around a number says how it is meant, with counter-cases.
    addRow("long run before a unit", U"产量11000000000吨", 2, 13, "yi4 bai3 yi1 shi2 yi4");
    addRow("long run after di", U"第12345678901位", 1, 12,
           "yi4 bai3 er4 shi2 san1 yi4 si4 qian1 wu3 bai3 liu4 shi2 qi1 wan4 ba1 qian1 jiu3 bai3 ling2 yi1");
    addRow("long run alone is a phone", U"是13912345678。", 1, 12, "yao1 san1 jiu3 yao1 er4 san1 si4 wu3 liu4 qi1 ba1");
    addRow("service number measured", U"110平方米", 0, 3, "yi4 bai3 yi1 shi2");
    addRow("service number dialled", U"拨打110", 2, 5, "yao1 yao1 ling2");
    addRow("zero-padded month", U"03月08日", 0, 2, "san1");
    addRow("zero-padded day", U"03月08日", 3, 5, "ba1");
    addRow("zero-padded code", U"编号007", 2, 5, "ling2 ling2 qi1");
    // The marker is written last but said first, and the end at 6 takes in its letters so that
    // they are not read again.
    addRow("am after a time", U"9:30am起飞", 0, 6, "shang4 wu3 jiu3 dian3 san1 shi2 fen1");
    addRow("pm after an hour", U"7pm开始", 0, 3, "xia4 wu3 qi1 dian3");
    addRow("before our era", U"221BC", 0, 5, "gong1 yuan2 qian2 er4 bai3 er4 shi2 yi1");
    addRow("our era", U"AD1200年", 0, 6, "gong1 yuan2 yi4 qian1 er4 bai3");
    addRow("country code", U"+886", 0, 4, "jia1 ba1 ba1 liu4");
    addRow("plus between numbers", U"3+4", 1, 0, "-");
    // After letters the dash joins a name: it is covered by the reading but not said as fu4.
    addRow("dash after letters", U"AES-256", 3, 7, "er4 bai3 wu3 shi2 liu4");
    addRow("short number after letters", U"COVID-19", 5, 8, "yi1 jiu3");
    addRow("dot after a letter", U"H.265", 1, 5, "er4 liu4 wu3");
    addRow("minus after Chinese", U"零下-5", 2, 4, "fu4 wu3");
    // 万 is taken into the reading because the currency must be said after it. In 3万人 below there
    // is no currency, so the reading ends before 万.
    addRow("dollars in wan", U"$1.5万", 0, 5, "yi1 dian3 wu3 wan4 mei3 yuan2");
    addRow("yuan in yi", U"￥3亿", 0, 3, "san1 yi4 yuan2");
    addRow("currency after yi", U"2亿$", 0, 3, "liang3 yi4 mei3 yuan2");
    addRow("won", U"₩100", 0, 4, "yi4 bai3 han2 yuan2");
    addRow("wan without currency stays", U"3万人", 0, 1, "san1");
    addRow("date with a two-digit year", U"12/2/2", 0, 6, "yi1 er4 nian2 er4 yue4 er4 ri4");
    addRow("date with middle dots", U"2019·2·10", 0, 9, "er4 ling2 yi1 jiu3 nian2 er4 yue4 shi2 ri4");
    // The words before the number make the dash a score; in the next row the 天 after it makes it a
    // range.
    addRow("score with a dash", U"比分是3-1", 3, 6, "san1 bi3 yi1");
    addRow("range with a dash", U"3-5天", 0, 3, "san1 dao4 wu3");

    // Full-width forms.
    addRow("full-width year", U"２０１６年", 0, 4, "er4 ling2 yi1 liu4");
    addRow("full-width percent", U"３．５％", 0, 4, "bai3 fen1 zhi1 san1 dian3 wu3");
    addRow("full-width time", U"１０：３０", 0, 5, "shi2 dian3 san1 shi2 fen1");
    addRow("full-width fraction", U"1／2", 0, 3, "er4 fen1 zhi1 yi1");

    // Nothing starts here.
    addRow("chinese character", U"第3章", 0, 0, "-");
    addRow("past the end", U"3", 1, 0, "-");
    addRow("empty", U"", 0, 0, "-");
  }
  void readsNumbers() {
    QFETCH(std::u32string, text);
    QFETCH(int, index);
    QFETCH(int, end);
    QFETCH(QString, expected);
    const std::optional<NumberReading> reading = readNumberAt(text, std::size_t(index));
    QCOMPARE(reading ? joined(reading->syllables) : QString("-"), expected);
    // The end is compared only when there is a reading; the rows expecting "-" carry a 0 that
    // means nothing.
    if (reading) QCOMPARE(reading->end, std::size_t(end));
  }

  // Whatever the text, a reading covers a non-empty stretch of it with well-formed syllables.
  void readingsAreWellFormed() {
    using namespace std::string_literals;
    // The s suffix keeps the whole literal: made from a plain pointer, the string would stop at
    // the NUL. The characters are mostly those that join or change numbers, so random runs of them
    // often form half-finished dates, ranges and amounts.
    const std::u32string alphabet = U"0123456789０５-－−~～.．,，:：/／%％‰¥$€第年月日个小时kgm²℃°C 中\0\U0010FFFF"s;
    std::uint32_t seed = 2016;
    // QVERIFY returns from the function it stands in, here the lambda. A failure marks the test as
    // failed, but the loops below carry on.
    auto check = [](const std::u32string& text, std::size_t at) {
      const std::optional<NumberReading> reading = readNumberAt(text, at);
      if (!reading) return;
      QVERIFY(reading->end > at);
      QVERIFY(reading->end <= text.size());
      QVERIFY(!reading->syllables.empty());
      for (const std::string& s : reading->syllables) QVERIFY2(isSyllable(s), s.c_str());
    };
    for (int round = 0; round < 4000; ++round) {
      const std::u32string text = randomText(alphabet, round % 40, seed);
      // Goes up to and including text.size(), so a start just past the last character, or at 0 in
      // an empty text, must be accepted too.
      for (std::size_t at = 0; at <= text.size(); ++at) check(text, at);
    }
    // Long digit runs, alone and around separators, are read without overflow.
    const std::u32string digits(5000, U'9');
    // 5000 nines fit no built-in integer type. Each variant puts them where another kind of number
    // is parsed: amount, negative, grouped, percentage, range and time.
    for (const std::u32string& text : {digits, U"¥" + digits, U"-" + digits, U"1," + digits, digits + U".5%",
                                       U"3-" + digits, digits + U"-" + digits, U"9:" + digits}) {
      check(text, 0);
      // Starting at 2 lands past the prefix of variants such as "3-", so the digits are also read
      // with that prefix behind them.
      check(text, 2);
    }
  }

  // The caller walks the text and continues at each reading's end.
  void walkCoversLongText() {
    std::u32string text;
    // 40,000 characters of "1-" and then 80,000 of "234," form long chains that never settle into
    // a range or a grouped number. Scanning to the end of the chain from every position would make
    // this walk quadratic.
    for (int i = 0; i < 20000; ++i) text += U"1-";
    for (int i = 0; i < 20000; ++i) text += U"234,";
    std::size_t at = 0;
    std::size_t readings = 0;
    while (at < text.size()) {
      const std::optional<NumberReading> reading = readNumberAt(text, at);
      // Without a reading the walk steps over one character; with one, it moves on only because
      // the end lies past the start.
      at = reading ? reading->end : at + 1;
      readings += reading ? 1 : 0;
    }
    // Without this, a readNumberAt that found nothing at all would pass.
    QVERIFY(readings > 0);
  }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included after
// it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestEngineNumbers)
#include "tst_engine_numbers.moc"
