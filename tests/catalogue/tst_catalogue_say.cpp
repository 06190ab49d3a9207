// vexlora-say's catalogue commands against the local model host: a download
// that loses its connection halfway ends with a voice that speaks, --remove
// takes it away again, and failures end with a reason and exit code 1.
#include <QtTest>

#include "CatalogueFixture.h"

// Every test runs the built vexlora-say as a separate process and judges it by exit code, stdout
// and stderr. A test writes a catalogue file through the fixture and gives its path to say(),
// which passes it on in the environment. All runs share home_, so what one run installs the next
// one sees; the download, speak and remove steps rely on this and must stay in order.
class TestCatalogueSay : public QObject {
  Q_OBJECT

  CatalogueFixture host_;
  QTemporaryDir home_;

  struct Run {
    int exitCode = -1;
    QString out, err;
  };
  Run say(const QStringList& args, const QString& catalogue) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Data and config go under the temporary home, which keeps the tests away from the voices and
    // settings of whoever runs them.
    env.insert("XDG_DATA_HOME", home_.path() + "/data");
    env.insert("XDG_CONFIG_HOME", home_.path() + "/config");
    env.insert("VEXLORA_VOICE_CATALOGUE", catalogue);
    env.insert("VEXLORA_DOWNLOAD_RETRY_MS", "20");
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + "/vexlora-say", args);
    if (!p.waitForFinished(60000)) p.kill();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
  }
  // Finds a voice's number in tab-separated output: the description must be the whole last column,
  // and the first column is returned, so a line "3\t…\t中文 (VITS)" gives 3. No match gives -1.
  static int voiceIndex(const QString& list, const QString& description) {
    for (const QString& line : list.split('\n')) {
      if (line.endsWith('\t' + description)) return line.section('\t', 0, 0).toInt();
    }
    return -1;
  }

 private slots:
  void initTestCase() { QVERIFY2(host_.setUp(), qPrintable(host_.error)); }

  void downloadsSpeaksAndRemoves() {
    const QString catalogue = host_.writeCatalogue(CatalogueFixture::catalogue({CatalogueFixture::voice({host_.file({host_.url("drop")})})}));
    const Run before = say({"--catalogue"}, catalogue);
    QCOMPARE(before.exitCode, 0);
    // Comparing the whole output also proves that the catalogue lists exactly one voice, which
    // lets the later checks look only at the end of the output.
    QCOMPARE(before.out, QStringLiteral("vits-tiny-zh\t小测试\t中文\t310 KB\t未安装\n"));

    const Run download = say({"--download", "vits-tiny-zh"}, catalogue);
    QVERIFY2(download.exitCode == 0, qPrintable(download.err));
    QVERIFY2(download.err.contains("下载“小测试”：") && download.err.contains("已安装到"), qPrintable(download.err));
    QVERIFY(say({"--catalogue"}, catalogue).out.endsWith("\t已安装\n"));

    const Run voices = say({"--list-voices"}, catalogue);
    const int index = voiceIndex(voices.out, "中文 (VITS)");
    if (index < 0) QSKIP("this build has no neural voices (sherpa-onnx missing)");
    const QString wav = home_.path() + "/said.wav";
    QFile text(home_.path() + "/text.txt");
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("你好世界。");
    // Closing flushes the text to disk before the other process reads it.
    text.close();
    const Run spoken = say({"--voice", QString::number(index), "--output", wav, text.fileName()}, catalogue);
    QVERIFY2(spoken.exitCode == 0, qPrintable(spoken.err));
    // A WAV header alone is only some dozens of bytes, so this size means that samples were
    // written.
    QVERIFY(QFileInfo(wav).size() > 10000);

    const Run removed = say({"--remove", "vits-tiny-zh"}, catalogue);
    QVERIFY2(removed.exitCode == 0 && removed.err.contains("释放了"), qPrintable(removed.err));
    QCOMPARE(voiceIndex(say({"--list-voices"}, catalogue).out, "中文 (VITS)"), -1);
    QVERIFY(say({"--catalogue"}, catalogue).out.endsWith("\t未安装\n"));
  }

  // Only the 404 row needs a URL that fails; the others use "files", so their refusal has to come
  // from the arguments or from the voice not being installed.
  void failuresGiveAReason_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("404") << QStringList{"--download", "vits-tiny-zh"} << "missing" << "127.0.0.1：服务器上没有这个文件（404）";
    QTest::newRow("unknown voice") << QStringList{"--download", "nobody"} << "files" << "语音目录里没有“nobody”";
    QTest::newRow("not installed") << QStringList{"--remove", "vits-tiny-zh"} << "files" << "没有安装";
    QTest::newRow("bad mirror") << QStringList{"--download", "vits-tiny-zh", "--mirror", "file:///tmp"} << "files" << "不是 http(s) 地址";
  }
  void failuresGiveAReason() {
    QFETCH(QStringList, args);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString catalogue = host_.writeCatalogue(CatalogueFixture::catalogue({CatalogueFixture::voice({host_.file({host_.url(kind)})})}));
    const Run run = say(args, catalogue);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
  }

  // A damaged catalogue file: the reason on stderr, the shipped list on stdout.
  void damagedCatalogueFallsBack() {
    // The JSON breaks off inside the voices array, so it cannot be parsed.
    const QString catalogue = host_.writeCatalogue("{\"format\": 1, \"voices\": [");
    const Run run = say({"--catalogue"}, catalogue);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains("已改用程序自带的语音目录"), qPrintable(run.err));
    // Tied to the first entry of the shipped catalogue: reordering that list means changing this
    // id.
    QVERIFY(run.out.startsWith("vits-melo-tts-zh_en\t"));
  }
};

QTEST_GUILESS_MAIN(TestCatalogueSay)
#include "tst_catalogue_say.moc"
