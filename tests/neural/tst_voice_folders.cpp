// Voice folders: layouts of the published sherpa-onnx model archives (file
// lists as they unpack), the sherpa-onnx config made for each, the model
// metadata read from the file, the token check that keeps sherpa-onnx from
// aborting the engine, and the names the voices get.
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>

#include <fstream>
#include <sys/stat.h>
#include <sys/time.h>

#include "NeuralModelConfig.h"
#include "NeuralVoiceNames.h"
#include "OnnxMetadata.h"
#include "TokenCheck.h"
#include "VoiceFolderLayout.h"
#include "VoiceScanCache.h"

using namespace Vexlora::Engine;

namespace {

using Files = std::vector<std::string>;
using Strings = Files;

// Protocol buffer encoding, for ONNX files made by hand.
std::string varint(std::uint64_t v) {
  std::string out;
  do {
    // Low seven bits first, with 0x80 set while more follow: 1024 becomes 0x80 0x08. Testing after
    // the body gives zero its one byte.
    const auto byte = static_cast<char>((v & 0x7F) | (v > 0x7F ? 0x80 : 0));
    out += byte;
    v >>= 7;
  } while (v);
  return out;
}
// Wire type 2 is a length-delimited field: tag, byte count, then the bytes. Number 7 gives the tag
// 7 * 8 + 2 = 0x3A.
std::string field(int number, const std::string& bytes) { return varint(std::uint64_t(number) << 3 | 2) + varint(bytes.size()) + bytes; }
// In ONNX, field 14 of a model holds one metadata pair, itself a message with the key in field 1
// and the value in field 2; more pairs are just repeated fields.
std::string entry(const std::string& key, const std::string& value) { return field(14, field(1, key) + field(2, value)); }
// ir_version 7, a graph of a kilobyte (skipped), metadata after it as
// onnx.save writes them.
std::string model(const std::string& metadata) {
  // The filler is no valid graph, so a reader that parsed it instead of skipping 1024 bytes would
  // fail on the good rows too.
  return varint(1 << 3) + varint(7) + field(7, std::string(1024, 'g')) + metadata;
}

// An existing file is emptied and rewritten in place, and the temporary stream closes at the end
// of the statement, so the bytes are there to read when this returns.
void writeFile(const QString& path, const std::string& bytes) {
  std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

}  // namespace

// Strings is the same type as Files, so this one declaration serves both; a second for Strings
// would define the same specialisation twice.
Q_DECLARE_METATYPE(Files)
Q_DECLARE_METATYPE(OnnxMetadata)
Q_DECLARE_METATYPE(std::vector<std::size_t>)

class TestVoiceFolders : public QObject {
  Q_OBJECT

 private slots:
  void recognisesPublishedLayouts_data() {
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("family");  // empty: not a voice
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("other");  // vocoder or voices file
    QTest::addColumn<Strings>("lexicons");
    QTest::addColumn<bool>("espeak");
    QTest::addColumn<Strings>("fsts");

    // The .onnx.json beside the model must not be taken for a model, and the espeak folder makes
    // up for the missing lexicon.
    QTest::newRow("piper en_US") << Files{"en_US-amy-low.onnx", "en_US-amy-low.onnx.json", "tokens.txt", "MODEL_CARD",
                                          "espeak-ng-data/phontab", "espeak-ng-data/en_dict"}
                                 << "VITS" << "en_US-amy-low.onnx" << "" << Strings{} << true << Strings{};
    // The full model wins over its int8 copy. The rule files come back as phone, date, number,
    // new_heteronym although the folder lists them differently, and rule.far is kept out of them.
    QTest::newRow("vits zh aishell3") << Files{"vits-aishell3.onnx", "vits-aishell3.int8.onnx", "lexicon.txt", "tokens.txt",
                                              "number.fst", "date.fst", "phone.fst", "new_heteronym.fst", "rule.far"}
                                      << "VITS" << "vits-aishell3.onnx" << "" << Strings{"lexicon.txt"} << false
                                      << Strings{"phone.fst", "date.fst", "number.fst", "new_heteronym.fst"};
    QTest::newRow("int8 only") << Files{"model.int8.onnx", "lexicon.txt", "tokens.txt"} << "VITS" << "model.int8.onnx"
                               << "" << Strings{"lexicon.txt"} << false << Strings{};
    QTest::newRow("melo zh_en") << Files{"model.onnx", "lexicon.txt", "tokens.txt", "dict/jieba.dict.utf8",
                                         "dict/hmm_model.utf8", "date.fst", "number.fst", "phone.fst", "new_heteronym.fst"}
                                << "VITS" << "model.onnx" << "" << Strings{"lexicon.txt"} << false
                                << Strings{"phone.fst", "date.fst", "number.fst", "new_heteronym.fst"};
    // Two .onnx files lie at the top here, so the names decide which is the acoustic model and
    // which the vocoder.
    QTest::newRow("matcha zh baker + vocoder") << Files{"model-steps-3.onnx", "vocos-22khz-univ.onnx", "lexicon.txt", "tokens.txt",
                                                        "dict/jieba.dict.utf8", "phone.fst", "date.fst", "number.fst"}
                                               << "Matcha" << "model-steps-3.onnx" << "vocos-22khz-univ.onnx"
                                               << Strings{"lexicon.txt"} << false
                                               << Strings{"phone.fst", "date.fst", "number.fst"};
    QTest::newRow("matcha en + hifigan") << Files{"model-steps-3.onnx", "hifigan_v2.onnx", "tokens.txt", "espeak-ng-data/phontab"}
                                         << "Matcha" << "model-steps-3.onnx" << "hifigan_v2.onnx" << Strings{} << true
                                         << Strings{};
    QTest::newRow("kokoro multi-lang") << Files{"model.onnx", "voices.bin", "tokens.txt", "lexicon-us-en.txt", "lexicon-zh.txt",
                                                "espeak-ng-data/phontab", "dict/jieba.dict.utf8", "date-zh.fst", "number-zh.fst",
                                                "phone-zh.fst"}
                                       << "Kokoro" << "model.onnx" << "voices.bin"
                                       << Strings{"lexicon-us-en.txt", "lexicon-zh.txt"} << true
                                       << Strings{"phone-zh.fst", "date-zh.fst", "number-zh.fst"};
    QTest::newRow("kokoro en") << Files{"model.onnx", "voices.bin", "tokens.txt", "espeak-ng-data/phontab"} << "Kokoro"
                               << "model.onnx" << "voices.bin" << Strings{} << true << Strings{};
    // Not voices, or not complete enough to speak.
    QTest::newRow("no tokens") << Files{"model.onnx", "lexicon.txt"} << "" << "" << "" << Strings{} << false << Strings{};
    QTest::newRow("no model") << Files{"tokens.txt", "lexicon.txt"} << "" << "" << "" << Strings{} << false << Strings{};
    QTest::newRow("model only in a sub-folder") << Files{"tokens.txt", "lexicon.txt", "sub/model.onnx"} << "" << "" << ""
                                                << Strings{} << false << Strings{};
    QTest::newRow("no lexicon, no espeak data") << Files{"model.onnx", "tokens.txt"} << "" << "" << "" << Strings{} << false
                                                << Strings{};
    // Lexicon and tokens would be enough for VITS, but a model named like this needs its vocoder
    // and must not fall back to that family.
    QTest::newRow("matcha without vocoder") << Files{"model-steps-3.onnx", "lexicon.txt", "tokens.txt"} << "" << "" << ""
                                            << Strings{} << false << Strings{};
    QTest::newRow("kokoro without espeak data") << Files{"model.onnx", "voices.bin", "tokens.txt"} << "" << "" << ""
                                                << Strings{} << false << Strings{};
  }
  void recognisesPublishedLayouts() {
    QFETCH(Files, files);
    QFETCH(QString, family);
    const auto layout = recogniseVoiceFolder(files);
    QCOMPARE(layout.has_value(), !family.isEmpty());
    if (!layout) return;
    QFETCH(QString, model);
    QFETCH(QString, other);
    QFETCH(Strings, lexicons);
    QFETCH(bool, espeak);
    QFETCH(Strings, fsts);
    QCOMPARE(QString(familyName(layout->family)), family);
    QCOMPARE(QString::fromStdString(layout->model), model);
    // A layout should fill at most one of the two, so joining them checks both: a stray second
    // name would spoil the match.
    QCOMPARE(QString::fromStdString(layout->vocoder + layout->voices), other);
    QCOMPARE(layout->lexicons, lexicons);
    QCOMPARE(layout->espeakData == "espeak-ng-data", espeak);
    QCOMPARE(layout->ruleFsts, fsts);
    QCOMPARE(layout->tokens, std::string("tokens.txt"));
  }

  // Each family's paths land in its own part of the config; the other
  // families' stay empty, so sherpa-onnx cannot pick the wrong one.
  void configUsesTheFamilysFields() {
    // date-zh.fst comes before phone-zh.fst here and after it in the config, so the rule order set
    // by the layout has to carry through.
    const auto kokoro = recogniseVoiceFolder({"model.onnx", "voices.bin", "tokens.txt", "lexicon-us-en.txt", "lexicon-zh.txt",
                                              "espeak-ng-data/x", "dict/x", "date-zh.fst", "phone-zh.fst", "rule.far"});
    QVERIFY(kokoro);
    const NeuralModelConfig k("/v/k", *kokoro, 2);
    const SherpaOnnxOfflineTtsConfig& c = k.get();
    QCOMPARE(QString(c.model.kokoro.model), "/v/k/model.onnx");
    QCOMPARE(QString(c.model.kokoro.voices), "/v/k/voices.bin");
    QCOMPARE(QString(c.model.kokoro.lexicon), "/v/k/lexicon-us-en.txt,/v/k/lexicon-zh.txt");
    QCOMPARE(QString(c.model.kokoro.data_dir), "/v/k/espeak-ng-data");
    QCOMPARE(QString(c.rule_fsts), "/v/k/phone-zh.fst,/v/k/date-zh.fst");
    QCOMPARE(QString(c.rule_fars), "/v/k/rule.far");
    QCOMPARE(c.model.num_threads, 2);
    QVERIFY(c.model.vits.model == nullptr && c.model.matcha.acoustic_model == nullptr);

    const auto matcha = recogniseVoiceFolder({"model-steps-3.onnx", "vocos-22khz-univ.onnx", "lexicon.txt", "tokens.txt"});
    QVERIFY(matcha);
    const NeuralModelConfig m("/v/m", *matcha, 1);
    QCOMPARE(QString(m.get().model.matcha.acoustic_model), "/v/m/model-steps-3.onnx");
    QCOMPARE(QString(m.get().model.matcha.vocoder), "/v/m/vocos-22khz-univ.onnx");
    // A null pointer passes as well, since a null QString equals an empty one; the other families'
    // model fields below must be null.
    QCOMPARE(QString(m.get().model.matcha.data_dir), "");
    QVERIFY(m.get().model.vits.model == nullptr && m.get().model.kokoro.model == nullptr);

    const auto vits = recogniseVoiceFolder({"model.onnx", "lexicon.txt", "tokens.txt"});
    QVERIFY(vits);
    const NeuralModelConfig v("/v/z", *vits, 1);
    QCOMPARE(QString(v.get().model.vits.model), "/v/z/model.onnx");
    QCOMPARE(QString(v.get().model.vits.lexicon), "/v/z/lexicon.txt");
    // A zero-filled struct would hold 0 here, so this shows that the config sets the speech length
    // factor itself.
    QCOMPARE(v.get().model.vits.length_scale, 1.0f);
    QVERIFY(v.get().model.matcha.acoustic_model == nullptr && v.get().model.kokoro.model == nullptr);
  }

  void readsMetadata_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<OnnxMetadata>("expected");  // empty with error: throws
    QTest::addColumn<bool>("error");
    const std::string meta = entry("model_type", "vits") + entry("language", "Chinese") + entry("sample_rate", "16000");
    const OnnxMetadata parsed{{"model_type", "vits"}, {"language", "Chinese"}, {"sample_rate", "16000"}};
    const std::string whole = model(meta);
    QTest::newRow("graph then metadata") << QByteArray::fromStdString(whole) << parsed << false;
    // Metadata is optional but the graph is not: this row gives an empty map, while the one with
    // metadata alone throws.
    QTest::newRow("no metadata") << QByteArray::fromStdString(model("")) << OnnxMetadata{} << false;
    // Five header bytes come first, so the file ends 495 bytes into a graph that declares 1024.
    QTest::newRow("truncated in the graph") << QByteArray::fromStdString(whole.substr(0, 500)) << OnnxMetadata{} << true;
    // The last value declares 5 bytes and has 2 left. The two complete pairs before it must not be
    // returned as a partial result.
    QTest::newRow("truncated in the metadata") << QByteArray::fromStdString(whole.substr(0, whole.size() - 3)) << OnnxMetadata{}
                                               << true;
    QTest::newRow("no graph") << QByteArray::fromStdString(meta) << OnnxMetadata{} << true;
    QTest::newRow("empty file") << QByteArray() << OnnxMetadata{} << true;
    QTest::newRow("text file") << QByteArray("this is not a model\n") << OnnxMetadata{} << true;
    // A length of 2^62 must be refused, not allocated or seeked to.
    QTest::newRow("huge length") << QByteArray::fromStdString(model("") + varint(14 << 3 | 2) + varint(1ull << 62))
                                 << OnnxMetadata{} << true;
    // Hostile files: a million empty fields after a model (read slowly to
    // the end before), more entries than any model has, a value too long to
    // be a name.
    std::string emptyFields;
    // The length is given because the zero byte would end a C string. Each pair is field 1 as a
    // varint of 0, which is well formed, so it takes a bound on the fields to refuse the file.
    for (int i = 0; i < 1000000; ++i) emptyFields += std::string("\x08\x00", 2);
    QTest::newRow("a million empty fields") << QByteArray::fromStdString(model(meta) + emptyFields) << OnnxMetadata{} << true;
    std::string manyEntries;
    for (int i = 0; i < 2000; ++i) manyEntries += entry("k" + std::to_string(i), "v");
    QTest::newRow("two thousand entries") << QByteArray::fromStdString(model(manyEntries)) << OnnxMetadata{} << true;
    QTest::newRow("a value of 100 KB") << QByteArray::fromStdString(model(entry("language", std::string(100000, 'x'))))
                                       << OnnxMetadata{} << true;
    // Together with the row before, this puts the cap on a value somewhere from 60000 to below
    // 100000 bytes.
    QTest::newRow("a value of 60 KB") << QByteArray::fromStdString(model(entry("language", std::string(60000, 'x'))))
                                      << OnnxMetadata{{"language", std::string(60000, 'x')}} << false;
    // Every added byte has its continuation bit set; a 64-bit varint takes at most 10 bytes, so
    // this one can never be complete.
    QTest::newRow("endless varint") << QByteArray::fromStdString(model("") + std::string(20, '\xff')) << OnnxMetadata{}
                                    << true;
  }
  void readsMetadata() {
    QFETCH(QByteArray, bytes);
    QFETCH(OnnxMetadata, expected);
    QFETCH(bool, error);
    QTemporaryDir dir;
    const QString path = dir.filePath("model.onnx");
    writeFile(path, bytes.toStdString());
    // Both outcomes are checked: a row that expects an error fails on a normal return, and one
    // that expects metadata fails with the exception's text.
    try {
      const OnnxMetadata got = readOnnxMetadata(path.toStdString());
      QVERIFY2(!error, "no error for a broken file");
      QCOMPARE(got, expected);
    } catch (const std::runtime_error& e) {
      QVERIFY2(error, e.what());
      QVERIFY(QString::fromUtf8(e.what()).contains("损坏"));
    }
  }

  // A FIFO (or a device) where the model belongs is refused at once: opening
  // it for reading would wait for a writer that never comes.
  void refusesWhatIsNoRegularFile() {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("model.onnx");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {fifo, dir.path()}) {
      try {
        // A blocking open would hang the test here instead of failing it.
        readOnnxMetadata(path.toStdString());
        QFAIL("no error");
      } catch (const std::runtime_error& e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains("不是普通文件"), e.what());
      }
    }
  }

  void checksTokensAgainstLexicon_data() {
    QTest::addColumn<QString>("tokens");
    QTest::addColumn<QString>("lexicon");
    QTest::addColumn<OnnxMetadata>("metadata");
    QTest::addColumn<Strings>("problem");  // the failure's fields; empty: accepted
    const QString zhTokens = "sil 0\neos 1\na1 2\nb2 3\n。 4\n";
    const OnnxMetadata zh{{"language", "Chinese"}};
    const OnnxMetadata en{{"language", "English"}, {"punctuation", ", ."}};
    QTest::newRow("chinese, complete") << zhTokens << "你 a1 b2\n好 b2\n" << zh << Strings{};
    // sil without eos is refused, yet the next row with neither passes: the second is asked for
    // because the first is there.
    QTest::newRow("chinese, sil without eos") << "sil 0\na1 2\n" << "你 a1\n" << zh << Strings{"missing-token", "eos"};
    QTest::newRow("chinese, neither sil nor eos") << "a1 2\n" << "你 a1\n" << zh << Strings{};
    // The fields name the lexicon, the line counted from 1, and the token: c3 is on the second
    // line.
    QTest::newRow("lexicon token missing") << zhTokens << "你 a1\n好 c3\n" << zh << Strings{"lexicon-token", "lexicon.txt", "2", "c3"};
    // The second line starts with a space because the token is a space, with id 1; trimming lines
    // would lose it. The punctuation metadata splits at its space into a comma and a full stop,
    // each needing a token.
    QTest::newRow("english, complete") << "_ 0\n 1\n, 2\n. 3\nh 4\n" << "hi h\n" << en << Strings{};
    QTest::newRow("english, no blank") << "_ 0\n, 2\n. 3\nh 4\n" << "hi h\n" << en << Strings{"missing-token", " "};
    QTest::newRow("english, punctuation missing") << "_ 0\n 1\n, 2\nh 4\n" << "hi h\n" << en << Strings{"missing-token", "."};
    QTest::newRow("no language") << zhTokens << "你 a1\n" << OnnxMetadata{} << Strings{"no-language"};
    // Front ends that need none of these tokens.
    QTest::newRow("jieba front end") << "a1 2\n" << "你 a1\n" << OnnxMetadata{{"language", "Chinese"}, {"jieba", "1"}} << Strings{};
    // The language is missing here too, but this model type is let through where the row "no
    // language" is refused.
    QTest::newRow("melo") << "a1 2\n" << "你 a1\n" << OnnxMetadata{{"model_type", "melo-vits"}} << Strings{};
  }
  void checksTokensAgainstLexicon() {
    QFETCH(QString, tokens);
    QFETCH(QString, lexicon);
    QFETCH(OnnxMetadata, metadata);
    QFETCH(Strings, problem);
    QTemporaryDir dir;
    writeFile(dir.filePath("tokens.txt"), tokens.toStdString());
    writeFile(dir.filePath("lexicon.txt"), lexicon.toStdString());
    // model.onnx is named but never written: the check works from the two text files and the
    // metadata handed to it.
    const auto layout = recogniseVoiceFolder({"model.onnx", "tokens.txt", "lexicon.txt"});
    QVERIFY(layout);
    try {
      checkTokens(dir.path().toStdString(), *layout, metadata);
      QVERIFY2(problem.empty(), "accepted, expected a failure");
    } catch (const Vexlora::EngineProtocol::RequestFailure& e) {
      QVERIFY2(!problem.empty(), e.what());
      QCOMPARE(e.reason(), Vexlora::EngineProtocol::FailureReason::VoiceModel);
      QVERIFY2(e.fields() == problem, e.what());
    }
  }

  void namesSpeakers_data() {
    QTest::addColumn<Files>("files");
    QTest::addColumn<OnnxMetadata>("metadata");
    QTest::addColumn<Strings>("names");
    const Files vits{"model.onnx", "tokens.txt", "lexicon.txt"};
    const Files kokoro{"model.onnx", "voices.bin", "tokens.txt", "espeak-ng-data/x"};
    QTest::newRow("one speaker") << vits << OnnxMetadata{{"language", "Chinese"}, {"n_speakers", "1"}} << Strings{"中文 (VITS)"};
    // Shown numbers start at 1 although speaker ids start at 0; a single speaker gets no number.
    QTest::newRow("numbered speakers") << vits << OnnxMetadata{{"language", "Chinese"}, {"n_speakers", "3"}}
                                       << Strings{"中文 1 (VITS)", "中文 2 (VITS)", "中文 3 (VITS)"};
    // Numbers run within one language and sex, and only where it has several voices: the three zf_
    // speakers are 1, 2 and 3 around zm_yunjian, which stays unnumbered. The order of the ids is
    // kept.
    QTest::newRow("kokoro by language and sex")
        << kokoro
        << OnnxMetadata{{"language", "multi-lang, e.g., English, Chinese"}, {"n_speakers", "5"},
                        {"speaker_names", "af_heart,zf_xiaobei,zm_yunjian,zf_xiaoni,zf_xiaoxiao"}}
        << Strings{"美式英语女声 (Kokoro)", "中文女声 1 (Kokoro)", "中文男声 (Kokoro)", "中文女声 2 (Kokoro)",
                   "中文女声 3 (Kokoro)"};
    QTest::newRow("piper") << Files{"en_US-amy-low.onnx", "tokens.txt", "espeak-ng-data/x"}
                           << OnnxMetadata{{"language", "English"}, {"comment", "piper"}} << Strings{"英语 (Piper)"};
    QTest::newRow("melo") << vits << OnnxMetadata{{"language", "Chinese + English"}, {"model_type", "melo-vits"}}
                          << Strings{"中英 (MeloTTS)"};
    QTest::newRow("no metadata: the folder's name") << vits << OnnxMetadata{} << Strings{"my-voice (VITS)"};
    QTest::newRow("nonsense speaker count") << vits << OnnxMetadata{{"language", "German"}, {"n_speakers", "-4"}}
                                            << Strings{"德语 (VITS)"};
    // The cut to 40 characters applies to the language alone, so the number and the family still
    // follow it.
    QTest::newRow("unknown language, shown cleaned and short")
        << vits << OnnxMetadata{{"language", std::string(5000, 'x') + "\n"}, {"n_speakers", "2"}}
        << Strings{std::string(40, 'x') + " 1 (VITS)", std::string(40, 'x') + " 2 (VITS)"};
  }
  // However many speakers models claim, about maxVoices are listed and
  // every model keeps its first ones.
  void sharesTheVoiceListAmongModels_data() {
    QTest::addColumn<std::vector<std::size_t>>("speakers");
    QTest::addColumn<int>("quota");
    QTest::newRow("all fit") << std::vector<std::size_t>{1, 109, 904} << 5000;
    QTest::newRow("many large models") << std::vector<std::size_t>(18, 2000) << 277;
    // The small models use 12 places, leaving 4988 for three large ones: 1662 each. An even share
    // of 5000 / 6 = 833 would waste most of what the small ones do not need.
    QTest::newRow("small ones whole, large ones cut") << std::vector<std::size_t>{1, 1, 10, 2000, 2000, 2000} << 1662;
    // 5000 / 6000 would round down to 0 and hide every model, so the quota is at least 1 and the
    // list grows to 6000.
    QTest::newRow("more models than voices") << std::vector<std::size_t>(6000, 3) << 1;
  }
  void sharesTheVoiceListAmongModels() {
    QFETCH(std::vector<std::size_t>, speakers);
    QFETCH(int, quota);
    QCOMPARE(speakerQuota(speakers, 5000), std::size_t(quota));
  }

  // Names from files are shown cleaned: no controls, no marks that turn or
  // hide text, no broken UTF-8, at most 40 characters.
  void showsUntrustedNamesCleaned_data() {
    QTest::addColumn<QByteArray>("untrusted");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QByteArray("my-voice") << "my-voice";
    QTest::newRow("chinese") << QByteArray("中文女声") << "中文女声";
    // The literal is split because d is a hex digit: \x01d would be read as one escape.
    QTest::newRow("controls") << QByteArray("a\nb\tc\x7f\x01" "d") << "abcd";
    QTest::newRow("right-to-left override and zero width") << QByteArray("evil\u202Egpj.exe\u200B") << "evilgpj.exe";
    // 0xC3 wants a second byte that b is not, and the last two bytes are the start of a three-byte
    // character. Only the broken bytes go; the b after 0xC3 stays.
    QTest::newRow("broken utf-8") << QByteArray("a\xff\xc3" "b\xe4\xb8") << "ab";
    // 0xC0 0xAF is a slash written in two bytes, which UTF-8 forbids; it must vanish, not turn
    // into a slash.
    QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf" "b") << "ab";
    QTest::newRow("a million x") << QByteArray(1000000, 'x') << QString(40, 'x');
    QTest::newRow("60 chinese") << QByteArray("中").repeated(60) << QString("中").repeated(40);
  }
  void showsUntrustedNamesCleaned() {
    QFETCH(QByteArray, untrusted);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(shownName(untrusted.toStdString())), shown);
  }

  // A second scan reads only the model files that changed since the first:
  // in size, in content with size and modification time put back (its change
  // time tells), or from readable to broken. A model whose metadata the
  // cache cannot hold as it is is read every time.
  void scanCacheReadsOnlyChangedModels() {
    QTemporaryDir dir;
    // The cache folder does not exist yet, so save() has to create it for the second scan to find
    // anything.
    const std::string cache = dir.filePath("cache/voice-scan.xml").toStdString();
    const std::string a = dir.filePath("a.onnx").toStdString(), b = dir.filePath("b.onnx").toStdString(),
                      c = dir.filePath("c.onnx").toStdString(), d = dir.filePath("d.onnx").toStdString();
    // Line breaks and tabs are easily changed on the way through XML, so this value must come back
    // from the cache exactly.
    writeFile(QString::fromStdString(a), model(entry("model_type", "vits") + entry("comment", "two\nlines\tand a tab")));
    writeFile(QString::fromStdString(b), model(entry("language", "Chinese")));
    writeFile(QString::fromStdString(c), "not a model");
    // XML 1.0 cannot hold the character 0x07, which makes d the model that is read at every scan.
    writeFile(QString::fromStdString(d), model(entry("language", std::string("bell\x07", 5))));
    // The results keep the order a, b, c, d, which the indexes below rely on. Saving at the end of
    // each round hands the state to the next cache object, which loads it from the file.
    const auto scanAll = [&](VoiceScanCache& scanCache) {
      std::vector<VoiceScanCache::Scan> out;
      for (const std::string& path : {a, b, c, d}) out.push_back(scanCache.scan(path));
      scanCache.save();
      return out;
    };
    VoiceScanCache first(cache);
    const auto firstScan = scanAll(first);
    QCOMPARE(first.modelsRead(), std::size_t(4));
    QCOMPARE(firstScan[0].metadata, (OnnxMetadata{{"model_type", "vits"}, {"comment", "two\nlines\tand a tab"}}));
    QVERIFY(QString::fromStdString(firstScan[2].failure).contains("损坏"));

    VoiceScanCache second(cache);
    QVERIFY(scanAll(second) == firstScan);
    // c is not read again either: its failure is cached like metadata.
    QCOMPARE(second.modelsRead(), std::size_t(1));  // d only

    // b grows; a changes in place with size and modification time kept.
    writeFile(QString::fromStdString(b), model(entry("language", "English")));
    struct stat before {};
    QCOMPARE(::stat(a.c_str(), &before), 0);
    // VITS is as long as vits, so the file size stays the same.
    writeFile(QString::fromStdString(a), model(entry("model_type", "VITS") + entry("comment", "two\nlines\tand a tab")));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    // This puts back access and modification time but not the change time, which the system itself
    // moves forward; that is the sign left that a changed.
    QCOMPARE(::utimensat(AT_FDCWD, a.c_str(), times, 0), 0);
    VoiceScanCache third(cache);
    const auto thirdScan = scanAll(third);
    QCOMPARE(third.modelsRead(), std::size_t(3));
    QCOMPARE(thirdScan[0].metadata.at("model_type"), std::string("VITS"));
    QCOMPARE(thirdScan[1].metadata, (OnnxMetadata{{"language", "English"}}));

    // A FIFO in the cache's place is passed over at once, and replaced.
    QVERIFY(QFile::remove(QString::fromStdString(cache)));
    QCOMPARE(::mkfifo(cache.c_str(), 0600), 0);
    VoiceScanCache fifo(cache);
    QVERIFY(scanAll(fifo) == thirdScan);
    // Nothing was loaded, so all four are read. The single read further down shows that save() put
    // a real file where the FIFO was.
    QCOMPARE(fifo.modelsRead(), std::size_t(4));
    VoiceScanCache after(cache);
    QVERIFY(scanAll(after) == thirdScan);
    QCOMPARE(after.modelsRead(), std::size_t(1));
  }

  // A cache file that is damaged, from another version or hostile is
  // ignored as a whole: the model is read again and what it says is used,
  // and the cache written anew is trusted at the next start.
  void damagedScanCacheIsIgnored_data() {
    QTest::addColumn<QByteArray>("from");  // in the cache a scan wrote
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<int>("cutAt");        // -1: whole
    QTest::newRow("cut in half") << QByteArray() << QByteArray() << 200;
    QTest::newRow("empty") << QByteArray() << QByteArray() << 0;
    QTest::newRow("another engine version") << QByteArray("engine=\"") << QByteArray("engine=\"0.") << -1;
    QTest::newRow("another format") << QByteArray("format=\"1\"") << QByteArray("format=\"2\"") << -1;
    QTest::newRow("size not a number") << QByteArray("size=\"") << QByteArray("size=\"x") << -1;
    QTest::newRow("size missing") << QByteArray("size=\"") << QByteArray("sighs=\"") << -1;
    QTest::newRow("an element it never writes") << QByteArray("<entry ") << QByteArray("<script/><entry ") << -1;
    QTest::newRow("a value past the cap") << QByteArray(">vits<") << ">" + QByteArray(70000, 'x') + "<" << -1;
    QByteArray manyEntries;
    // The keys are distinct and go in before the real entry, so the file stays well formed and
    // only the count is wrong.
    for (int i = 0; i < 1100; ++i) manyEntries += "<entry key=\"k" + QByteArray::number(i) + "\">v</entry>";
    QTest::newRow("more entries than a model may have") << QByteArray("<entry ") << manyEntries + "<entry " << -1;
    // 17 MiB of spaces before the closing tag leave the XML well formed, so the size alone must
    // lead to refusal.
    QTest::newRow("larger than the cap") << QByteArray("</voice-scan>") << QByteArray(17 << 20, ' ') + "</voice-scan>"
                                         << -1;
    // Entities that expand a billion times: no document type is accepted.
    QByteArray laughs = "<!DOCTYPE voice-scan [<!ENTITY a \"aaaaaaaaaa\">";
    // Each entity from b to j refers several times to the one before, so the text behind j grows
    // by the same factor at each of nine steps.
    for (char e = 'b'; e <= 'j'; ++e)
      laughs += QByteArray("<!ENTITY ") + e + " \"" + QByteArray("&") + char(e - 1) + ";" + QByteArray("&") + char(e - 1) +
                ";&" + char(e - 1) + ";&" + char(e - 1) + ";&" + char(e - 1) + ";\">";
    // The start of the tag replaced by this text is put back at its end. The row uses none of the
    // entities, so declaring them must be enough for refusal.
    laughs += "]>\n<voice-scan";
    QTest::newRow("billion laughs") << QByteArray("<voice-scan") << laughs << -1;
    // Here the entity is used but nowhere declared, so the XML is not well formed.
    QTest::newRow("an entity in a value") << QByteArray(">vits<") << QByteArray(">&j;<") << -1;
  }
  void damagedScanCacheIsIgnored() {
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(int, cutAt);
    QTemporaryDir dir;
    const QString cache = dir.filePath("voice-scan.xml");
    const std::string path = dir.filePath("model.onnx").toStdString();
    writeFile(QString::fromStdString(path), model(entry("model_type", "vits")));
    VoiceScanCache first(cache.toStdString());
    const VoiceScanCache::Scan read = first.scan(path);
    first.save();
    QFile file(cache);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray content = file.readAll();
    file.close();
    QVERIFY(content.contains(">vits<"));
    if (cutAt >= 0) content.truncate(cutAt);
    if (!from.isEmpty()) {
      // If the cache's format changed, the replacement would do nothing and the row would test an
      // undamaged file; this makes it fail instead.
      QVERIFY(content.contains(from));
      content.replace(from, to);
    }
    writeFile(cache, content.toStdString());

    VoiceScanCache damaged(cache.toStdString());
    QVERIFY(damaged.scan(path) == read);
    // An equal result alone would not show whether the damaged cache was used; the count does.
    QCOMPARE(damaged.modelsRead(), std::size_t(1));
    damaged.save();
    VoiceScanCache next(cache.toStdString());
    QVERIFY(next.scan(path) == read);
    QCOMPARE(next.modelsRead(), std::size_t(0));
  }

  void namesSpeakers() {
    QFETCH(Files, files);
    QFETCH(OnnxMetadata, metadata);
    QFETCH(Strings, names);
    const auto layout = recogniseVoiceFolder(files);
    QVERIFY(layout);
    Strings got;
    int id = 0;
    for (const NeuralSpeaker& s : neuralSpeakers("my-voice", *layout, metadata)) {
      // Ids must run from 0 without gaps, in the order of the list.
      QCOMPARE(s.id, id++);
      got.push_back(s.description);
    }
    QCOMPARE(got, names);
  }
};

// A QCoreApplication is enough, so no display is needed. The .moc include has to come after the
// class, since Q_OBJECT stands in a .cpp file.
QTEST_GUILESS_MAIN(TestVoiceFolders)
#include "tst_voice_folders.moc"
