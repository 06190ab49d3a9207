#include "ModelText.h"

#include <algorithm>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

#include "Lexicon.h"
#include "MandarinReading.h"
#include "PreparedText.h"
#include "ScriptRuns.h"
#include "WordSegmenter.h"

namespace Vexlora::Engine {

namespace {

// How numbers are written out: the characters a reader expects there, before
// any character that merely sounds the same.
const std::map<std::string_view, char32_t, std::less<>> kNumberCharacters = {
    {"ling2", U'零'}, {"yi1", U'一'},  {"er4", U'二'},   {"san1", U'三'}, {"si4", U'四'},   {"wu3", U'五'},
    {"liu4", U'六'},  {"qi1", U'七'},  {"ba1", U'八'},   {"jiu3", U'九'}, {"shi2", U'十'},  {"bai3", U'百'},
    {"qian1", U'千'}, {"wan4", U'万'}, {"yi4", U'亿'},   {"liang3", U'两'}, {"yao1", U'幺'}, {"dian3", U'点'},
    {"fu4", U'负'},   {"bi3", U'比'},  {"dao4", U'到'},  {"de5", U'的'},  {"cheng2", U'乘'}, {"nian2", U'年'},
    {"yue4", U'月'},  {"ri4", U'日'},  {"fen1", U'分'},  {"miao3", U'秒'}, {"zhi1", U'之'},  {"du4", U'度'},
    {"hao2", U'毫'},  {"ke4", U'克'},  {"mi3", U'米'},   {"li2", U'厘'},  {"gong1", U'公'}, {"li3", U'里'},
    {"jin1", U'斤'},  {"dun1", U'吨'}, {"sheng1", U'升'}, {"yuan2", U'元'}, {"mei3", U'美'}, {"ou1", U'欧'},
};

int toneOf(std::string_view syllable) { return syllable.empty() ? 0 : syllable.back() - '0'; }

// Syllable → the most frequent character whose usual reading it is, made
// once from the lexicon's character table.
const std::map<std::string, char32_t, std::less<>>& carriers() {
  static std::map<std::string, char32_t, std::less<>> table;
  static std::once_flag made;
  std::call_once(made, [] {
    const Lexicon& lexicon = Lexicon::builtIn();
    std::map<std::string, double, std::less<>> best;
    for (char32_t c = 0x4E00; c <= 0x9FA5; ++c) {
      const std::string_view reading = lexicon.characterReading(c);
      if (reading.empty()) continue;
      std::string utf8;
      appendUtf8(utf8, c);
      const auto word = lexicon.find(utf8);
      const double frequency = word ? word->logFrequency : -std::numeric_limits<double>::infinity();
      const auto it = best.find(reading);
      if (it == best.end() || frequency > it->second) {
        best[std::string(reading)] = frequency;
        table[std::string(reading)] = c;
      }
    }
  });
  return table;
}

bool isNumberPart(std::u32string_view text, const ReadingPart& part) {
  for (std::size_t i = part.begin; i < part.end; ++i)
    if (!isHanCharacter(text[i])) return true;
  return false;
}

// A number as it is read, or its own text when a syllable has no character.
void appendNumber(std::string& out, std::u32string_view text, const ReadingPart& part) {
  std::u32string written;
  const std::vector<std::string_view> syllables = splitAtSpaces(part.pinyin);
  for (std::size_t i = 0; i < syllables.size(); ++i) {
    const std::string_view syllable = syllables[i];
    // 一 takes the tone of what follows it: yì before 百 and 千, yí before 万
    // and 亿; a yi4 before none of these is 亿 itself.
    const bool placeFollows = i + 1 < syllables.size() && (syllables[i + 1] == "bai3" || syllables[i + 1] == "qian1" ||
                                                          syllables[i + 1] == "wan4" || syllables[i + 1] == "yi4");
    const auto it = kNumberCharacters.find(syllable);
    const char32_t c = syllable == "yi2" || (syllable == "yi4" && placeFollows) ? U'一'
                       : it != kNumberCharacters.end()                           ? it->second
                                                                                 : characterReadAs(syllable);
    if (c == 0) {
      for (std::size_t k = part.begin; k < part.end; ++k) appendUtf8(out, text[k]);
      return;
    }
    written.push_back(c);
  }
  for (const char32_t c : written) appendUtf8(out, c);
}

// A character of a word: itself when the model's usual reading of it is
// the one meant, else a character that says it.
void appendCharacter(std::string& out, char32_t c, std::string_view meant) {
  const std::string_view usual = Lexicon::builtIn().characterReading(c);
  char32_t said = c;
  if (!meant.empty() && !usual.empty() && meant != usual && toneOf(meant) != 5 && c != U'一' && c != U'不') {
    if (const char32_t carrier = characterReadAs(meant)) said = carrier;
  }
  appendUtf8(out, said);
}

}  // namespace

bool speaksChinese(const OnnxMetadata& metadata) {
  const auto it = metadata.find("language");
  if (it == metadata.end()) return false;
  std::string language = it->second;
  std::transform(language.begin(), language.end(), language.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); });
  return language.find("chinese") != std::string::npos || language == "zh" || language.rfind("zh-", 0) == 0 ||
         language.rfind("zh_", 0) == 0;
}

char32_t characterReadAs(std::string_view syllable) {
  const auto& table = carriers();
  const auto it = table.find(syllable);
  return it == table.end() ? 0 : it->second;
}

std::string chineseModelText(std::u32string_view text, std::size_t begin, std::size_t end, const PhraseDictionary* user) {
  std::string out;
  for (const ScriptRun& run : splitScriptRuns(text.substr(begin, end - begin))) {
    const std::size_t runBegin = begin + run.begin;
    const std::size_t runEnd = begin + run.end;
    if (run.kind == ScriptKind::Latin) {
      for (std::size_t i = runBegin; i < runEnd; ++i) appendUtf8(out, text[i]);
      continue;
    }
    ReadingSources sources;
    sources.user = user;
    for (const ReadingPart& part : readMandarin(text, runBegin, runEnd, sources)) {
      if (part.pinyin.empty()) {
        for (std::size_t i = part.begin; i < part.end; ++i) appendUtf8(out, text[i]);
      } else if (isNumberPart(text, part)) {
        appendNumber(out, text, part);
      } else {
        // A word's characters: one syllable each.
        const std::vector<std::string_view> syllables = splitAtSpaces(part.pinyin);
        for (std::size_t i = part.begin; i < part.end; ++i) {
          const std::size_t k = i - part.begin;
          appendCharacter(out, text[i], syllables.size() == part.end - part.begin ? syllables[k] : std::string_view());
        }
      }
    }
  }
  return out;
}

}  // namespace Vexlora::Engine
