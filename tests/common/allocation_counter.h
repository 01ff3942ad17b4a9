#pragma once
// Counts heap allocations made on the current thread, through replaced global allocation
// functions. Include this header in exactly ONE source file of a test program (it defines the
// replacements), then:
//   zr::testing::AllocationCounter counter;   // counts from here ...
//   ... code under test ...
//   EXPECT_EQ(counter.stop(), 0U);             // ... to here
// Every form of new and delete is replaced so that the pairs stay matched for the sanitizers.

#include <cstddef>
#include <cstdlib>
#include <new>

// The replaced operators pair malloc with free; the compiler cannot see that across inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace zr::testing {
namespace allocation_detail {
inline thread_local bool counting = false;
inline thread_local std::size_t allocations = 0;
}  // namespace allocation_detail

class AllocationCounter {
 public:
  AllocationCounter() {
    allocation_detail::allocations = 0;
    allocation_detail::counting = true;
  }
  ~AllocationCounter() { allocation_detail::counting = false; }
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;

  // Stops counting and returns the number of allocations seen.
  std::size_t stop() {
    allocation_detail::counting = false;
    return allocation_detail::allocations;
  }
};

}  // namespace zr::testing

void* operator new(std::size_t size) {
  if (zr::testing::allocation_detail::counting) {
    ++zr::testing::allocation_detail::allocations;
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (zr::testing::allocation_detail::counting) {
    ++zr::testing::allocation_detail::allocations;
  }
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
