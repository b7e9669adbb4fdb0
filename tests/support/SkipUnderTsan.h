#pragma once

#include <gtest/gtest.h>

// GLib's own threads (its D-Bus worker) are not instrumented: under
// ThreadSanitizer their hand-offs read as races and stall the run.
#if defined(__SANITIZE_THREAD__)
#define R931_SKIP_UNDER_TSAN() GTEST_SKIP() << "GLib's D-Bus threads are not instrumented"
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define R931_SKIP_UNDER_TSAN() GTEST_SKIP() << "GLib's D-Bus threads are not instrumented"
#endif
#endif
#ifndef R931_SKIP_UNDER_TSAN
#define R931_SKIP_UNDER_TSAN() (void)0
#endif
