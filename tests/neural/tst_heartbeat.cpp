// The heartbeat that keeps the program waiting while a model loads: it beats
// while it lives, from its own thread, and never after it is gone, even when
// it is gone before its first beat.
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "Heartbeat.h"

using Vexlora::Engine::Heartbeat;
using namespace std::chrono_literals;

class TestHeartbeat : public QObject {
  Q_OBJECT

 private slots:
  void beatsWhileAliveAndNeverAfter() {
    std::atomic<int> beats{0};
    std::atomic<bool> otherThread{true};
    const auto self = std::this_thread::get_id();
    {
      const Heartbeat heartbeat(20ms, [&] {
        if (std::this_thread::get_id() == self) otherThread = false;
        ++beats;
      });
      std::this_thread::sleep_for(300ms);
    }
    const int atEnd = beats;
    QVERIFY2(atEnd >= 3, qPrintable(QString::number(atEnd)));
    QVERIFY(atEnd <= 15);
    QVERIFY(otherThread);
    std::this_thread::sleep_for(100ms);
    QCOMPARE(beats.load(), atEnd);
  }

  void shortWorkGetsNoBeat() {
    std::atomic<int> beats{0};
    const auto started = std::chrono::steady_clock::now();
    { const Heartbeat heartbeat(10s, [&] { ++beats; }); }
    // Ending does not wait out the interval.
    QVERIFY(std::chrono::steady_clock::now() - started < 2s);
    QCOMPARE(beats.load(), 0);
  }
};

QTEST_GUILESS_MAIN(TestHeartbeat)
#include "tst_heartbeat.moc"
