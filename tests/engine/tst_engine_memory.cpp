// The characters that make espeak-ng read or write memory it does not own
// never reach it: the engine, run under valgrind, reads every one of them,
// among Chinese and Latin words, with the voices the scan found them in, and
// valgrind finds nothing. Without the table each voice shows errors at once.
#include <algorithm>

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

  // Hangul is kept apart from whatever touches it, and espeak-ng's positions
  // in what it was given lead back to the text's characters.
  void hangulIsKeptApart_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("voice");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QList<int>>("origin");
    QTest::newRow("letters both sides") << QStringLiteral("a가b") << QStringLiteral("cmn-Latn-pinyin") << QStringLiteral("a 가 b") << QList<int>{0, 1, 1, 2, 2};
    QTest::newRow("a Han character, a digit") << QStringLiteral("中가1") << QStringLiteral("sit/yue") << QStringLiteral("中 가 1") << QList<int>{0, 1, 1, 2, 2};
    QTest::newRow("a run of Hangul, spaces") << QStringLiteral("한국 말.") << QStringLiteral("gmw/en") << QStringLiteral("한국 말 .") << QList<int>{0, 1, 2, 3, 4, 4};
    QTest::newRow("one for one") << QStringLiteral("中文 abc") << QStringLiteral("cmn-Latn-pinyin") << QStringLiteral("中文 abc") << QList<int>{};
    QTest::newRow("a voice made for it") << QStringLiteral("a가") << QStringLiteral("ko") << QStringLiteral("a가") << QList<int>{};
  }
  void hangulIsKeptApart() {
    QFETCH(QString, text);
    QFETCH(QString, voice);
    QFETCH(QString, given);
    QFETCH(QList<int>, origin);
    const std::u32string codePoints = text.toStdU32String();
    const auto input = Vexlora::Engine::espeakSafeInput(codePoints, voice.toStdString());
    QCOMPARE(QString::fromStdString(input.utf8), given);
    QCOMPARE(QList<int>(input.origin.begin(), input.origin.end()), origin);
    // Past the end, positions go on from the last character.
    QCOMPARE(input.source(std::size_t(given.size()) + 1), std::size_t(codePoints.size()) + 1);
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
    // Hangul touching other characters, among them pinyin the Mandarin front
    // end writes for a Han character before it.
    text += u"가a a가 가α 가д 뮔ଃ 가1a 가'a 中가 ㄱa aᄀ 한국어 ";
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
    // The word after Hangul is marked where it is in the text, not where it
    // is in what espeak-ng was given.
    engine.credit(EngineClient::kGenerousCredit);
    engine.speak(++request, static_cast<std::uint32_t>(engine.voiceIndex("espeak:en")), 0, u"가hello");
    QVERIFY(engine.waitForEnd(request, 600000));
    const auto& words = engine.result(request).words;
    const bool wordMarked =
        std::any_of(words.begin(), words.end(), [](const auto& w) { return w.textPosition == 1 && w.textLength == 5; });
    engine.closeInput();
    QVERIFY(engine.process().waitForFinished(120000));
    QFile report(log);
    QVERIFY(report.open(QIODevice::ReadOnly));
    const QByteArray errors = report.readAll();
    QVERIFY2(errors.isEmpty(), errors.left(4000).constData());
    QCOMPARE(engine.process().exitCode(), 0);
    QVERIFY(wordMarked);
  }
};

QTEST_GUILESS_MAIN(TestEngineMemory)
#include "tst_engine_memory.moc"
