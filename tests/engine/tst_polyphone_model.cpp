// The learned polyphone model and its place in the Mandarin reading: it reads
// a character from its sentence, only where the lexicon and the context
// rules leave the reading open, and never across a sentence's end.
#include <QTest>

#include "ContextRules.h"
#include "MandarinReading.h"
#include "PhraseDictionary.h"
#include "PreparedText.h"
#include "polyphone/PolyphoneModel.h"

using namespace Vexlora::Engine;

Q_DECLARE_METATYPE(std::u32string)
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(char32_t)

namespace {

const PolyphoneModel& everyCharacter() {
  static const PolyphoneModel model(PolyphoneModel::Characters::All);
  return model;
}

// The model's reading of the first `c` in text.
std::string modelReading(std::u32string_view text, char32_t c) {
  return everyCharacter().read(text, {text.find(c)}).front().syllable;
}

// The front end's reading of the first `c` in text.
std::string frontEndReading(std::u32string_view text, char32_t c, const ReadingSources& sources) {
  const std::size_t at = text.find(c);
  for (const ReadingPart& part : readMandarin(text, 0, text.size(), sources)) {
    if (part.begin == at && part.end == at + 1) return part.pinyin;
  }
  return "(not a part of its own)";
}

}  // namespace

class PolyphoneModelTest : public QObject {
  Q_OBJECT

 private slots:
  // The same character, read differently as its sentence asks.
  void readsFromTheSentence_data() {
    QTest::addColumn<std::u32string>("text");
    QTest::addColumn<std::string>("expected");
    QTest::newRow("觉 sleep") << std::u32string(U"他在睡觉") << std::string("jiao4");
    QTest::newRow("觉 feel") << std::u32string(U"我觉得很好") << std::string("jue2");
    QTest::newRow("还 still") << std::u32string(U"他还在办公室加班") << std::string("hai2");
    QTest::newRow("行 all right") << std::u32string(U"你这样做不行") << std::string("xing2");
    QTest::newRow("为 as") << std::u32string(U"大家一致推举他为班长") << std::string("wei2");
  }
  void readsFromTheSentence() {
    QFETCH(std::u32string, text);
    QFETCH(std::string, expected);
    const char32_t c = QString(QTest::currentDataTag()).toStdU32String().front();
    QCOMPARE(modelReading(text, c), expected);
  }

  void answersOnlyWithTheCharactersOwnReadings() {
    const std::u32string text = U"他为了还债，只好把行李和长长的一卷画都卖了，觉得很难过。";
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (everyCharacter().decides(text[i])) at.push_back(i);
    }
    QVERIFY(at.size() >= 8);
    const auto readings = everyCharacter().read(text, at);
    QCOMPARE(readings.size(), at.size());
    const std::vector<std::pair<char32_t, std::vector<std::string>>> own = {
        {U'为', {"wei2", "wei4"}}, {U'还', {"hai2", "huan2"}}, {U'行', {"xing2", "hang2"}},
        {U'长', {"chang2", "zhang3"}}, {U'觉', {"jue2", "jiao4"}}, {U'难', {"nan2", "nan4"}}};
    for (std::size_t i = 0; i < at.size(); ++i) {
      QVERIFY(readings[i].confidence > 0 && readings[i].confidence <= 1);
      for (const auto& [c, syllables] : own) {
        if (text[at[i]] == c) QVERIFY2(std::count(syllables.begin(), syllables.end(), readings[i].syllable), readings[i].syllable.c_str());
      }
    }
    QVERIFY(!everyCharacter().decides(U'我'));  // one reading only
    QVERIFY(!PolyphoneModel(PolyphoneModel::Characters::None).decides(U'还'));
  }

  // A long text is read a sentence at a time: what comes before a
  // sentence's end does not change how the next sentence is read.
  void readsEachSentenceOnItsOwn() {
    const std::u32string sentence = U"大家一致推举他为班长";
    const std::u32string after = U"昨天下了一整天的雨，路上到处都是水。" + sentence;
    ReadingSources sources;
    sources.polyphones = &everyCharacter();
    const auto alone = readMandarin(sentence, 0, sentence.size(), sources);
    const auto behind = readMandarin(after, 0, after.size(), sources);
    const std::size_t offset = after.size() - sentence.size();
    QCOMPARE(alone.back().pinyin, behind.back().pinyin);
    for (const ReadingPart& part : alone) {
      const auto same = std::find_if(behind.begin(), behind.end(),
                                     [&](const ReadingPart& p) { return p.begin == part.begin + offset; });
      QVERIFY(same != behind.end());
      QCOMPARE(same->pinyin, part.pinyin);
    }
  }

  // Where it stands among the sources: a rule with conditions, a word of
  // the lexicon and the user's entries keep their readings; only a rule
  // without conditions (the fallback) gives way to the model.
  void yieldsToWhatIsSure_data() {
    QTest::addColumn<std::string>("rules");
    QTest::addColumn<std::string>("user");
    QTest::addColumn<std::u32string>("text");
    QTest::addColumn<char32_t>("character");
    QTest::addColumn<std::string>("expected");
    // The model reads 觉 in 他在睡觉 as jiao4 and in 我觉得很好 as jue2.
    // 还 in 他还在办公室加班 as hai2, and 行 in 他去银行取钱 as xing2.
    QTest::newRow("fallback rule gives way")
        << std::string("还 huan2\n") << std::string() << std::u32string(U"他还在办公室加班") << U'还' << std::string("hai2");
    QTest::newRow("rule with conditions wins") << std::string("还 huan2 n=在\n还 hai2\n") << std::string()
                                               << std::u32string(U"他还在办公室加班") << U'还' << std::string("huan2");
    QTest::newRow("lexicon word kept")
        << std::string() << std::string() << std::u32string(U"他去银行取钱") << U'行' << std::string("hang2");
    QTest::newRow("user entry kept") << std::string() << std::string("还\thuan2\n")
                                     << std::u32string(U"他还在办公室加班") << U'还' << std::string("huan2");
  }
  void yieldsToWhatIsSure() {
    QFETCH(std::string, rules);
    QFETCH(std::string, user);
    QFETCH(std::u32string, text);
    QFETCH(char32_t, character);
    QFETCH(std::string, expected);
    const ContextRules table(rules);
    const PhraseDictionary dictionary(user);
    ReadingSources sources;
    sources.rules = &table;
    sources.polyphones = &everyCharacter();
    if (!user.empty()) sources.user = &dictionary;
    QCOMPARE(frontEndReading(text, character, sources), expected);
  }
  // The model replaces the front end's default reading only when its own is
  // more probable than that one by the character's margin; a hair below
  // the margin is not enough. The built-in model trusts only the characters
  // it reads better than the default (a place name, 阆州 làng) and leaves
  // the others alone even where it would be sure (藏 zàng: encyclopedia
  // prose is full of Tibet).
  void speaksOnlyAboveItsMargin() {
    const std::u32string text = U"他还在办公室加班";
    const PolyphoneModel::Reading reading = everyCharacter().read(text, {1}).front();
    QCOMPARE(reading.syllable, std::string("hai2"));
    const float margin = reading.confidence - reading.probabilityOf("huan2");
    QVERIFY(margin > 0.05f);
    const ContextRules fallback("还 huan2\n");
    ReadingSources sources;
    sources.rules = &fallback;
    const PolyphoneModel below(PolyphoneModel::Characters::All, margin - 0.01f);
    const PolyphoneModel above(PolyphoneModel::Characters::All, margin + 0.01f);
    sources.polyphones = &below;
    QCOMPARE(frontEndReading(text, U'还', sources), std::string("hai2"));
    sources.polyphones = &above;
    QCOMPARE(frontEndReading(text, U'还', sources), std::string("huan2"));

    const std::u32string place = U"十二月，又败杨守亮于阆州。";
    const std::u32string hidden = U"你把钥匙藏哪儿了";
    sources = {};  // the built-in model
    QCOMPARE(frontEndReading(place, U'阆', sources), std::string("lang4"));
    QCOMPARE(frontEndReading(hidden, U'藏', sources), std::string("cang2"));
    const PolyphoneModel none(PolyphoneModel::Characters::None);
    sources.polyphones = &none;
    QCOMPARE(frontEndReading(place, U'阆', sources), std::string("lang2"));  // the default it corrects
    sources.polyphones = &everyCharacter();
    QCOMPARE(frontEndReading(hidden, U'藏', sources), std::string("zang4"));  // what it would say if trusted
  }

};

QTEST_GUILESS_MAIN(PolyphoneModelTest)
#include "tst_polyphone_model.moc"
