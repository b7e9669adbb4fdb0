#pragma once

#include <QDeadlineTimer>
#include <QTest>

namespace r931::testing {

// Runs the event loop until `done` holds or a generous limit passes; the
// caller asserts on the state afterwards (QTRY_* would report to QTest,
// which a GoogleTest run does not hear).
template <typename Predicate>
bool WaitFor(Predicate done, int limitMs = 20000) {
  QDeadlineTimer deadline(limitMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(10);
  }
  return true;
}

}  // namespace r931::testing
