// What the engine's voices say: the catalog, the composed Mandarin voice,
// word positions, rate, and texts that must neither crash it nor lose text.
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <algorithm>

#include "EngineClient.h"

namespace EP = Vexlora::EngineProtocol;

Q_DECLARE_METATYPE(std::u16string)

namespace {

// Words must sit inside the text, in increasing, non-overlapping order, and
// their sample offsets must not go backwards or past the audio.
void verifyWords(const EngineClient::Result& r, const std::u16string& text) {
  std::size_t end = 0;
  std::uint64_t lastSample = 0;
  for (const EP::WordEvent& w : r.words) {
    QVERIFY2(w.textPosition >= end, qPrintable(QString("word at %1 overlaps one ending at %2").arg(w.textPosition).arg(end)));
    QVERIFY(w.textLength > 0);
    QVERIFY(w.textPosition + w.textLength <= text.size());
    QVERIFY(w.sampleOffset >= lastSample);
    QVERIFY(w.sampleOffset <= r.samples.size());
    end = w.textPosition + w.textLength;
    lastSample = w.sampleOffset;
  }
}

std::u16string wordText(const EP::WordEvent& w, const std::u16string& text) {
  return text.substr(w.textPosition, w.textLength);
}

bool hasWordAt(const EngineClient::Result& r, std::size_t position) {
  return std::any_of(r.words.begin(), r.words.end(), [&](const auto& w) { return w.textPosition == position; });
}

}  // namespace

class TestEngineVoices : public QObject {
  Q_OBJECT
 private slots:
  void catalogOrderAndContents() {
    EngineClient first;
    const auto& voices = first.voices();
    QVERIFY(voices.size() > 10);
    QCOMPARE(voices[0].id, std::string("mandarin"));
    QCOMPARE(QString::fromStdString(voices[0].description), QString::fromUtf16(u"普通话 (eSpeak NG)"));
    QCOMPARE(voices[1].id, std::string("espeak:yue"));
    QVERIFY(QString::fromStdString(voices[1].description).startsWith(QString::fromUtf16(u"粤语")));
    std::vector<std::string> ids;
    for (const EP::VoiceInfo& v : voices) {
      ids.push_back(v.id);
      QVERIFY2(v.id.rfind("espeak:mb-", 0) != 0, v.id.c_str());  // MBROLA voices are not installed
      QVERIFY2(v.id != "espeak:hak" && v.id != "espeak:cmn", v.id.c_str());
      QVERIFY(!v.description.empty());
      QVERIFY(v.sampleRate == 22050 || v.sampleRate == 16000 || v.sampleRate == 8000);
    }
    std::vector<std::string> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    QVERIFY(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());  // unique ids
    QCOMPARE(voices[first.voiceIndex("flite:slt")].sampleRate, 16000u);
    QCOMPARE(voices[first.voiceIndex("flite:kal")].sampleRate, 8000u);
    QVERIFY(QString::fromStdString(voices[first.voiceIndex("espeak:en-US")].description).contains(QString::fromUtf16(u"英语（美国）")));

    EngineClient second;
    QCOMPARE(second.voices().size(), voices.size());
    for (std::size_t i = 0; i < voices.size(); ++i) {
      QCOMPARE(second.voices()[i].id, voices[i].id);
      QCOMPARE(second.voices()[i].description, voices[i].description);
    }
  }

  // Chinese through the Mandarin voice sounds like espeak-ng's pinyin voice
  // (characters read as Mandarin), not like its "cmn" voice, which spells
  // pinyin in English with tone numbers and takes far longer.
  void mandarinReadsCharactersAsMandarin() {
    const QString text = QString::fromUtf16(u"今天天气很好，中国人民都很高兴。");
    const double pinyin = espeakCommandSeconds("cmn-Latn-pinyin", text);
    const double raw = espeakCommandSeconds("cmn", text);
    if (pinyin <= 0 || raw <= 0) QSKIP("espeak-ng command not available");
    EngineClient engine;
    const EngineClient::Result r = engine.render(engine.voiceIndex("mandarin"), 0, text.toStdU16String());
    QCOMPARE(r.cancelled, std::optional<bool>(false));
    QCOMPARE(r.sampleRate, 22050u);
    QVERIFY2(std::abs(r.seconds() - pinyin) < 0.1 * pinyin,
             qPrintable(QString("%1 s here, %2 s from cmn-Latn-pinyin").arg(r.seconds()).arg(pinyin)));
    QVERIFY2(raw > 1.3 * r.seconds(), qPrintable(QString("cmn %1 s, here %2 s").arg(raw).arg(r.seconds())));
  }

  void mandarinReadsLatinWordsInEnglish() {
    const std::u16string text = u"我用Windows电脑";
    EngineClient engine;
    const EngineClient::Result r = engine.render(engine.voiceIndex("mandarin"), 0, text);
    QCOMPARE(r.cancelled, std::optional<bool>(false));
    QStringList words;
    for (const EP::WordEvent& w : r.words) {
      words << QString("%1:%2").arg(w.textPosition).arg(QString::fromStdU16String(wordText(w, text)));
    }
    QCOMPARE(words.join(' '), QString::fromUtf16(u"0:我 1:用 2:Windows 9:电 10:脑"));

    // The English word takes about as long as espeak-ng's English voice says it.
    const double english = espeakCommandSeconds("en", "Windows");
    if (english <= 0) QSKIP("espeak-ng command not available");
    const double latinSeconds = double(r.words[3].sampleOffset - r.words[2].sampleOffset) / r.sampleRate;
    QVERIFY2(latinSeconds > 0.5 * english && latinSeconds < 1.5 * english,
             qPrintable(QString("Windows took %1 s, English says it in %2 s").arg(latinSeconds).arg(english)));
  }

  // Phrases and numbers are handed to espeak-ng as pinyin; the words heard
  // still point at the characters they read: a syllable at its character, a
  // number's reading at its digits.
  void mandarinWordsPointAtWhatTheyRead() {
    const std::u16string text = u"𠀀重庆的银行存了10086元，GDP涨3.5%";
    EngineClient engine;
    const EngineClient::Result r = engine.render(engine.voiceIndex("mandarin"), 0, text);
    QCOMPARE(r.cancelled, std::optional<bool>(false));
    verifyWords(r, text);
    QStringList words;
    for (const EP::WordEvent& w : r.words) {
      words << QString("%1:%2").arg(w.textPosition).arg(QString::fromStdU16String(wordText(w, text)));
    }
    QCOMPARE(words.join(' '), QString::fromUtf16(u"0:𠀀 2:重 3:庆 4:的 5:银 6:行 7:存 8:了 9:10086 14:元 16:G 17:D 18:P 19:涨 20:3.5%"));
  }

  // What is heard is espeak-ng's pinyin voice reading the chosen pinyin,
  // sample for sample, and not its own reading of the characters.
  void mandarinSpeaksTheChosenReading_data() {
    QTest::addColumn<std::u16string>("text");
    QTest::addColumn<QString>("reading");
    QTest::newRow("polyphones") << std::u16string(u"重庆的银行") << QStringLiteral("chong2 qing4 的 yin2 hang2");
    QTest::newRow("year and percentage") << std::u16string(u"2016年增长了3.5%")
                                         << QStringLiteral("er4 ling2 yi1 liu4 年 zeng1 zhang3 了 bai3 fen1 zhi1 san1 dian3 wu3");
    QTest::newRow("tone change") << std::u16string(u"不是") << QStringLiteral("bu2 是");
  }
  void mandarinSpeaksTheChosenReading() {
    QFETCH(std::u16string, text);
    QFETCH(QString, reading);
    const auto expected = espeakCommandSamples("cmn-Latn-pinyin", reading);
    const auto asWritten = espeakCommandSamples("cmn-Latn-pinyin", QString::fromStdU16String(text));
    if (!expected || !asWritten) QSKIP("espeak-ng command not available");
    EngineClient engine;
    const EngineClient::Result r = engine.render(engine.voiceIndex("mandarin"), 0, text);
    QCOMPARE(r.cancelled, std::optional<bool>(false));
    // The command adds silence at the end; the speech itself is the same.
    QVERIFY2(!r.samples.empty() && r.samples.size() <= expected->size(),
             qPrintable(QString("%1 samples here, %2 from the command").arg(r.samples.size()).arg(expected->size())));
    QVERIFY(std::equal(r.samples.begin(), r.samples.end(), expected->begin()));
    const std::size_t common = std::min(r.samples.size(), asWritten->size());
    QVERIFY(!std::equal(r.samples.begin(), r.samples.begin() + long(common), asWritten->begin()));
  }

  // A family name the request's document established before its text (解
  // Xiè) is heard at its mention in the text, sample for sample as
  // espeak-ng says xiè there; without the names 小解 is xiǎo jiě.
  void mandarinReadsTheNamesARequestCarries() {
    const auto expected = espeakCommandSamples("cmn-Latn-pinyin", QStringLiteral(" xiao3  xie4  lai2  le5 "));
    if (!expected) QSKIP("espeak-ng command not available");
    EngineClient engine;
    const int mandarin = engine.voiceIndex("mandarin");
    const EngineClient::Result named = engine.render(mandarin, 0, u"小解来了", "解\txie4\n");
    const EngineClient::Result plain = engine.render(mandarin, 0, u"小解来了");
    QVERIFY(!named.samples.empty() && named.samples.size() <= expected->size());
    QVERIFY(std::equal(named.samples.begin(), named.samples.end(), expected->begin()));
    QVERIFY(named.samples != plain.samples);
  }

  // The program sends the document's text before a reading in Context
  // frames: a family name introduced there (姓解) is read the document's way
  // in the reading, as if the request had carried the name, also when the
  // introduction is cut between two frames and when the engine renders in
  // parallel pieces; the next request without Context frames forgets it.
  void mandarinLearnsNamesFromTheTextBefore_data() {
    QTest::addColumn<QStringList>("engineArguments");
    QTest::addColumn<QStringList>("before");  // one Context frame each, the first starting the text
    QTest::newRow("one frame") << QStringList() << QStringList{QStringLiteral("他姓解，我们叫他小解。")};
    QTest::newRow("cut between frames") << QStringList() << QStringList{QStringLiteral("大家都说他姓"), QStringLiteral("解。")};
    QTest::newRow("parallel pieces") << QStringList{QStringLiteral("--jobs"), QStringLiteral("2")} << QStringList{QStringLiteral("他姓解。")};
  }
  void mandarinLearnsNamesFromTheTextBefore() {
    QFETCH(QStringList, engineArguments);
    QFETCH(QStringList, before);
    const auto expected = espeakCommandSamples("cmn-Latn-pinyin", QStringLiteral(" xiao3  xie4  lai2  le5 "));
    if (!expected) QSKIP("espeak-ng command not available");
    const auto readsXie = [&](const EngineClient::Result& r) {
      return !r.samples.empty() && r.samples.size() <= expected->size() &&
             std::equal(r.samples.begin(), r.samples.end(), expected->begin());
    };
    EngineClient engine({}, 30000, engineArguments);
    const int mandarin = engine.voiceIndex("mandarin");
    for (qsizetype i = 0; i < before.size(); ++i) {
      engine.sendRaw(EP::encode(EP::ContextText{i > 0, before[i].toStdU16String()}));
    }
    QVERIFY(readsXie(engine.render(mandarin, 0, u"小解来了")));
    QVERIFY(!readsXie(engine.render(mandarin, 0, u"小解来了")));
  }

  void wordPositionsAreUtf16InTheText_data() {
    QTest::addColumn<std::string>("voice");
    QTest::addColumn<std::u16string>("text");
    QTest::addColumn<int>("expectedWordAt");  // UTF-16 position a word must start at
    QTest::newRow("astral character") << std::string("mandarin") << std::u16string(u"一𠀀二三") << 3;
    QTest::newRow("numbers") << std::string("mandarin") << std::u16string(u"共123个，又4567个苹果") << 12;
    QTest::newRow("line breaks") << std::string("mandarin") << std::u16string(u"第一行\r\n第二行\r\n") << 5;
    QTest::newRow("cantonese") << std::string("espeak:yue") << std::u16string(u"𠀀你好 hello 世界") << 11;
    QTest::newRow("espeak english") << std::string("espeak:en-US") << std::u16string(u"In 1984, 𠀀 we left.") << 12;
    QTest::newRow("flite") << std::string("flite:slt") << std::u16string(u"“Hello,” 𠀀 world. In 1984 it was. Next one.") << 40;
    QTest::newRow("flite 8 kHz") << std::string("flite:kal") << std::u16string(u"one two three") << 8;
  }
  void wordPositionsAreUtf16InTheText() {
    QFETCH(std::string, voice);
    QFETCH(std::u16string, text);
    QFETCH(int, expectedWordAt);
    EngineClient engine;
    const EngineClient::Result r = engine.render(engine.voiceIndex(voice), 0, text);
    QCOMPARE(r.cancelled, std::optional<bool>(false));
    QCOMPARE(r.sampleRate, engine.voices()[engine.voiceIndex(voice)].sampleRate);
    verifyWords(r, text);
    QVERIFY2(hasWordAt(r, std::size_t(expectedWordAt)), qPrintable(QString("%1 words").arg(r.words.size())));
  }

  // A 10,000-digit number or a 21,000-letter "word" is read in parts by
  // every kind of voice: the first sound comes soon instead of after minutes
  // of work on one token, and the words heard point at their part of it.
  void longTokensAreReadInParts_data() {
    QTest::addColumn<std::string>("voice");
    QTest::addColumn<std::u16string>("text");
    std::u16string digits, letters;
    for (int i = 0; i < 10000; ++i) digits += char16_t(u'0' + (i * 7 + 3) % 10);
    for (int i = 0; i < 21000; ++i) letters += u"abcdefghij"[(i * 3) % 10];
    for (const char* voice : {"flite:slt", "espeak:en-US", "mandarin"}) {
      QTest::addRow("%s, digits", voice) << std::string(voice) << digits;
      QTest::addRow("%s, letters", voice) << std::string(voice) << letters;
    }
  }
  void longTokensAreReadInParts() {
    QFETCH(std::string, voice);
    QFETCH(std::u16string, text);
    EngineClient engine;
    engine.credit(EngineClient::kGenerousCredit);
    QElapsedTimer clock;
    clock.start();
    engine.speak(1, std::uint32_t(engine.voiceIndex(voice)), 0, text);
    const EngineClient::Result& r = engine.result(1);
    QVERIFY(engine.pumpUntil([&] { return r.words.size() >= 2 || r.ended(); }, 60000));
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QString("%1 ms to the first words").arg(clock.elapsed())));
    QVERIFY(!r.ended());
    QCOMPARE(r.words.front().textPosition, 0u);
    std::size_t end = 0;
    for (const EP::WordEvent& w : r.words) {
      QVERIFY2(w.textLength > 0 && w.textLength <= 64, qPrintable(QString::number(w.textLength)));
      QVERIFY(w.textPosition >= end && w.textPosition + w.textLength <= text.size());
      end = w.textPosition + w.textLength;
    }
    engine.cancel(1);
    QVERIFY(engine.waitForEnd(1, 30000));
    QCOMPARE(r.cancelled, std::optional<bool>(true));
  }

  void rateChangesDuration_data() {
    QTest::addColumn<std::string>("voice");
    QTest::addColumn<std::u16string>("text");
    QTest::newRow("mandarin") << std::string("mandarin") << std::u16string(u"今天天气很好，我们一起去公园散步吧。");
    QTest::newRow("flite") << std::string("flite:slt") << std::u16string(u"The weather is fine today, let us walk.");
  }
  void rateChangesDuration() {
    QFETCH(std::string, voice);
    QFETCH(std::u16string, text);
    EngineClient engine;
    const int index = engine.voiceIndex(voice);
    const double slow = engine.render(index, -10, text).seconds();
    const double normal = engine.render(index, 0, text).seconds();
    const double fast = engine.render(index, 10, text).seconds();
    const QString figures = QString("slow %1 s, normal %2 s, fast %3 s").arg(slow).arg(normal).arg(fast);
    QVERIFY2(normal > 0, qPrintable(figures));
    QVERIFY2(slow > 1.6 * normal && slow < 3.5 * normal, qPrintable(figures));
    QVERIFY2(fast < 0.6 * normal && fast > 0.25 * normal, qPrintable(figures));
  }

  // A text longer than the engine hands espeak-ng at once is read to its end:
  // words stay in order across the cuts, none of its sentences is lost, and
  // the Latin words inside still go to English.
  void longTextIsReadWhole() {
    const std::u16string sentence = u"今天我们用Windows电脑，一起去公园散步吧。";
    constexpr int kSentences = 300;  // several thousand characters
    std::u16string text;
    for (int i = 0; i < kSentences; ++i) text += sentence;
    EngineClient engine;
    const int mandarin = engine.voiceIndex("mandarin");
    const EngineClient::Result one = engine.render(mandarin, 10, sentence);
    const EngineClient::Result all = engine.render(mandarin, 10, text);
    QCOMPARE(all.cancelled, std::optional<bool>(false));
    verifyWords(all, text);
    const QString figures = QString("one sentence: %1 words, %2 s; %3 of them: %4 words, %5 s")
                                .arg(one.words.size()).arg(one.seconds()).arg(kSentences)
                                .arg(all.words.size()).arg(all.seconds());
    QVERIFY2(all.words.size() == kSentences * one.words.size(), qPrintable(figures));
    QVERIFY2(all.seconds() > 0.97 * kSentences * one.seconds() && all.seconds() < 1.1 * kSentences * one.seconds(),
             qPrintable(figures));
    QVERIFY(hasWordAt(all, text.size() - sentence.size() + sentence.find(u"Windows")));
  }

  // Texts that look like markup or hold characters that break espeak-ng are
  // read as plain text; what follows them is still spoken, and the engine
  // goes on serving requests.
  void hostileTextIsReadAsText_data() {
    QTest::addColumn<std::u16string>("text");
    QTest::addColumn<int>("expectedWordAt");
    QTest::newRow("ssml") << std::u16string(u"<speak>你好</speak>") << 1;
    QTest::newRow("entity") << std::u16string(u"&amp;你好") << 1;
    QTest::newRow("phoneme brackets") << std::u16string(u"[[a]]你好") << 2;
    QTest::newRow("nul") << std::u16string(u"你好\0世界", 5) << 3;
    QTest::newRow("lone surrogates") << std::u16string{u'你', char16_t(0xD800), u'好', char16_t(0xDC00), u'世', u'界'} << 4;
    QTest::newRow("bengali digits in chinese") << std::u16string(u"中文১২৩中文，还有下文") << 10;
    QTest::newRow("huge word") << std::u16string(100000, u'a') + u" 结束" << 100001;
  }
  void hostileTextIsReadAsText() {
    QFETCH(std::u16string, text);
    QFETCH(int, expectedWordAt);
    EngineClient engine;
    const int mandarin = engine.voiceIndex("mandarin");
    const EngineClient::Result r = engine.render(mandarin, 0, text);
    QCOMPARE(r.cancelled, std::optional<bool>(false));
    verifyWords(r, text);
    QVERIFY2(hasWordAt(r, std::size_t(expectedWordAt)),
             qPrintable(QString("no word at %1 among %2 words").arg(expectedWordAt).arg(r.words.size())));
    QCOMPARE(engine.render(mandarin, 0, u"还在").cancelled, std::optional<bool>(false));
  }

  // An espeak-ng voice the character scan did not cover (Greek here) damages
  // its heap on some characters: its requests are rendered by a helper
  // process, each piece in a process of its own, never in the engine that
  // serves the next request; the scanned voices stay in the engine. The
  // audio and words are those of the voice all the same.
  void unscannedEspeakVoicesRenderOutsideTheEngine() {
    EngineClient engine;
    const int greek = engine.voiceIndex("espeak:el");
    const int mandarin = engine.voiceIndex("mandarin");
    QVERIFY(greek >= 0 && mandarin >= 0);
    const auto helpers = [&engine] {
      const QString pid = QString::number(engine.process().processId());
      QFile children("/proc/" + pid + "/task/" + pid + "/children");
      if (!children.open(QIODevice::ReadOnly)) return -1;
      int count = 0;
      for (const QByteArray& child : children.readAll().split(' ')) {
        QFile cmdline("/proc/" + child.trimmed() + "/cmdline");
        if (!child.trimmed().isEmpty() && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains("--helper")) ++count;
      }
      return count;
    };
    const std::u16string hello = u"Καλημέρα κόσμε. ϗϘϙ 中文 ১২৩.";
    QVERIFY(!engine.render(mandarin, 0, u"中国人").samples.empty());
    QCOMPARE(helpers(), 0);
    const EngineClient::Result r = engine.render(greek, 0, hello);
    QCOMPARE(r.cancelled, std::optional<bool>(false));
    QVERIFY(r.samples.size() > 10000);
    verifyWords(r, hello);
    QCOMPARE(helpers(), 1);
    QVERIFY(!engine.render(mandarin, 0, u"还在").samples.empty());
  }
};

QTEST_GUILESS_MAIN(TestEngineVoices)
#include "tst_engine_voices.moc"
