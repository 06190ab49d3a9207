/*
 * Checks that a token list built from given entries returns the right entry for an index, and
 * throws std::runtime_error with the index in its message when the index lies outside the list.
 */
#include <QTest>

#include "SpeechLib_TLB.h"

#include <stdexcept>

class TestSpeechTokens : public QObject {
  Q_OBJECT
 private slots:
  void itemGivesTheTokenAtItsIndex() {
    const ISpeechObjectTokens tokens({{0, "cmn", "普通话"}, {1, "slt", "English (slt)"}});
    QCOMPARE(tokens.Count(), 2);
    QCOMPARE(tokens.Item(1).Id(), QString("slt"));
    QCOMPARE(tokens.Item(1).GetDescription(0), QString("English (slt)"));
    QCOMPARE(tokens.Item(0).GetDescription(), QString("普通话"));
  }

  void itemOutsideTheListThrows_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("index");
    QTest::newRow("past the end") << 2 << 2;
    QTest::newRow("negative") << 2 << -1;
    // With two tokens the valid indexes are 0 and 1, so 2 is the first one too high; an empty list
    // has no valid index, not even 0.
    QTest::newRow("no voices, index 0") << 0 << 0;
  }
  void itemOutsideTheListThrows() {
    QFETCH(int, count);
    QFETCH(int, index);
    std::vector<ISpeechObjectToken> list;
    for (int i = 0; i < count; ++i) list.emplace_back(i, QString::number(i), QString::number(i));
    const ISpeechObjectTokens tokens(list);
    try {
      tokens.Item(index);
      QFAIL("no exception");
    } catch (const std::runtime_error& e) {
      QVERIFY2(QString::fromUtf8(e.what()).startsWith(QString("语音索引超出范围：%1").arg(index)), e.what());
    }
  }
};

QTEST_GUILESS_MAIN(TestSpeechTokens)
#include "tst_speech_tokens.moc"
