// The sound server the tests play on: the null sink scripts/test-env.sh
// starts and names in VEXLORA_TEST_SINK. Tests that need it skip without it.
#pragma once

#include <QProcess>
#include <QString>
#include <QtGlobal>

namespace TestSupport {

// The null sink's name, empty when there is no sound server for the tests.
inline QString testSink() { return qEnvironmentVariable("VEXLORA_TEST_SINK"); }

// Records what the test sink plays (its monitor) into a WAV file, 22050 Hz
// mono, with a short latency so that the recording follows the sound
// closely; false when parecord does not start.
inline bool startRecordingSink(QProcess& recorder, const QString& wavPath) {
  recorder.start(QStringLiteral("parecord"),
                 {QStringLiteral("--latency-msec=20"), QStringLiteral("-d"), testSink() + QStringLiteral(".monitor"),
                  QStringLiteral("--rate=22050"), QStringLiteral("--channels=1"), QStringLiteral("--file-format=wav"),
                  wavPath});
  return recorder.waitForStarted(5000);
}

}  // namespace TestSupport

#define REQUIRE_SOUND_SERVER() \
  if (TestSupport::testSink().isEmpty()) QSKIP("VEXLORA_TEST_SINK is not set: no sound server")
