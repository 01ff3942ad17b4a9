#pragma once
// DevicePage: the page of one device product in "device_switch", built once and kept for the
// whole run. A header with the device's name and a place for the profile control, the drawing
// of the device (above the sections for the wide keyboard, beside them otherwise), and the
// sections as tabs: "device_function_tabs" over "device_function_switch". The last section,
// always there, shows the connection, USB IDs, firmware release and device information.
//
// The page never reads the model itself on the GUI thread: refresh() asks the model's worker
// for a summary and shows it when it arrives, and tells every section to read its state anew.

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/device_summary.h"
#include "core/devices/usb_device.h"
#include "core/util/device_kind.h"
#include "pages/device_section.h"
#include "pages/model_edits.h"

namespace zr::app {

class DevicePage : public QWidget {
  Q_OBJECT
 public:
  DevicePage(devices::CTarvixUSBDevice* model, DeviceKind kind, QWidget* parent = nullptr);

  devices::CTarvixUSBDevice* model() const { return model_; }
  DeviceKind kind() const { return kind_; }
  // The drawing of the device (KeyboardPicture or DevicePicture).
  QWidget* picture() const { return picture_; }
  // The one road of the page's edits and reads to the model (shared by its sections).
  pages::ModelEdits* edits() const { return edits_; }
  // Adds a section before the device information; the page owns it. Returns its tab index.
  int addSection(pages::DeviceSection* section);
  // Puts a control at the right of the header (the profile control).
  void setHeaderControl(QWidget* control);
  // "by rule: <program>" beside the profile while a rule holds the device's profile ("device_
  // profile_rule_text"); an empty program hides it.
  void setRuleHolder(const QString& program);
  const QString& ruleHolder() const { return ruleHolder_; }
  // The sections' object names in tab order, and selecting one by name (false if none).
  QStringList sectionNames() const;
  bool selectSection(const QString& objectName);
  QWidget* currentSection() const { return sections_->currentWidget(); }

  // Reads the summary again (on the worker) and has every section read its state anew.
  void refresh();
  // The device went away (its entry is hidden).
  void deviceLeft();
  // Has every section settle its unsaved changes (DeviceSection::settleUnsaved), in tab order;
  // then(true) once all did, then(false) as soon as one keeps them.
  void settleUnsaved(std::function<void(bool proceed)> then);
  void showSummary(const DeviceSummary& summary);
  const DeviceSummary& summary() const { return summary_; }

 signals:
  void summaryShown();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();
  // Shows section index: the shown one alone sizes the page, and the keyboard's drawing is shown
  // only for a section that uses it.
  void showSection(int index);
  QWidget* buildInfoCard();
  void settleFrom(int section, std::function<void(bool proceed)> then);

  devices::CTarvixUSBDevice* model_;
  DeviceKind kind_;
  pages::ModelEdits* edits_;
  DeviceSummary summary_;
  bool hasSummary_ = false;
  QLabel* title_;
  QLabel* subtitle_;
  QLabel* ruleText_ = nullptr;
  QString ruleHolder_;
  QHBoxLayout* headerControls_;
  QWidget* picture_;
  QTabBar* sectionTabs_;
  QStackedWidget* sections_;
  QWidget* infoCard_;
  // Tab titles, asked again on a language change (same order as the tabs).
  std::vector<std::function<QString()>> sectionTitles_;
  QLabel* linkName_;
  QLabel* linkValue_;
  QLabel* idName_;
  QLabel* idValue_;
  QLabel* firmwareName_;
  QLabel* firmwareValue_;
  QLabel* infoName_;
  QLabel* infoValue_;
};

}  // namespace zr::app
