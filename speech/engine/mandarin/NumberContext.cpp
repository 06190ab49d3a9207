#include "NumberContext.h"

#include <iterator>

#include "LatinLetters.h"
#include "MeasureUnits.h"

namespace Vexlora::Engine {

namespace {

// Words before a code: what is dialled, written on a letter or typed in.
constexpr std::u32string_view kWordsBeforeCodes[] = {
    U"拨打", U"致电", U"电话", U"热线", U"手机", U"号码", U"呼叫", U"报警", U"邮编", U"邮政编码",
    U"编号", U"号是", U"尾号", U"车牌", U"航班", U"房间号", U"工号", U"学号", U"卡号", U"账号", U"密码", U"验证码",
    U"QQ", U"微信", U"车次", U"门牌", U"分机", U"座机", U"传真", U"单号", U"订单", U"身份证"};

// Words after a code: rooms, trains and flights.
constexpr std::u32string_view kWordsAfterCodes[] = {U"房间", U"房", U"室", U"号房", U"宿舍", U"次列车", U"次航班",
                                      U"次高铁", U"次动车", U"次火车", U"次特快", U"航班", U"会议室", U"教室", U"办公室", U"病房", U"包间", U"包厢", U"号房间"};

// Numbers everyone dials: said as codes wherever they stand, unless something is counted with them.
constexpr std::u32string_view kServiceNumbers[] = {U"110", U"119", U"120", U"122", U"114", U"12315", U"12345",
                                     U"12306", U"12110", U"10086", U"10010", U"10000", U"95588", U"96110", U"999"};

// Words before a colon that make it 比: 比分是3:2, 以2:1获胜.
constexpr std::u32string_view kWordsBeforeRatios[] = {U"比分", U"比例", U"比率", U"比例尺", U"打成", U"以",
                                        U"战胜", U"击败", U"赢", U"输", U"胜", U"负", U"战平", U"逆转", U"比赛", U"比"};

// Characters after a number that count something: then 110 is a quantity.
constexpr std::u32string_view kCountedAfter =
    U"个位只本件次天种条张块台名家辆双对份把岁周倍层页篇杯瓶斤年元千万亿多余米克吨度人分秒点号步遍场轮户栋座棵朵颗粒头匹字句题票角套架艘部根支枝幅封首届期集章节课册"
    U"平公英立毫厘亩";

// Words before a dash that make it 比: 比分是3-1, 以2-1获胜 is left a range.
constexpr std::u32string_view kWordsBeforeScores[] = {U"比分", U"打成", U"战胜", U"击败", U"战平", U"比赛结果"};

bool endsAt(std::u32string_view text, std::size_t end, std::u32string_view word) {
  return end >= word.size() && text.substr(end - word.size(), word.size()) == word;
}

// Whether word ends within reach characters before at: 拨打 in "请拨打：110".
bool wordShortlyBefore(std::u32string_view text, std::size_t at, std::u32string_view word, std::size_t reach) {
  for (std::size_t k = 0; k <= reach && k <= at; ++k) {
    if (endsAt(text, at - k, word)) return true;
  }
  return false;
}

}  // namespace

bool isCodeByContext(std::u32string_view text, DigitSpan run) {
  if (run.size() == 0) return false;
  // A letter written right before the digits: G1503, CA1234, 京A12345.
  if (run.begin > 0 && isLatinLetter(text[run.begin - 1])) return true;
  const std::u32string_view digits = text.substr(run.begin, run.size());
  const char32_t after = run.end < text.size() ? text[run.end] : 0;
  for (const std::u32string_view word : kWordsAfterCodes) {
    if (run.size() >= 3 && text.substr(run.end, word.size()) == word) return true;
  }
  // Something measured or counted is a quantity: 120km/h, 512GB, 110人.
  if (compoundUnitAt(text, run.end) || kCountedAfter.find(after) != std::u32string_view::npos || after == U'%' ||
      after == U'.' || after == U',' || after == U'/' || after == U'~' || after == U'×' || after == U'^') {
    return false;
  }
  for (const std::u32string_view number : kServiceNumbers) {
    if (digits == number) return true;
  }
  if (run.size() < 3) return false;
  for (const std::u32string_view word : kWordsBeforeCodes) {
    if (wordShortlyBefore(text, run.begin, word, 4)) return true;
  }
  return false;
}

bool isQuantityByContext(std::u32string_view text, DigitSpan run) {
  if (run.begin > 0 && text[run.begin - 1] == U'第') return true;
  const char32_t after = run.end < text.size() ? text[run.end] : 0;
  return compoundUnitAt(text, run.end) || (after != 0 && kCountedAfter.find(after) != std::u32string_view::npos);
}

bool isScoreByContext(std::u32string_view text, DigitSpan run) {
  for (const std::u32string_view word : kWordsBeforeScores) {
    if (wordShortlyBefore(text, run.begin, word, 2)) return true;
  }
  return false;
}

bool isRatioByContext(std::u32string_view text, DigitSpan run) {
  for (const std::u32string_view word : kWordsBeforeRatios) {
    if (wordShortlyBefore(text, run.begin, word, 4)) return true;
  }
  return false;
}

}  // namespace Vexlora::Engine
