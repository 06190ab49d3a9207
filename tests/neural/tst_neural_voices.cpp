// Neural voices end to end: a tiny VITS model built at test time (see
// make_tiny_voice.py) installed in a user's voice folder, listed, spoken
// through the real engine and sherpa-onnx, exported through vexlora-say,
// cancelled; broken copies of it fail their requests clearly while the other
// voices go on in the same engine process, a library of another release is
// refused, and an archive of it goes in through the installer and speaks.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sndfile.h>

#include <cmath>
#include <sys/stat.h>

#include "EngineClient.h"
#include "EngineFailureText.h"
#include "VoiceInstaller.h"

namespace {

// The tiny model at rate 0: 800 samples a token at 16 kHz. "你好世界。"
// is sil, 4 × 2 phones, 。, eos, then sherpa-onnx's closing sil sil eos:
// 14 tokens; "我们是中国人！" 18.
constexpr int kRate = 16000;
const std::u16string kTwoSentences = u"你好世界。我们是中国人！";
constexpr std::size_t kTwoSentencesSamples = (14 + 18) * 800;

struct Run {
  int exitCode = -1;
  QString out;
  QString err;
};

Run run(const QString& program, const QStringList& args, const QByteArray& input = {}) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForStarted(10000)) return {};
  p.write(input);
  p.closeWriteChannel();
  p.waitForFinished(120000);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

Run say(const QStringList& args, const QByteArray& input = {}) {
  return run(QCoreApplication::applicationDirPath() + "/vexlora-say", args, input);
}

double rms(const std::vector<std::int16_t>& samples) {
  double sum = 0;
  for (std::int16_t s : samples) sum += double(s) * s;
  return samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size())) / 32768.0;
}

bool copyFolder(const QString& from, const QString& to) {
  QDir().mkpath(to);
  for (const QString& name : QDir(from).entryList(QDir::Files)) {
    if (!QFile::copy(from + "/" + name, to + "/" + name)) return false;
  }
  return true;
}

// One metadata entry of an ONNX model (ModelProto field 14), as protocol
// buffers encode it.
QByteArray metadataEntry(const QByteArray& key, const QByteArray& value) {
  const auto varint = [](quint64 v) {
    QByteArray out;
    do {
      out.append(char((v & 0x7F) | (v > 0x7F ? 0x80 : 0)));
      v >>= 7;
    } while (v);
    return out;
  };
  const auto field = [&](int number, const QByteArray& bytes) { return varint(quint64(number) << 3 | 2) + varint(quint64(bytes.size())) + bytes; };
  return field(14, field(1, key) + field(2, value));
}

}  // namespace

class TestNeuralVoices : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir data_;
  QString voices_;

 private slots:
  void initTestCase() {
    QVERIFY(data_.isValid());
    voices_ = data_.filePath("home/vexlora/voices");
    const QString tiny = voices_ + "/tiny-zh";
    const Run made = run("/usr/bin/python3", {QStringLiteral(VEXLORA_TINY_VOICE_SCRIPT), tiny});
    QVERIFY2(made.exitCode == 0, qPrintable("make_tiny_voice.py (needs Debian's python3-onnx): " + made.err));

    // A copy cut off in the middle of its model file, as an interrupted
    // download leaves it.
    const QString broken = voices_ + "/tiny-zh-broken";
    QVERIFY(copyFolder(tiny, broken));
    QFile model(broken + "/model.onnx");
    QVERIFY(model.open(QIODevice::ReadWrite));
    QVERIFY(model.resize(model.size() / 2));
    model.close();
    // A copy whose tokens lack eos: sherpa-onnx would abort the engine on it.
    const QString noEos = voices_ + "/tiny-zh-no-eos";
    QVERIFY(copyFolder(tiny, noEos));
    QFile tokens(noEos + "/tokens.txt");
    QVERIFY(tokens.open(QIODevice::ReadOnly));
    QByteArray lines = tokens.readAll();
    tokens.close();
    lines.replace("eos 3\n", "");
    QVERIFY(tokens.open(QIODevice::WriteOnly | QIODevice::Truncate));
    tokens.write(lines);
    tokens.close();

    // The same model stamped with an IR version or an operator set newer
    // than the runtime knows, as a model exported for a later ONNX Runtime is.
    for (const auto& [folder, option] : {std::pair{"/tiny-zh-newer-ir", "--ir-version"}, {"/tiny-zh-newer-opset", "--opset"}}) {
      const Run newer = run("/usr/bin/python3", {QStringLiteral(VEXLORA_TINY_VOICE_SCRIPT), voices_ + folder, option, "99"});
      QVERIFY2(newer.exitCode == 0, qPrintable(newer.err));
    }

    qputenv("XDG_DATA_HOME", QFile::encodeName(data_.filePath("home")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(data_.filePath("no-system-voices")));
  }

  void listedAfterMandarin() {
    const Run listed = say({"--list-voices"});
    QVERIFY2(listed.exitCode == 0, qPrintable(listed.err));
    const QStringList lines = listed.out.split('\n', Qt::SkipEmptyParts);
    QVERIFY(lines.size() > 5);
    QCOMPARE(lines[0], "0\t普通话 (eSpeak NG)");
    QCOMPARE(lines[1], "1\t中文 (VITS)");
    // The broken model's metadata cannot be read: its folder names it, with
    // the reason.
    QCOMPARE(lines[2], "2\ttiny-zh-broken（无法使用：模型文件不是完整的 ONNX 模型（文件已损坏或不完整））");
    QCOMPARE(lines[3], "3\t中文 (VITS，tiny-zh-newer-ir)");
    QCOMPARE(lines[4], "4\t中文 (VITS，tiny-zh-newer-opset)");
    QCOMPARE(lines[5], "5\t中文 (VITS，tiny-zh-no-eos)");
    QCOMPARE(lines[6], "6\t粤语 (eSpeak NG)");
  }

  // Sentence by sentence, at the model's rate, with a word per character
  // spread over each sentence's audio; rate 10 makes it three times as fast.
  void speaksSentenceBySentence() {
    EngineClient engine;
    const int voice = engine.voiceIndex("neural:tiny-zh:0");
    QVERIFY(voice >= 0);
    QCOMPARE(engine.voices()[std::size_t(voice)].sampleRate, std::uint32_t(kRate));

    const EngineClient::Result normal = engine.render(voice, 0, kTwoSentences);
    QVERIFY2(!normal.failure, normal.failure.value_or("").c_str());
    // The model loads for the first request, which says so.
    using Stage = Vexlora::EngineProtocol::LoadingStage;
    QCOMPARE(normal.loading, (std::vector{Stage::Started, Stage::Loaded}));
    QCOMPARE(normal.sampleRate, std::uint32_t(kRate));
    QCOMPARE(normal.samples.size(), kTwoSentencesSamples);
    QVERIFY(rms(normal.samples) > 0.3);  // the tone at half scale: 0.35

    // 你 好 世 界 over the first sentence's 14 tokens, 我 们 是 中 国 人 over the next 18.
    const std::vector<std::pair<std::uint32_t, std::uint64_t>> expected = {
        {0, 0},     {1, 2800},  {2, 5600},  {3, 8400},  {5, 11200},
        {6, 13600}, {7, 16000}, {8, 18400}, {9, 20800}, {10, 23200}};
    QCOMPARE(normal.words.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      QCOMPARE(normal.words[i].textPosition, expected[i].first);
      QCOMPARE(normal.words[i].textLength, 1u);
      QCOMPARE(normal.words[i].sampleOffset, expected[i].second);
    }

    const EngineClient::Result fast = engine.render(voice, 10, kTwoSentences);
    QCOMPARE(fast.samples.size(), std::size_t(32 * 267));  // round(800 / 3) a token
    QVERIFY(fast.loading.empty());
  }

  // The first sentence is heard while the rest is still to be generated, and
  // a cancel ends the request long before the whole text.
  void cancelStopsALongText() {
    EngineClient engine;
    const int voice = engine.voiceIndex("neural:tiny-zh:0");
    QVERIFY(voice >= 0);
    std::u16string text;
    for (int i = 0; i < 2000; ++i) text += kTwoSentences;
    engine.credit(EngineClient::kGenerousCredit);
    engine.speak(1, std::uint32_t(voice), 0, text);
    QVERIFY(engine.pumpUntil([&] { return !engine.result(1).samples.empty(); }, 30000));
    engine.cancel(1);
    QVERIFY(engine.waitForEnd(1, 10000));
    QCOMPARE(engine.result(1).cancelled, std::optional<bool>(true));
    QVERIFY(engine.result(1).samples.size() < 2000 * kTwoSentencesSamples / 10);
    engine.pump(200);
    QCOMPARE(engine.result(1).audioFramesAfterEnd, 0);

    const EngineClient::Result next = engine.render(std::uint32_t(voice), 0, kTwoSentences);
    QCOMPARE(next.samples.size(), kTwoSentencesSamples);
  }

  // Through the engine's text path: the model is handed numbers written out
  // and the user's entries as characters read that way, so it says exactly
  // what it says for those characters (the tiny lexicon knows no digits and
  // no 北京 read as 是上). A change of the dictionary counts at the next
  // request.
  void chineseTextIsReadOurWayFirst() {
    const QString dictionary = data_.filePath("pronunciations.txt");
    qputenv("VEXLORA_DICTIONARY", QFile::encodeName(dictionary));
    EngineClient engine;
    const int voice = engine.voiceIndex("neural:tiny-zh:0");
    qunsetenv("VEXLORA_DICTIONARY");  // the engine has it: the other tests' engines do without
    QVERIFY(voice >= 0);
    const auto samples = [&](const std::u16string& text) { return engine.render(std::uint32_t(voice), 0, text).samples; };

    const auto written = samples(u"二零二六年三月，一百五十。");
    QCOMPARE(samples(u"2026年3月，150。"), written);

    const auto asWritten = samples(u"北京。");
    QFile file(dictionary);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("北京\tshi4 shang4\n");
    file.close();
    const auto asEntered = samples(u"北京。");
    QVERIFY(asEntered != asWritten);
    QCOMPARE(asEntered, samples(u"是上。"));
  }

  void brokenModelFailsOnlyItsRequests_data() {
    QTest::addColumn<QString>("voice");
    QTest::addColumn<QStringList>("message");
    QTest::newRow("cut-off model file") << "neural:tiny-zh-broken:0"
                                        << QStringList{"语音模型“tiny-zh-broken”无法载入", "损坏或不完整"};
    QTest::newRow("tokens without eos") << "neural:tiny-zh-no-eos:0"
                                        << QStringList{"语音模型“tiny-zh-no-eos”无法载入", "tokens.txt 缺少“eos”"};
    QTest::newRow("IR version of a newer runtime")
        << "neural:tiny-zh-newer-ir:0"
        << QStringList{"语音模型“tiny-zh-newer-ir”无法载入：模型是为更新版本的运行库导出的，本程序所带的 ONNX Runtime "
                       "无法载入它（模型的 IR 版本为 99，运行库最高支持 "};
    QTest::newRow("opset of a newer runtime")
        << "neural:tiny-zh-newer-opset:0"
        << QStringList{"语音模型“tiny-zh-newer-opset”无法载入：模型是为更新版本的运行库导出的，本程序所带的 ONNX Runtime "
                       "无法载入它（模型的算子集版本为 99，运行库最高支持 "};
  }
  void brokenModelFailsOnlyItsRequests() {
    QFETCH(QString, voice);
    QFETCH(QStringList, message);
    EngineClient engine;
    const int broken = engine.voiceIndex(voice.toStdString());
    const int good = engine.voiceIndex("neural:tiny-zh:0");
    const int mandarin = engine.voiceIndex("mandarin");
    QVERIFY(broken >= 0 && good >= 0 && mandarin >= 0);
    for (int attempt = 0; attempt < 2; ++attempt) {  // the same answer again, no crash on retry
      const EngineClient::Result failed = engine.render(std::uint32_t(broken), 0, kTwoSentences);
      QVERIFY(failed.failure);
      QCOMPARE(failed.failureReason, Vexlora::EngineProtocol::FailureReason::VoiceModel);
      const QString text = Vexlora::EngineFailureText::of({0, failed.failureReason, failed.failureFields});
      for (const QString& part : message) QVERIFY2(text.contains(part), qPrintable(text));
      QVERIFY(failed.samples.empty());
      QCOMPARE(failed.loading, std::vector{Vexlora::EngineProtocol::LoadingStage::Started});
    }
    const qint64 pid = engine.process().processId();
    QCOMPARE(engine.render(std::uint32_t(good), 0, kTwoSentences).samples.size(), kTwoSentencesSamples);
    QVERIFY(!engine.render(std::uint32_t(mandarin), 0, u"中国人").samples.empty());
    QCOMPARE(engine.process().state(), QProcess::Running);
    QCOMPARE(engine.process().processId(), pid);
  }

  // Hostile folders beside a good voice: a model of two megabytes of empty
  // fields, one whose metadata names a language of a million characters for
  // nine speakers, two thousand speakers of a 4 KB language (either list
  // would pass the frame limit), a FIFO in place of the model. The engine
  // answers, lists the broken ones with their reason, keeps every name
  // short, and the good voice speaks.
  void hostileFoldersLeaveTheOthersSpeaking() {
    const QString home = data_.filePath("hostile-home");
    const QString voices = home + "/vexlora/voices";
    QVERIFY(copyFolder(voices_ + "/tiny-zh", voices + "/tiny-zh"));
    for (const char* name : {"empty-fields", "long-language", "many-speakers", "fifo"}) {
      QVERIFY(copyFolder(voices_ + "/tiny-zh", voices + "/" + name));
    }
    const auto writeModel = [&](const QString& folder, const QByteArray& bytes, bool append) {
      QFile model(voices + "/" + folder + "/model.onnx");
      QVERIFY(model.open(append ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate));
      QCOMPARE(model.write(bytes), bytes.size());
    };
    QByteArray emptyFields;
    for (int i = 0; i < 1024 * 1024; ++i) emptyFields.append("\x08\x00", 2);
    writeModel("empty-fields", emptyFields, false);
    // Entries appended to a model's file override its own (later fields win).
    writeModel("long-language", metadataEntry("language", QByteArray(1000000, 'x')) + metadataEntry("n_speakers", "9"), true);
    writeModel("many-speakers", metadataEntry("language", QByteArray(4200, 'y')) + metadataEntry("n_speakers", "2000"), true);
    // Sixteen models of 2,000 speakers in folders of long names: 10 MB of
    // voice list, past the frame limit. Their names sort before the good
    // voice's, which must still be listed.
    for (int i = 0; i < 16; ++i) {
      const QString name = QString::number(i).rightJustified(2, '0') + QString(240, 'l');
      QVERIFY(copyFolder(voices_ + "/tiny-zh", voices + "/" + name));
      writeModel(name, metadataEntry("n_speakers", "2000"), true);
    }
    QVERIFY(QFile::remove(voices + "/fifo/model.onnx"));
    QCOMPARE(::mkfifo(QFile::encodeName(voices + "/fifo/model.onnx").constData(), 0600), 0);

    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home));
    EngineClient engine({}, 10000);
    qputenv("XDG_DATA_HOME", oldHome);
    QVERIFY(!engine.voices().empty());
    const std::string longName = "00" + std::string(240, 'l');
    for (const std::string& model : {longName, "15" + std::string(240, 'l')}) {
      QVERIFY(engine.voiceIndex("neural:" + model + ":0") >= 0);  // every model keeps its first speakers
    }
    QCOMPARE(engine.voiceIndex("neural:" + longName + ":1999"), -1);  // not every speaker fits
    const auto description = [&](const std::string& id) {
      const int i = engine.voiceIndex(id);
      return i < 0 ? QString() : QString::fromStdString(engine.voices()[std::size_t(i)].description);
    };
    QVERIFY2(description("neural:empty-fields:0").startsWith("empty-fields（无法使用：模型文件的字段多得不合常理"),
             qPrintable(description("neural:empty-fields:0")));
    QCOMPARE(engine.voiceIndex("neural:fifo:0"), -1);  // no model file: no voice
    QCOMPARE(description("neural:long-language:0"), "long-language（无法使用：模型文件的元数据中有一项长得不合常理（超过 64 KB，文件已损坏或不是语音模型））");
    QCOMPARE(description("neural:many-speakers:99"), QString(40, 'y') + " 100 (VITS)");
    const int good = engine.voiceIndex("neural:tiny-zh:0");
    QVERIFY(good >= 0);
    QCOMPARE(engine.render(std::uint32_t(good), 0, kTwoSentences).samples.size(), kTwoSentencesSamples);
    const EngineClient::Result broken = engine.render(std::uint32_t(engine.voiceIndex("neural:empty-fields:0")), 0, kTwoSentences);
    QVERIFY(broken.failure && QString::fromStdString(*broken.failure).contains("字段多得不合常理"));
  }

  // Every WAV format through the whole path: engine, resampling, file.
  void exportsEveryFormat_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    for (const auto& [format, rate, channels] : std::vector<std::tuple<int, int, int>>{
             {16, 16000, 1}, {17, 16000, 2}, {18, 16000, 1}, {19, 16000, 2}, {22, 22050, 1},
             {23, 22050, 2}, {30, 32000, 1}, {31, 32000, 2}, {34, 44100, 1}, {35, 44100, 2}}) {
      QTest::addRow("%d", format) << format << rate << channels;
    }
  }
  void exportsEveryFormat() {
    QFETCH(int, format);
    QFETCH(int, rate);
    QFETCH(int, channels);
    const QString wav = data_.filePath(QStringLiteral("export-%1.wav").arg(format));
    const Run done = say({"--voice", "1", "--format", QString::number(format), "--output", wav, "-"},
                         QString::fromStdU16String(kTwoSentences).toUtf8());
    QVERIFY2(done.exitCode == 0, qPrintable(done.err));
    SF_INFO info{};
    SNDFILE* f = sf_open(QFile::encodeName(wav).constData(), SFM_READ, &info);
    QVERIFY(f);
    std::vector<std::int16_t> samples(std::size_t(info.frames * info.channels));
    sf_read_short(f, samples.data(), sf_count_t(samples.size()));
    sf_close(f);
    QCOMPARE(info.samplerate, rate);
    QCOMPARE(info.channels, channels);
    QVERIFY2(std::abs(double(info.frames) / rate - double(kTwoSentencesSamples) / kRate) < 0.01,
             qPrintable(QString::number(double(info.frames) / rate)));
    QVERIFY(rms(samples) > 0.25);
  }

  // A sherpa-onnx library of another release beside the engine (where an
  // installed engine takes it from) is refused by its version, with words a
  // user can act on; nothing of it is called.
  void refusesAnotherRelease() {
    const QString bin = data_.filePath("other-release");
    QVERIFY(QDir().mkpath(bin));
    const QString here = QCoreApplication::applicationDirPath();
    for (const QString& program : {QStringLiteral("vexlora-say"), QStringLiteral("vexlora-engine")}) {
      QVERIFY(QFile::copy(here + "/" + program, bin + "/" + program));
    }
    QVERIFY(QFile::copy(QStringLiteral(VEXLORA_FAKE_SHERPA_ONNX), bin + "/libsherpa-onnx-c-api.so"));
    const Run refused = run(bin + "/vexlora-say", {"--voice", "1", "--output", bin + "/x.wav", "-"}, "你好。");
    QVERIFY(refused.exitCode != 0);
    QVERIFY2(refused.err.contains("版本为 0.0.1，本程序需要 1.13.4"), qPrintable(refused.err));
    QVERIFY(!QFile::exists(bin + "/x.wav"));
  }

  // The way a user gets a voice: an archive as the model sites publish them,
  // installed by the installer behind 安装语音包…, is listed and speaks.
  void installedArchiveSpeaks() {
    const QString source = data_.filePath("download");
    const Run made = run("/usr/bin/python3", {QStringLiteral(VEXLORA_TINY_VOICE_SCRIPT), source + "/vits-tiny-en",
                                              "--language", "English"});
    QVERIFY2(made.exitCode == 0, qPrintable(made.err));
    const QString archive = source + "/vits-tiny-en.tar.bz2";
    QCOMPARE(run("tar", {"-cjf", archive, "-C", source, "vits-tiny-en"}).exitCode, 0);
    qputenv("XDG_DATA_HOME", QFile::encodeName(data_.filePath("home")));
    const std::string installed =
        Vexlora::Engine::installVoice(archive.toStdString(), Vexlora::Engine::userVoicesFolder());
    QCOMPARE(QString::fromStdString(installed), voices_ + "/vits-tiny-en");

    const Run listed = say({"--list-voices"});
    QVERIFY(listed.out.contains("\t英语 (VITS)\n"));
    const int index = listed.out.section("\t英语 (VITS)", 0, 0).section('\n', -1).toInt();
    const QString wav = data_.filePath("installed.wav");
    const Run spoken = say({"--voice", QString::number(index), "--format", "18", "--output", wav, "-"}, "hello world.");
    QVERIFY2(spoken.exitCode == 0, qPrintable(spoken.err));
    SF_INFO info{};
    if (SNDFILE* f = sf_open(QFile::encodeName(wav).constData(), SFM_READ, &info)) sf_close(f);
    // hello, blank, world, blank, ".", blank: 2 + 1 + 2 + 1 + 1 + 1 tokens.
    QCOMPARE(info.frames, sf_count_t(8 * 800));
  }
};

QTEST_GUILESS_MAIN(TestNeuralVoices)
#include "tst_neural_voices.moc"
