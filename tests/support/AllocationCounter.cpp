/*
 * Replaces the global operator new and delete. Each allocation made on a thread while that
 * thread's flag is set raises the thread's count. start() clears the count and sets the flag;
 * stop() clears the flag and returns the count. Memory comes from malloc or aligned_alloc and
 * always goes back through free. With R931_NO_ALLOCATION_COUNTING defined, only the three counter
 * methods remain, and the count is never raised.
 */
#include "AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
// The flag and count are thread_local, so allocations on other threads are never counted and no
// locking is needed.
thread_local bool tCounting = false;
thread_local std::size_t tCount = 0;

#ifndef R931_NO_ALLOCATION_COUNTING

void* TryAllocate(std::size_t size, std::align_val_t align) noexcept {
  // The count is raised before allocating, so a failed attempt counts too.
  if (tCounting) ++tCount;
  const auto alignment = static_cast<std::size_t>(align);
  // A zero size becomes 1, so the call returns a distinct pointer rather than one that malloc may
  // give as null.
  if (size == 0) size = 1;
  if (alignment <= alignof(std::max_align_t)) return std::malloc(size);
  // aligned_alloc wants a size that is a multiple of the alignment.
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

// The throwing forms turn a null result into bad_alloc. The nothrow forms below return
// TryAllocate's null directly.
void* AllocateAligned(std::size_t size, std::align_val_t align) {
  if (void* p = TryAllocate(size, align)) return p;
  throw std::bad_alloc();
}

void* Allocate(std::size_t size) {
  // The alignment of max_align_t always takes the malloc branch of TryAllocate.
  return AllocateAligned(size, std::align_val_t{alignof(std::max_align_t)});
}
#endif  // R931_NO_ALLOCATION_COUNTING
}  // namespace

namespace r931::testing {
bool AllocationCounter::available() {
#ifdef R931_NO_ALLOCATION_COUNTING
  return false;
#else
  return true;
#endif
}

void AllocationCounter::start() {
  // The count is reset before the flag is set, so nothing from an earlier run leaks into this one.
  tCount = 0;
  tCounting = true;
}
std::size_t AllocationCounter::stop() {
  tCounting = false;
  return tCount;
}
}  // namespace r931::testing

#ifndef R931_NO_ALLOCATION_COUNTING
// Every replaceable form is defined, so that no sanitizer runtime's own
// definitions are pulled in beside these.
void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return TryAllocate(size, std::align_val_t{alignof(std::max_align_t)});
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return TryAllocate(size, std::align_val_t{alignof(std::max_align_t)});
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return TryAllocate(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
  return TryAllocate(size, align);
}
// Memory from both malloc and aligned_alloc is released with free. So every delete form ignores
// its size and alignment arguments.
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  std::free(p);
}
#endif  // R931_NO_ALLOCATION_COUNTING
