// The Mandarin front end on the reading corpus: sentences written for this
// test with the expected reading of their polyphones and numbers
// (data/mandarin-corpus-*.txt). Every sentence must be read as expected.
#include <QTest>

#include "ReadingCorpus.h"
#include "PreparedText.h"

using namespace Vexlora::Engine;

Q_DECLARE_METATYPE(Vexlora::Engine::CorpusSentence)

namespace {

QString utf16(const std::u32string& s) {
  std::string utf8;
  for (const char32_t c : s) appendUtf8(utf8, c);
  return QString::fromStdString(utf8);
}

void addSentences(const char* file) {
  for (const CorpusSentence& s : loadCorpus(std::string(VEXLORA_CORPUS_DIR) + "/" + file)) {
    const QByteArray name = QStringLiteral("%1:%2 %3").arg(file).arg(s.line).arg(utf16(s.text)).toUtf8();
    QTest::newRow(name.constData()) << s;
  }
}

}  // namespace

class TestEngineCorpus : public QObject {
  Q_OBJECT
 private slots:
  void readsTheCorpus_data() {
    QTest::addColumn<CorpusSentence>("sentence");
    addSentences("mandarin-corpus-polyphones.txt");
    addSentences("mandarin-corpus-numbers.txt");
    addSentences("mandarin-corpus-traditional.txt");
  }
  void readsTheCorpus() {
    QFETCH(CorpusSentence, sentence);
    readCorpusSentence(sentence);
    for (const Expectation& e : sentence.expectations) {
      const QString what = QStringLiteral("%1: expected \"%2\", read \"%3\"")
                               .arg(utf16(e.text), QString::fromStdString(e.expected), QString::fromStdString(e.actual));
      QVERIFY2(e.right(), what.toUtf8().constData());
    }
  }
};

QTEST_GUILESS_MAIN(TestEngineCorpus)
#include "tst_engine_corpus.moc"
