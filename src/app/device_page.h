#pragma once
// DevicePage: the page of one device product in "device_switch", made once and kept for the
// whole run. A header with the device's name and a place for the profile control, the drawing
// of the device (above the sections for the wide keyboard, beside them otherwise), and the
// sections as tabs: "device_function_tabs" over "device_function_switch". The last section,
// always there, shows the connection, USB IDs, firmware release and device information.
//
// What the page shows is built when it is first needed, so a window with several products
// (or none attached) starts with only the shown page's widgets: ensureBuilt() makes the drawing,
// the header control and the shown section (the window calls it before the page first shows);
// every other section is made when its tab is first shown, or asked for by ensureSection().
// A section made late reads the model's state at once when the device is there, and follows it
// from then on, as one made at the start would.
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
#include "pages/page_context.h"

namespace zr::app {

class DevicePage : public QWidget {
  Q_OBJECT
 public:
  // A section of the page: its object name and tab title stand from the start; build makes it
  // (with the page's context, the drawing in it) the first time it is shown or asked for.
  struct SectionSpec {
    QString objectName;
    std::function<QString()> title;
    std::function<pages::DeviceSection*(const pages::PageContext&, DevicePage&)> build;
  };
  using HeaderBuilder = std::function<QWidget*(const pages::PageContext&, DevicePage&)>;

  DevicePage(devices::CTarvixUSBDevice* model, DeviceKind kind, QWidget* parent = nullptr);

  devices::CTarvixUSBDevice* model() const { return model_; }
  DeviceKind kind() const { return kind_; }
  // The drawing of the device (KeyboardPicture or DevicePicture); null until the page is built.
  QWidget* picture() const { return picture_; }
  // The one road of the page's edits and reads to the model (shared by its sections).
  pages::ModelEdits* edits() const { return edits_; }
  // What the sections and the header control are made with (the page adds its drawing).
  void setSectionContext(const pages::PageContext& context) { context_ = context; }
  // Adds a section before the device information; the page owns it once made. Returns its tab
  // index.
  int addSection(SectionSpec spec);
  // Makes the control at the right of the header (the profile control) when the page is built.
  void setHeaderBuilder(HeaderBuilder build) { headerBuilder_ = std::move(build); }
  QWidget* headerControl() const { return headerControl_; }
  // The key layout the keyboard's drawing shows, also when the drawing is made later.
  void setKeyboardLayout(int index);

  // Makes the drawing, the header control and the shown section, once; before the page shows.
  void ensureBuilt();
  bool isBuilt() const { return built_; }
  // The section of that object name, made now (not shown) if it was not yet; null if the page
  // has none of that name. Builds the page first.
  pages::DeviceSection* ensureSection(const QString& objectName);
  // The first section of type T already made; null when none is.
  template <typename T>
  T* builtSection() const {
    for (int i = 0; i < sections_->count(); ++i) {
      if (auto* section = qobject_cast<T*>(sections_->widget(i))) {
        return section;
      }
    }
    return nullptr;
  }
  // "by rule: <program>" beside the profile while a rule holds the device's profile ("device_
  // profile_rule_text"); an empty program hides it.
  void setRuleHolder(const QString& program);
  const QString& ruleHolder() const { return ruleHolder_; }
  // The sections' object names in tab order, and selecting one by name (false if none); the
  // selected one is made (with the page) if it was not yet.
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
  // Shows section index (made first if it was not yet): the shown one alone sizes the page, and
  // the keyboard's drawing is shown only for a section that uses it. Before the page is built
  // only the tab's choice is kept.
  void showSection(int index);
  // Makes section index in place of its stand-in, if it was not made yet.
  pages::DeviceSection* ensureSection(int index);
  void buildPicture();
  void setHeaderControl(QWidget* control);
  QWidget* buildInfoCard();
  void settleFrom(int section, std::function<void(bool proceed)> then);

  devices::CTarvixUSBDevice* model_;
  DeviceKind kind_;
  pages::ModelEdits* edits_;
  pages::PageContext context_;
  HeaderBuilder headerBuilder_;
  QWidget* headerControl_ = nullptr;
  // One per section tab, in tab order (the device information is not among them).
  std::vector<SectionSpec> specs_;
  bool built_ = false;
  // The device was read (refresh) and has not left since: a section made now reads it at once.
  bool deviceRead_ = false;
  int keyboardLayout_ = 0;
  DeviceSummary summary_;
  bool hasSummary_ = false;
  QLabel* title_;
  QLabel* subtitle_;
  QLabel* ruleText_ = nullptr;
  QString ruleHolder_;
  QHBoxLayout* headerControls_;
  QBoxLayout* pictureLayout_ = nullptr;  // where the drawing goes once made
  QWidget* picture_ = nullptr;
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
