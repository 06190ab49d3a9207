// The sound server the tests play on: the null sink scripts/test-env.sh
// starts and names in VEXLORA_TEST_SINK. Tests that need it skip without it.
#pragma once

#include <QString>
#include <QtGlobal>

namespace TestSupport {

// The null sink's name, empty when there is no sound server for the tests.
inline QString testSink() { return qEnvironmentVariable("VEXLORA_TEST_SINK"); }

}  // namespace TestSupport

#define REQUIRE_SOUND_SERVER() \
  if (TestSupport::testSink().isEmpty()) QSKIP("VEXLORA_TEST_SINK is not set: no sound server")
