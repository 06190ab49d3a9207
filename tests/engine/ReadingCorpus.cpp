/*
 * Parses corpus lines into sentences with expectations, then fills in what the front end makes of
 * each expected text. loadCorpus() does the parsing alone; readCorpusSentence() has piecesOf() cut
 * the sentence into stretches with their readings and joins those that overlap an expectation. The
 * comparison itself is left to Expectation::right().
 */
#include "ReadingCorpus.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "DocumentNames.h"
#include "LatinSpelling.h"
#include "MandarinReading.h"
#include "PreparedText.h"
#include "ScriptRuns.h"

namespace Vexlora::Engine {

namespace {

// Strips spaces only, so a tab or a carriage return stays; a string of nothing but spaces becomes
// empty.
std::string trimmed(std::string s) {
  const std::size_t first = s.find_first_not_of(' ');
  const std::size_t last = s.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// What each stretch of the sentence is read as.
struct Piece {
  // Half-open range, counted in characters of the sentence's UTF-32 text.
  std::size_t begin, end;
  std::string reading;
};

std::vector<Piece> piecesOf(const std::u32string& text, const DocumentNames* names, const PolyphoneModel* polyphones) {
  std::vector<Piece> pieces;
  for (const ScriptRun& run : splitScriptRuns(text)) {
    if (run.kind == ScriptKind::Latin) {
      std::string spelled;
      for (const char32_t c : spelledLatin(text, run.begin, run.end).text) appendUtf8(spelled, c);
      pieces.push_back({run.begin, run.end, spelled});
      continue;
    }
    ReadingSources sources;
    sources.names = names;
    sources.polyphones = polyphones;
    for (const ReadingPart& part : readMandarin(text, run.begin, run.end, sources)) {
      std::string reading = part.pinyin;
      // A part without pinyin stands as its own text, so the result shows what was left unread.
      if (reading.empty()) {
        for (std::size_t i = part.begin; i < part.end; ++i) appendUtf8(reading, text[i]);
      }
      pieces.push_back({part.begin, part.end, reading});
    }
  }
  return pieces;
}

}  // namespace

std::vector<CorpusSentence> loadCorpus(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<CorpusSentence> sentences;
  std::string line;
  // Skipped lines are counted too, so the number matches the file in errors and in
  // CorpusSentence::line.
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) throw std::runtime_error(path + ":" + std::to_string(number) + ": no tab");
    CorpusSentence sentence{number, decodeUtf8(line.substr(0, tab)), {}};
    std::stringstream items(line.substr(tab + 1));
    std::string item;
    while (std::getline(items, item, ';')) {
      item = trimmed(item);
      if (item.empty()) continue;
      const std::size_t equals = item.find('=');
      if (equals == std::string::npos || equals == 0) {
        throw std::runtime_error(path + ":" + std::to_string(number) + ": bad expectation " + item);
      }
      sentence.expectations.push_back({decodeUtf8(item.substr(0, equals)), trimmed(item.substr(equals + 1)), {}});
    }
    sentences.push_back(std::move(sentence));
  }
  return sentences;
}

void readCorpusSentence(CorpusSentence& sentence, const DocumentNames* names, const PolyphoneModel* polyphones) {
  const std::vector<Piece> pieces = piecesOf(sentence.text, names, polyphones);
  std::size_t from = 0;
  for (Expectation& e : sentence.expectations) {
    const std::size_t at = sentence.text.find(e.text, from);
    if (at == std::u32string::npos) {
      e.actual = "(not in the sentence)";
      continue;
    }
    const std::size_t end = at + e.text.size();
    std::string actual;
    for (const Piece& p : pieces) {
      // With half-open ranges, a piece at 2 to 4 does not touch a text at 4 to 5.
      if (p.end <= at || p.begin >= end) continue;
      // Dashes and other marks read as written are pauses, not syllables.
      if (p.reading.find_first_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos &&
          p.reading.find_first_of("0123456789") == std::string::npos && (unsigned char)p.reading[0] < 0x80) {
        // A Chinese character left as written starts with a UTF-8 byte of 0x80 or more, so it is
        // kept and shows up as a mismatch.
        continue;
      }
      if (!actual.empty()) actual += ' ';
      // The mark added below makes the reading differ from plain syllables: a text covering half
      // of a two-character piece gets the whole piece's reading followed by "(+)".
      actual += p.reading;
      // A piece reaching outside the text was read as part of something else.
      if (p.begin < at || p.end > end) actual += "(+)";
    }
    e.actual = actual;
    // Moves one past the start, not the end, so expectations may overlap: "AA" given twice for
    // "AAA" is found at 0 and then at 1. A text that is not found leaves the position alone.
    from = at + 1;
  }
}

}  // namespace Vexlora::Engine
