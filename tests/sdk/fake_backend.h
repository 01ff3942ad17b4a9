/*
 * A test double for SdkBackend that serves a fixed keyboard and mouse, built in the constructor,
 * and turns each write request into a Call appended to a log the test reads through calls(). One
 * mutex guards the controller list, the generation counter and the log, so server threads and the
 * test thread may use it at the same time. dropLast removes the last controller and raises the
 * generation that listGeneration reports.
 */
#pragma once
// A backend that records what the SDK server asked of it, with a controller list the test sets.

#include <mutex>
#include <string>
#include <vector>

#include "core/sdk/sdk_backend.h"

namespace zr::sdk::testing {

// Fields a request does not carry stay 0, empty or -1; only "mode" and "save" set mode.
struct Call {
  std::string what;  // "mode", "save", "custom", "colours", "gone"
  ClientId client = 0;
  std::size_t index = 0;
  std::size_t first = 0;
  std::vector<Rgb> colours;
  std::int32_t mode = -1;
};

class FakeBackend : public SdkBackend {
 public:
  // A keyboard of zones {3, 2} LEDs and a mouse of one 4-LED zone.
  FakeBackend() {
    Controller k;
    k.type = ControllerType::Keyboard;
    k.name = "Fake keyboard";
    Mode direct;
    direct.name = "Direct";
    direct.flags = mode_flag::kHasPerLedColour;
    direct.colourMode = ColourMode::PerLed;
    k.modes = {direct};
    Zone a;
    a.name = "A";
    a.ledCount = 3;
    Zone b;
    b.name = "B";
    b.ledCount = 2;
    k.zones = {a, b};
    k.ledNames = {"1", "2", "3", "4", "5"};
    k.colours.resize(5);
    // The mouse starts as a copy of the keyboard, then keeps only zone A widened to 4 LEDs; its
    // LED names (cut to "1".."4") and colours are resized to match.
    Controller m = k;
    m.type = ControllerType::Mouse;
    m.name = "Fake mouse";
    m.zones = {a};
    m.zones[0].ledCount = 4;
    m.ledNames.resize(4);
    m.colours.resize(4);
    list_ = {k, m};
  }

  std::vector<Controller> controllers() override {
    std::lock_guard lock(mutex_);
    return list_;
  }
  std::optional<Controller> controllerData(std::size_t index) override {
    std::lock_guard lock(mutex_);
    if (index >= list_.size()) {
      return std::nullopt;
    }
    return list_[index];
  }
  std::uint64_t listGeneration() override {
    std::lock_guard lock(mutex_);
    return generation_;
  }
  void updateMode(ClientId client, std::size_t index, std::int32_t modeIndex, const Mode&,
                  bool save) override {
    // Only the mode index is kept, not the Mode record.
    record({save ? "save" : "mode", client, index, 0, {}, modeIndex});
  }
  void setCustomMode(ClientId client, std::size_t index) override {
    record({"custom", client, index, 0, {}, -1});
  }
  void setColours(ClientId client, std::size_t index, std::span<const Rgb> colours) override {
    record({"colours", client, index, 0, {colours.begin(), colours.end()}, -1});
  }
  void setColoursAt(ClientId client, std::size_t index, std::size_t first,
                    std::span<const Rgb> colours) override {
    // Recorded like setColours except for first, so a setColoursAt at 0 looks the same as a
    // setColours.
    record({"colours", client, index, first, {colours.begin(), colours.end()}, -1});
  }
  void clientGone(ClientId client) override { record({"gone", client, 0, 0, {}, -1}); }

  // Drops the last controller (a device left).
  void dropLast() {
    std::lock_guard lock(mutex_);
    list_.pop_back();
    // The generation starts at 1 and rises by one on each drop.
    ++generation_;
  }
  std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  void record(Call c) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(c));
  }
  // mutable so the const calls() can lock it.
  mutable std::mutex mutex_;
  std::vector<Controller> list_;
  std::uint64_t generation_ = 1;
  std::vector<Call> calls_;
};

}  // namespace zr::sdk::testing
