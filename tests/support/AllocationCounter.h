#pragma once

// Counts the heap allocations (operator new) made by the calling thread
// between start() and stop(). Linking AllocationCounter.cpp replaces the
// global operator new and delete of the whole program, so only tests and
// benchmarks that mean to count link it (the r931_alloccount library).

#include <cstddef>

namespace r931::testing {

class AllocationCounter {
 public:
  // False where operator new cannot be replaced (ThreadSanitizer's runtime
  // brings its own); stop() then always gives 0.
  static bool available();
  static void start();
  // The number of allocations since start(); counting stops.
  static std::size_t stop();
};

}  // namespace r931::testing
