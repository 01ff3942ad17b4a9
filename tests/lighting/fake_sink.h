#pragma once
// A device's frame receiver for scheduler tests: keeps every frame with the clock time it came.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "core/lighting/clock.h"
#include "core/lighting/lighting_scheduler.h"

namespace zr::lighting::testing {

class FakeSink : public LightingSink {
 public:
  FakeSink(const Clock& clock, std::vector<int>* order = nullptr, int name = 0)
      : clock_(clock), order_(order), name_(name) {}

  void renderLighting(std::span<const LedColour> leds) override {
    std::lock_guard lock(mutex_);
    frames_.emplace_back(leds.begin(), leds.end());
    times_.push_back(clock_.now());
    if (order_ != nullptr) {
      order_->push_back(name_);
    }
    cv_.notify_all();
  }

  std::size_t count() const {
    std::lock_guard lock(mutex_);
    return frames_.size();
  }
  std::vector<LedColour> last() const {
    std::lock_guard lock(mutex_);
    return frames_.empty() ? std::vector<LedColour>{} : frames_.back();
  }
  std::vector<Clock::TimePoint> times() const {
    std::lock_guard lock(mutex_);
    return times_;
  }
  // Waits (real time, bounded) until a frame satisfies pred; true when one did.
  template <typename Pred>
  bool waitFor(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] { return !frames_.empty() && pred(frames_.back()); });
  }

 private:
  const Clock& clock_;
  std::vector<int>* order_;
  int name_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::vector<LedColour>> frames_;
  std::vector<Clock::TimePoint> times_;
};

}  // namespace zr::lighting::testing
