#pragma once
// Waiting for what another thread (a model's worker or listener) does.

#include <chrono>
#include <functional>
#include <thread>

namespace zr::testing {

// Polls pred every millisecond for up to two seconds; its last answer.
inline bool eventually(const std::function<bool()>& pred) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 2s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (pred()) {
      return true;
    }
    std::this_thread::sleep_for(1ms);
  }
  return pred();
}

}  // namespace zr::testing
