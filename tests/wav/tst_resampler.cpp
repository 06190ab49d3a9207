/*
 * Checks that resampling block by block gives what soxr gives for the whole signal at once.
 * testSignal() makes the input, oneshot() the reference and streamed() the result under test, cut
 * into blocks of the row's size and ended by flush(). Further tests cover equal rates, which must
 * leave the samples unchanged, and rates the constructor must refuse.
 */
#include <QTest>

#include "Resampler.h"

#include <soxr.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

using Vexlora::Resampler;

namespace {

// A second of a speech-like signal: two tones with a slow envelope and a
// burst of noise, so filter errors at block edges would show.
std::vector<std::int16_t> testSignal(int rate) {
  std::vector<std::int16_t> s(static_cast<std::size_t>(rate));
  // A fixed seed gives each row and each run the same noise. The peak stays below 6000 + 3000 +
  // 4000 = 13000, so the cast to 16 bits cannot overflow.
  std::srand(7);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / rate;
    double v = 6000 * std::sin(2 * M_PI * 220 * t) + 3000 * std::sin(2 * M_PI * 1870 * t);
    v *= 0.5 + 0.5 * std::sin(2 * M_PI * 3 * t);
    if (t > 0.4 && t < 0.45) v += (std::rand() % 8001) - 4000;
    s[i] = std::int16_t(v);
  }
  return s;
}

// The reference: the whole signal in one call, same quality and no dither.
std::vector<std::int16_t> oneshot(const std::vector<std::int16_t>& in, int inRate, int outRate) {
  soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  // Dither adds noise, which would blur the sample-by-sample comparison.
  io.flags |= SOXR_NO_DITHER;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  // Room for the expected length and 1000 spare: 22050 samples from 22050 to 16000 Hz give 16000 +
  // 1000. odone then tells the real length.
  std::vector<std::int16_t> out(in.size() * std::size_t(outRate) / std::size_t(inRate) + 1000);
  std::size_t odone = 0;
  const soxr_error_t error = soxr_oneshot(inRate, outRate, 1, in.data(), in.size(), nullptr, out.data(), out.size(),
                                          &odone, &io, &quality, nullptr);
  if (error) throw std::runtime_error(error);
  out.resize(odone);
  return out;
}

// The last block is what remains: 22050 samples in blocks of 997 make 22 full ones and one of 116.
// Without flush() the samples still held in the filter would be lacking at the end.
std::vector<std::int16_t> streamed(Resampler& r, const std::vector<std::int16_t>& in, std::size_t block) {
  std::vector<std::int16_t> out;
  for (std::size_t i = 0; i < in.size(); i += block) r.process(in.data() + i, std::min(block, in.size() - i), out);
  r.flush(out);
  return out;
}

}  // namespace

class TestResampler : public QObject {
  Q_OBJECT
 private slots:
  void streamingEqualsOneshot_data() {
    QTest::addColumn<int>("inRate");
    QTest::addColumn<int>("outRate");
    QTest::addColumn<int>("block");
    QTest::newRow("22050→16000, 1 sample") << 22050 << 16000 << 1;
    QTest::newRow("22050→16000, 997") << 22050 << 16000 << 997;
    QTest::newRow("22050→44100, 37") << 22050 << 44100 << 37;
    QTest::newRow("16000→32000, 4096") << 16000 << 32000 << 4096;
    QTest::newRow("8000→44100, 511") << 8000 << 44100 << 511;
    QTest::newRow("44100→16000, whole") << 44100 << 16000 << 44100;
  }
  void streamingEqualsOneshot() {
    QFETCH(int, inRate);
    QFETCH(int, outRate);
    QFETCH(int, block);
    const auto in = testSignal(inRate);
    const auto expected = oneshot(in, inRate, outRate);
    QCOMPARE(expected.size(), std::size_t(outRate));

    Resampler r(inRate, outRate);
    QCOMPARE(r.inRate(), inRate);
    QCOMPARE(r.outRate(), outRate);
    const auto got = streamed(r, in, std::size_t(block));
    // Equal sizes come first because the loop indexes both vectors; a difference of one step is
    // allowed as rounding.
    QCOMPARE(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      if (std::abs(got[i] - expected[i]) > 1) QFAIL(qPrintable(QString("sample %1: %2, expected %3").arg(i).arg(got[i]).arg(expected[i])));

    // After flush() the resampler starts afresh: the same signal again gives
    // the same output, with no tail of the first one in it.
    QVERIFY(streamed(r, in, std::size_t(block)) == got);
  }

  void equalRatesPassThrough() {
    const auto in = testSignal(22050);
    Resampler r(22050, 22050);
    // The first part uses the overload that returns a vector, the rest the one that appends to it,
    // so both are covered.
    std::vector<std::int16_t> out = r.process(in.data(), 1000);
    r.process(in.data() + 1000, in.size() - 1000, out);
    QVERIFY(out == in);
    QVERIFY(r.flush().empty());
  }

  void invalidRatesThrow_data() {
    QTest::addColumn<int>("inRate");
    QTest::addColumn<int>("outRate");
    QTest::newRow("zero in") << 0 << 16000;
    QTest::newRow("negative out") << 22050 << -1;
  }
  void invalidRatesThrow() {
    QFETCH(int, inRate);
    QFETCH(int, outRate);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, Resampler(inRate, outRate));
  }
};

QTEST_GUILESS_MAIN(TestResampler)
#include "tst_resampler.moc"
