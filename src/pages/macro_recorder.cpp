/*
 * Turns the key and button signals from KeyCapture into macro events and places them in the
 * MacroEventList given at construction. start() resets the state of the run and starts the
 * capture. Each captured press or release goes through place(), which checks the mode, the row
 * limit and the open presses, inserts the row, and sets the delay of the row before it from
 * nextDelay(). The capture's ended signal ends the run and emits finished() once. Measured delays
 * come from now(), which setClockForTesting() can redirect.
 */
#include "pages/macro_recorder.h"

#include <QTimer>
#include <algorithm>

#include "core/keys/key_code.h"
#include "core/keys/key_tables.h"
#include "core/macro/macro_store.h"
#include "pages/macro_event_list.h"

namespace zr::pages {
namespace {

// One process-wide clock slot shared by every recorder; an empty function means the real timer is
// used.
MacroRecorder::Clock& clockOverride() {
  static MacroRecorder::Clock clock;
  return clock;
}

// The real timer starts on its first call, so readings count from then; only differences between
// readings are used.
qint64 now() {
  if (clockOverride()) {
    return clockOverride()();
  }
  static QElapsedTimer timer = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  return timer.elapsed();
}

// Maps a captured button to the device's button bit; a value outside the five listed cases gives
// 0.
std::int64_t buttonBit(CapturedButton button) {
  switch (button) {
    case CapturedButton::Left:
      return keys::mouse_button::kLeft;
    case CapturedButton::Right:
      return keys::mouse_button::kRight;
    case CapturedButton::Middle:
      return keys::mouse_button::kMiddle;
    case CapturedButton::Back:
      return keys::mouse_button::kBack;
    case CapturedButton::Forward:
      return keys::mouse_button::kForward;
  }
  return 0;
}

}  // namespace

MacroRecorder::MacroRecorder(MacroEventList* list, QObject* parent) : QObject(parent), list_(list) {
  connect(&capture_, &KeyCapture::keyCaptured, this, &MacroRecorder::onKey);
  connect(&capture_, &KeyCapture::buttonCaptured, this, &MacroRecorder::onButton);
  connect(&capture_, &KeyCapture::ended, this, &MacroRecorder::onCaptureEnded);
}

void MacroRecorder::setClockForTesting(Clock clock) {
  clockOverride() = std::move(clock);
}

bool MacroRecorder::start(CaptureMode mode, DelayMode delay, std::uint16_t fixedDelay,
                          QWidget* window, QWidget* stopButton) {
  // SingleKey and Off are capture modes but not recording modes, and a second start during a run
  // is refused.
  if (recording_ || mode == CaptureMode::Off || mode == CaptureMode::SingleKey) {
    return false;
  }
  // Every mode except Append places events relative to the selected row, so it needs one.
  if (mode != CaptureMode::Append && list_->selectedRow() < 0) {
    return false;
  }
  mode_ = mode;
  delayMode_ = delay;
  fixedDelay_ = fixedDelay;
  ranOnce_ = false;
  replaced_ = false;
  warnedLimit_ = false;
  pressed_.clear();
  // The first measured delay counts from here; place() throws that first value away while ranOnce_
  // is false, so it only moves lastTick_ forward.
  lastTick_ = now();
  recording_ = true;
  // Without this, a click on the stop button would be recorded as a mouse event.
  capture_.setExcludedWidget(stopButton);
  capture_.start(mode, window);
  return true;
}

void MacroRecorder::stop() {
  capture_.stop();
}

void MacroRecorder::onCaptureEnded() {
  // Ignores an ended signal outside a run, so finished() is emitted once per run.
  if (!recording_) {
    return;
  }
  recording_ = false;
  mode_ = CaptureMode::Off;
  emit finished();
}

void MacroRecorder::onKey(CapturedKey key) {
  // Scan codes that have no row in the key table are not recorded.
  const auto row = keys::findCaptureRow(key.scanCode, key.extended);
  if (!row) {
    return;
  }
  const keys::KeyFunctionCode code = keys::keyNameTable()[*row].code;
  macro::MacroEvent event;
  // A nonzero p2 makes an ordinary key, otherwise a nonzero p1 makes a modifier; a row with both
  // zero is dropped.
  if (code.p2 != 0) {
    event.type = static_cast<int>(macro::MacroEventType::Key);
    event.button = code.p2;
  } else if (code.p1 != 0) {
    event.type = static_cast<int>(macro::MacroEventType::ModifierKey);
    event.button = code.p1;
  } else {
    return;
  }
  event.action = std::string(key.down ? macro::kActionDown : macro::kActionUp);
  place(event);
}

void MacroRecorder::onButton(CapturedButton button, bool down) {
  macro::MacroEvent event;
  event.type = static_cast<int>(macro::MacroEventType::MouseButton);
  event.button = buttonBit(button);
  event.action = std::string(down ? macro::kActionDown : macro::kActionUp);
  place(event);
}

std::uint16_t MacroRecorder::nextDelay() {
  switch (delayMode_) {
    case DelayMode::Measured: {
      const qint64 tick = now();
      // The clamp turns a backwards reading into 0 and a long pause into 65535: 70000 ms between
      // two events records 65535.
      const qint64 elapsed = std::clamp<qint64>(tick - lastTick_, 0, kMaxMacroDelay);
      lastTick_ = tick;
      return static_cast<std::uint16_t>(elapsed);
    }
    case DelayMode::Fixed:
      return fixedDelay_;
    case DelayMode::None:
      return 0;
  }
  return 0;
}

void MacroRecorder::place(const macro::MacroEvent& recorded) {
  // After the replacement, events that arrive before the deferred stop are ignored.
  if (!recording_ || replaced_) {
    return;
  }
  macro::MacroEvent event = recorded;
  const std::pair<std::int64_t, std::int64_t> what{event.type, event.button};
  const auto pressed = std::find(pressed_.begin(), pressed_.end(), what);
  const bool down = event.isDown();

  if (mode_ == CaptureMode::Replace) {
    const int selected = list_->selectedRow();
    // Releases are ignored in Replace mode; only the next press names the new key.
    if (!down || selected < 0) {
      return;
    }
    // The row keeps whether it presses or releases and how long it waits.
    const macro::MacroEvent old = list_->eventAt(selected);
    event.action = old.action;
    event.delay = old.delay;
    list_->replaceEvent(selected, event);
    replaced_ = true;
    // Ended after this event is handled: the capture is still delivering it.
    QTimer::singleShot(0, this, [this] { stop(); });
    return;
  }

  if (down) {
    if (list_->count() >= static_cast<int>(macro::kMaxRecordedEvents)) {
      if (!warnedLimit_) {
        warnedLimit_ = true;
        emit limitReached();
      }
      return;
    }
    // Remembered so that its release passes the check below, even after the row limit is reached.
    pressed_.push_back(what);
  } else {
    if (pressed == pressed_.end()) {
      return;  // its press was not recorded
    }
    pressed_.erase(pressed);
  }

  const std::uint16_t delay = nextDelay();
  int position = 0;
  int before = -1;
  // select is chosen so the next event lands after this one. With row 3 selected in InsertBefore,
  // the event goes to 3, the old row moves to 4 and row 4 is selected, so the next event is
  // inserted at 4.
  int select = 0;
  const int selected = list_->selectedRow();
  switch (mode_) {
    case CaptureMode::Append:
      position = list_->count();
      before = position - 1;
      select = position;
      break;
    case CaptureMode::InsertBefore:
      if (selected < 0) {
        return;
      }
      position = selected;
      before = selected - 1;
      select = selected + 1;
      break;
    case CaptureMode::InsertAfter:
      if (selected < 0) {
        return;
      }
      position = selected + 1;
      before = selected;
      select = position;
      break;
    default:
      return;
  }
  // Counted before the insert, so it is true only when the list was empty.
  const bool onlyRow = list_->count() == 0;
  const std::uint16_t ownDelay =
      onlyRow ? 0 : (delayMode_ == DelayMode::Fixed ? fixedDelay_ : std::uint16_t{0});
  event.delay = std::to_string(ownDelay);
  list_->insertEvent(position, event);
  // The first event of a run has no earlier event in this run, so the row that was already there
  // keeps its own delay.
  if (ranOnce_ && before >= 0) {
    list_->setDelayAt(before, delay);
  }
  ranOnce_ = true;
  list_->selectRow(select);
}

}  // namespace zr::pages
