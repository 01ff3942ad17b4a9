#pragma once
// KeyboardSystemSection ("System" on the keyboard page): Windows-key lock, the W-key flag,
// six-key mode and the report rate, which the keyboard keeps; the key repeat rate and delay,
// which the profile keeps, with a field to try them in and a reset; and a way to the
// desktop's own keyboard settings.
//
// Every change is one call of the keyboard model's changeSystemSettings on its worker: the
// keyboard gets it first and the profile only when the keyboard took it. The page shows what
// the model holds afterwards; a refused change puts the controls back and says why once.
//
// Control names: "winlockflag_option", "wflag_option", "6flag_option", "repeat_rate_slider",
// "repeat_delay_check_<n>" (n = 0-3: 250-1000 ms), "repeat_delay_time_label1",
// "repeat_input_richedit", "reset_repeat_btn", "polling_rate_option_<n>" (n = 0-3: 1000, 500,
// 250, 125 Hz), "windowdeviceset_0" (hidden when the desktop has no known keyboard settings).

#include <QButtonGroup>
#include <optional>

#include "core/devices/keyboard_system.h"
#include "pages/device_section.h"
#include "pages/mouse_desktop_settings.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace zr::pages {

class RepeatTryField;

class KeyboardSystemSection : public DeviceSection {
  Q_OBJECT
 public:
  explicit KeyboardSystemSection(const PageContext& context, QWidget* parent = nullptr);

  // The tab title, known before the section is built.
  static QString title();
  QString sectionTitle() const override { return title(); }
  // The keyboard's own settings are not keys of the drawing: the section takes the drawing's room.
  bool usesDrawing() const override { return false; }
  void deviceRefreshed() override;

  const profiles::KeyboardSystemSettings& shownSettings() const { return shown_; }
  // Changes sent to the model whose answer has not come back yet.
  int pendingChanges() const { return pending_; }

 signals:
  // The model's settings are on the page (after a refresh or a change's answer).
  void settingsShown();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void send(const devices::keyboard::SystemChange& change);
  void changeFinished(const devices::keyboard::SystemResult& result);
  void showSettings(const profiles::KeyboardSystemSettings& settings);
  void showRepeatDelay(int step);
  void retranslate();

  profiles::KeyboardSystemSettings shown_;
  std::optional<DesktopCommand> desktop_;
  bool showingMessage_ = false;
  int pending_ = 0;

  QCheckBox* winLock_;
  QCheckBox* wFlag_;
  QCheckBox* sixKey_;
  QLabel* reportRateTitle_;
  QButtonGroup* reportRates_;
  QLabel* reportRateUnit_;
  QLabel* repeatRateTitle_;
  QSlider* repeatRate_;
  QLabel* repeatRateValue_;
  QLabel* repeatDelayLabel_;
  QButtonGroup* repeatDelays_;
  RepeatTryField* tryField_;
  QPushButton* resetRepeat_;
  QPushButton* desktopSettings_;
};

}  // namespace zr::pages
