#pragma once
// MacroRecorder: turns the keys and buttons KeyCapture catches into events of the macro being
// edited (MacroEventList).
//
// Where an event goes: Append adds it at the end; InsertBefore puts it before the selected row
// (which stays selected, so the next one follows it); InsertAfter after the selected row (the
// new row becomes the selected one). Replace gives the selected row the key or button of the
// next press, keeps the row's press or release and its delay, and ends the recording.
//
// Delays: a new row's delay is 0 when it is the only row, the fixed delay in fixed mode and 0
// otherwise; from the second event of a recording on, the row before the new one gets the wait
// between the two (measured on a monotonic clock and capped at 65535 ms, or the fixed delay,
// or 0 with delays ignored). So the last recorded event keeps its own delay.
//
// Recording stops adding presses to a list of 4000 rows (limitReached() is emitted once), but
// the release of every recorded press is still added, so no macro ends with a key or button
// held.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/macro/macro_event.h"
#include "pages/key_capture.h"

namespace zr::pages {

class MacroEventList;

enum class DelayMode { Measured = 1, Fixed = 2, None = 3 };

class MacroRecorder : public QObject {
  Q_OBJECT
 public:
  // Milliseconds on a monotonic clock.
  using Clock = std::function<qint64()>;

  MacroRecorder(MacroEventList* list, QObject* parent = nullptr);

  // Starts recording into the list; false (nothing started) when the mode needs a selected row
  // and none is selected, or the mode is not a recording mode. stopButton's clicks are not
  // recorded.
  bool start(CaptureMode mode, DelayMode delay, std::uint16_t fixedDelay, QWidget* window,
             QWidget* stopButton);
  // Ends the recording: held keys get their releases, then finished() is emitted.
  void stop();
  bool recording() const { return recording_; }
  CaptureMode mode() const { return mode_; }

  // Test seam: the clock the measured delays come from (an empty function restores the real
  // one).
  static void setClockForTesting(Clock clock);

 signals:
  // The recording ended (stop, focus lost or a replacement made); the list holds the result.
  void finished();
  // A press was dropped because the recording already added the most rows it may.
  void limitReached();

 private:
  void onKey(CapturedKey key);
  void onButton(CapturedButton button, bool down);
  void place(const macro::MacroEvent& event);
  std::uint16_t nextDelay();
  void onCaptureEnded();

  MacroEventList* list_;
  KeyCapture capture_;
  CaptureMode mode_ = CaptureMode::Off;
  DelayMode delayMode_ = DelayMode::Measured;
  std::uint16_t fixedDelay_ = 50;
  bool recording_ = false;
  bool ranOnce_ = false;   // an event was already placed in this recording
  bool replaced_ = false;  // Replace mode: the replacement is made
  bool warnedLimit_ = false;
  qint64 lastTick_ = 0;
  // Presses recorded in this run whose release is still to come: (type, button).
  std::vector<std::pair<std::int64_t, std::int64_t>> pressed_;
};

}  // namespace zr::pages
