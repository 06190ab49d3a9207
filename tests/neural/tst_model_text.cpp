// What a Chinese neural model is given: numbers written out as they are read,
// polyphones and the user's entries by a character that is usually read
// that way, and everything the model can read itself left alone.
#include <QtTest>

#include "ModelText.h"
#include "PhraseDictionary.h"
#include "PreparedText.h"

using namespace Vexlora::Engine;

namespace {

std::string said(std::u32string_view text, const PhraseDictionary* user = nullptr) {
  return chineseModelText(text, 0, text.size(), user);
}

std::string utf8(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) appendUtf8(out, c);
  return out;
}

std::string carrier(std::string_view syllable) {
  const char32_t c = characterReadAs(syllable);
  return c ? utf8(std::u32string(1, c)) : std::string("?");
}

}  // namespace

class TestModelText : public QObject {
  Q_OBJECT

 private slots:
  void numbersAreWrittenOut_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("year") << "2026年春天" << "二零二六年春天";
    QTest::newRow("quantity") << "共10086人" << "共一万零八十六人";
    QTest::newRow("percent and decimal") << "约3.5%。" << "约百分之三点五。";
    QTest::newRow("date") << "2016年3月5日" << "二零一六年三月五日";
    QTest::newRow("code after 拨打") << "请拨打110" << "请拨打幺幺零";
    QTest::newRow("unit") << "跑了5km" << "跑了五公里";
    QTest::newRow("negative") << "零下-5度" << "零下负五度";
    QTest::newRow("no number") << "你好，世界！" << "你好，世界！";
    QTest::newRow("latin left alone") << "Windows is good" << "Windows is good";
    // A number after a Latin word is read as the Mandarin voice reads it.
    QTest::newRow("number after latin") << "Windows 11 很好" << "Windows 十一 很好";
  }
  void numbersAreWrittenOut() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(said(text.toStdU32String())), expected);
  }

  // A polyphone our reading settles by its word, or an entry of the user's,
  // is handed over as a character the model reads that way; the tone changes
  // of 一 and 不 and neutral tones stay the model's.
  void readingsTheModelWouldMiss() {
    QCOMPARE(carrier("hang2") == "行", false);
    QCOMPARE(said(U"银行"), "银" + carrier("hang2"));
    QCOMPARE(said(U"一个不对"), std::string("一个不对"));
    QCOMPARE(said(U"东西"), std::string("东西"));
    QCOMPARE(said(U"增长"), "增" + carrier("zhang3"));
    QCOMPARE(said(U"中国人"), std::string("中国人"));

    QCOMPARE(said(U"去重庆。"), "去" + carrier("chong2") + "庆。");
    // The user's entries win over our reading, either way.
    const PhraseDictionary user("重庆\tzhong4 qing4\n北京\tbei4 jing3\n");
    QCOMPARE(said(U"去重庆。", &user), std::string("去重庆。"));
    QCOMPARE(said(U"北京", &user), carrier("bei4") + carrier("jing3"));
  }

  void whichModelsSpeakChinese_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("Chinese") << "Chinese" << true;
    QTest::newRow("MeloTTS") << "Chinese + English" << true;
    QTest::newRow("Kokoro") << "multi-lang, e.g., English, Chinese" << true;
    QTest::newRow("code") << "zh" << true;
    QTest::newRow("English") << "English" << false;
    QTest::newRow("none") << "" << false;
  }
  void whichModelsSpeakChinese() {
    QFETCH(QString, language);
    QFETCH(bool, chinese);
    OnnxMetadata metadata;
    if (!language.isEmpty()) metadata["language"] = language.toStdString();
    QCOMPARE(speaksChinese(metadata), chinese);
  }
};

QTEST_GUILESS_MAIN(TestModelText)
#include "tst_model_text.moc"
