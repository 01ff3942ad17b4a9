#pragma once
// Waiting for what another thread (a model's worker or listener) does.

#include <chrono>
#include <functional>
#include <thread>

namespace zr::testing {

// Polls pred every millisecond for up to `limit` (two seconds unless said); its last answer.
inline bool eventually(const std::function<bool()>& pred,
                       std::chrono::milliseconds limit = std::chrono::seconds(2)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (pred()) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return pred();
}

}  // namespace zr::testing
