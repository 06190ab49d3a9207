// The characters that make espeak-ng read or write memory it does not own
// never reach it: the engine, run under valgrind, reads every one of them,
// among Chinese and Latin words, with the voices the scan found them in, and
// valgrind finds nothing. Without the table each voice shows errors at once.
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "EngineClient.h"
#include "EspeakSafeCharacters.h"

class TestEngineMemory : public QObject {
  Q_OBJECT
 private slots:
  void replacementsKeepDigitsAndPositions() {
    namespace E = Vexlora::Engine;
    const auto table = E::espeakUnsafeCharacters();
    QVERIFY(!table.empty());
    for (std::size_t i = 0; i < table.size(); ++i) {
      const auto& entry = table[i];
      if (i > 0) QVERIFY(table[i - 1].character < entry.character);
      // One safe character for one, so the words' positions stay right.
      QVERIFY(entry.replacement == U' ' || (entry.replacement >= U'0' && entry.replacement <= U'9'));
      QCOMPARE(E::espeakSafeCharacter(entry.character), entry.replacement);
    }
    for (const char32_t c : {U'a', U'中', U'1', U'\n', U'é', U'😀'}) QCOMPARE(E::espeakSafeCharacter(c), c);
    // A Bengali digit: its value for the scanned voices, itself for a voice
    // made for the script.
    QCOMPARE(E::espeakSafeUtf8(U"x\u09E7y", "cmn-Latn-pinyin"), std::string("x1y"));
    QCOMPARE(E::espeakSafeUtf8(U"x\u09E7y", "gmw/en"), std::string("x1y"));
    QCOMPARE(E::espeakSafeUtf8(U"x\u09E7y", "sit/yue"), std::string("x1y"));
    QCOMPARE(E::espeakSafeUtf8(U"x\u09E7y", "inc/bn"), std::string("x\u09E7y"));
  }

  void unsafeCharactersNeverReachEspeak() {
#ifdef VEXLORA_SANITIZED
    QSKIP("valgrind cannot run a program built with AddressSanitizer");
#endif
    const QString valgrind = QStandardPaths::findExecutable(QStringLiteral("valgrind"));
    QVERIFY2(!valgrind.isEmpty(), "valgrind is missing: scripts/install-deps.sh installs it");
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("valgrind.log"));
    EngineClient engine({valgrind, QStringLiteral("-q"), QStringLiteral("--error-exitcode=97"),
                         QStringLiteral("--log-file=") + log},
                        600000);
    QVERIFY(!engine.voices().empty());

    std::u16string text = u"开始 start ";
    for (const auto& entry : Vexlora::Engine::espeakUnsafeCharacters()) {
      text += QString::fromUcs4(&entry.character, 1).toStdU16String();
      text += u' ';
    }
    text += u"结束 end";
    std::uint32_t request = 0;
    for (const char* voice : {"mandarin", "espeak:en", "espeak:yue"}) {
      const int index = engine.voiceIndex(voice);
      QVERIFY(index >= 0);
      engine.credit(EngineClient::kGenerousCredit);
      engine.speak(++request, static_cast<std::uint32_t>(index), 0, text);
      QVERIFY2(engine.waitForEnd(request, 600000), voice);
      QVERIFY2(!engine.result(request).failure, voice);
    }
    engine.closeInput();
    QVERIFY(engine.process().waitForFinished(120000));
    QFile report(log);
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QByteArray errors = report.readAll();
    QVERIFY2(errors.isEmpty(), errors.left(4000).constData());
    QCOMPARE(engine.process().exitCode(), 0);
  }
};

QTEST_GUILESS_MAIN(TestEngineMemory)
#include "tst_engine_memory.moc"
