/*
 * Writes a text's reading as lines of pinyin and unchanged characters. The text is split into
 * script runs: Latin runs are copied, Chinese ones go through readMandarin, whose parts without
 * pinyin are copied too. Both paths feed one Lines object, which alone decides where spaces go.
 */
#include "PinyinText.h"

#include "MandarinReading.h"
#include "PreparedText.h"
#include "ScriptRuns.h"

namespace Vexlora::Engine {

namespace {

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == U'\r' || c == 0x3000 || c == 0xA0; }

// Collects words into lines.
class Lines {
 public:
  void word(std::string_view w) {
    if (w.empty()) return;
    if (!lineEmpty_) out_ += ' ';
    out_ += w;
    lineEmpty_ = false;
    glued_ = false;
  }
  // Characters written as they are keep their spacing: "GDP，" stays one word.
  void glue(char32_t c) {
    // For "GDP" after a syllable, G gets a space before it and sets glued_, so D and P follow
    // without one.
    if (!glued_ && !lineEmpty_) out_ += ' ';
    appendUtf8(out_, c);
    lineEmpty_ = false;
    glued_ = true;
  }
  // Writes nothing itself: several spaces shrink to one before the next character, and those at a
  // line's end vanish.
  void space() { glued_ = false; }
  void newline() {
    out_ += '\n';
    lineEmpty_ = true;
    glued_ = false;
  }
  std::string finish() {
    if (!out_.empty() && out_.back() != '\n') out_ += '\n';
    return std::move(out_);
  }

 private:
  std::string out_;
  bool lineEmpty_ = true;
  bool glued_ = false;
};

void writeAsIs(Lines& lines, std::u32string_view text) {
  for (const char32_t c : text) {
    if (c == U'\n') {
      lines.newline();
    } else if (isSpace(c)) {
      lines.space();
    } else {
      lines.glue(c);
    }
  }
}

}  // namespace

std::string pinyinText(std::u32string_view text, const ReadingSources& sources) {
  Lines lines;
  for (const ScriptRun& run : splitScriptRuns(text)) {
    if (run.kind == ScriptKind::Latin) {
      writeAsIs(lines, text.substr(run.begin, run.end - run.begin));
      continue;
    }
    // The whole text is passed with a range, so the parts' positions index text and not the run.
    for (const ReadingPart& part : readMandarin(text, run.begin, run.end, sources)) {
      if (!part.pinyin.empty()) {
        lines.word(part.pinyin);
        continue;
      }
      writeAsIs(lines, text.substr(part.begin, part.end - part.begin));
    }
  }
  return lines.finish();
}

}  // namespace Vexlora::Engine
