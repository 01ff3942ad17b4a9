#pragma once
// MousePerformanceSection ("Performance" on the mouse page): the five DPI stages, the report
// rate and the lift-off distance on one sub-page; the operating-system pointer values the
// profile keeps, with a way to the desktop's own mouse settings, on the other.
//
// Every change goes to the mouse model on its worker (MouseEditWriter, through the page's
// ModelEdits): the model stores it in the profile, saves the profile and, except for the
// pointer values, writes the settings block.
// Sliders send the value they are let go at. A failed save or write shows the message window
// and the page shows the model's state again.
//
// Control names: the DpiStageRow names per stage, "polling_rate_option_<n>" (n = 0-4),
// "mouse_lift_off_combo", "pointer_speed_slider", "pointer_precision_check",
// "scroll_speed_slider", "scrolls_page_check", "double_click_slider", "windowdeviceset_1"
// (hidden when the desktop has no known mouse settings), and the sub-page switch
// "mouse_performance_option_<n>" over "mouse_performance_switch".

#include <QButtonGroup>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "core/devices/dpi_conversion.h"
#include "core/devices/mouse_device.h"
#include "pages/device_section.h"
#include "pages/mouse_desktop_settings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;

namespace zr::pages {

class DpiStageRow;
class MouseEditWriter;

// What the page shows, read from the model on its worker.
struct MousePerformanceState {
  devices::DpiScale scale;
  std::vector<profiles::DpiStage> stages;
  int activeStage = 0;
  profiles::MouseSystemSettings system;
  std::vector<profiles::CorrectionEntry> corrections;
};

class MousePerformanceSection : public DeviceSection {
  Q_OBJECT
 public:
  explicit MousePerformanceSection(const PageContext& context, QWidget* parent = nullptr);

  // The tab title, known before the section is built.
  static QString title();
  QString sectionTitle() const override { return title(); }
  void deviceRefreshed() override;

  // The state last shown (tests and the page's own checks).
  const MousePerformanceState& shownState() const { return state_; }

 signals:
  // The state read after deviceRefreshed() is on the page.
  void stateShown();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QWidget* buildDpiPage();
  QWidget* buildPointerPage();
  void retranslate();
  void showState(const MousePerformanceState& state);
  void showStages();
  void editFinished(const devices::MouseEditResult& result);
  void chooseColour(int stage);
  void applyColour(int stage, const QColor& colour);
  void chooseActive(int stage);
  void chooseEnabled(int stage, bool enabled);
  void pointerChanged();
  void showPointerValues();

  MousePerformanceState state_;
  MouseEditWriter* writer_;
  std::array<std::function<void(const int&)>, devices::kMouseStageCount> sensitivity_;
  std::function<void(const profiles::MouseSystemSettings&)> pointer_;
  bool showingMessage_ = false;
  std::optional<DesktopCommand> desktop_;

  QButtonGroup* pageOptions_;
  std::array<QPushButton*, 2> pageButtons_{};
  QStackedWidget* pages_;
  std::array<DpiStageRow*, devices::kMouseStageCount> rows_{};
  QLabel* reportRateTitle_;
  QLabel* reportRateUnit_;
  QButtonGroup* reportRates_;
  QLabel* liftOffTitle_;
  QComboBox* liftOff_;
  QLabel* pointerSpeedTitle_;
  QSlider* pointerSpeed_;
  QLabel* pointerSpeedValue_;
  QCheckBox* precision_;
  QLabel* scrollTitle_;
  QSlider* scrollSpeed_;
  QLabel* scrollValue_;
  QCheckBox* scrollPage_;
  QLabel* doubleClickTitle_;
  QSlider* doubleClick_;
  QLabel* doubleClickValue_;
  QLabel* pointerNote_;
  QPushButton* desktopSettings_;
};

}  // namespace zr::pages
