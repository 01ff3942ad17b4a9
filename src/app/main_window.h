#pragma once
// MainWindow: the one top-level window — the device selector (one CDeviceOptionUI per
// product), the power panels ("device_power_switch"), the device pages ("device_switch") and
// the "No_device_Link" notice shown while no device is attached.
//
// It is a view of the device runtime: the events bridge tells it about new models (a page is
// built, once per product, and kept), entries to show or hide, power reports and refreshes;
// the selector rules live in SelectorState and the widgets mirror it.
//
// Closing hides the window to the tray (or minimises it when the desktop has no tray); only
// requestExit() ends the program. The window stays hidden until the first device scan is done.

#include <QMainWindow>
#include <QStackedWidget>
#include <QToolButton>
#include <functional>
#include <map>
#include <vector>

#include "app/selector_state.h"
#include "core/devices/usb_device.h"
#include "core/util/device_kind.h"
#include "pages/device_events_bridge.h"

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace zr::devices {
class DeviceManager;
class LightingDriver;
}  // namespace zr::devices

namespace zr::audio {
class HeadsetAudio;
}  // namespace zr::audio

namespace zr::pages {
class SyncLightingAction;
}  // namespace zr::pages

namespace zr::app {

class ChildWindows;
class CDeviceOptionUI;
class CMpDevicePowerUI;
class DevicePage;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // The size the window opens at, and the least one at which every page, section and effect
  // shows whole in every language (tests/gui_layout walks them all at this size).
  static constexpr QSize kBaseSize{1000, 640};
  static constexpr QSize kMinimumSize{880, 640};

  explicit MainWindow(pages::DeviceEventsBridge& events, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The model of the selected entry; null when none is selected.
  devices::CTarvixUSBDevice* currentDevice() const;
  std::vector<devices::CTarvixUSBDevice*> models() const;
  const SelectorState& selector() const { return state_; }
  CDeviceOptionUI* entryFor(const devices::CTarvixUSBDevice* model) const;
  DevicePage* pageFor(const devices::CTarvixUSBDevice* model) const;

  // The core the device pages' sections work with; set before the first device is built.
  // audioFor gives a headset model's audio operations (empty: the pages have none).
  void setPageServices(
      devices::LightingDriver* lighting, devices::DeviceManager* manager,
      std::function<audio::HeadsetAudio*(devices::CTarvixUSBDevice*)> audioFor = {}) {
    lighting_ = lighting;
    manager_ = manager;
    audioFor_ = std::move(audioFor);
  }

  // Whether closing hides to the tray (true) or minimises (false: the desktop has no tray).
  void setHidesToTray(bool hides) { hidesToTray_ = hides; }
  bool hidesToTray() const { return hidesToTray_; }
  // Whether the end of the first scan shows the window (false: started hidden in the tray).
  // Devices that arrive later show it either way.
  void setShowsAfterFirstScan(bool shows) { showsAfterFirstScan_ = shows; }

  // Shows the window and brings it to the front (second start, tray, first scan done).
  void showAndRaise();
  // Tray left click: hides a visible window, shows a hidden or minimised one.
  void toggleVisible();
  // Hides to the tray (models learn that nobody watches their pages).
  void hideToTray();
  // Closing and the no-device notice's OK: to the tray where there is one, else minimised, so
  // the window can always be reached again.
  void hideToTrayOrMinimise();
  // Ends the program: the next close is accepted and the application quits.
  void requestExit();
  bool exiting() const { return exiting_; }

  void selectPrevious();
  void selectNext();

  // The key layout the keyboard pictures show (the language's), also on pages built later.
  void setKeyboardLayout(int index);
  int keyboardLayout() const { return keyboardLayout_; }

  // The skin's style sheet, laid over the window's own (it paints the widget named "root").
  void setSkinStyleSheet(const QString& sheet);

  // Called before a child window closes with the selected entry hidden (wired by the app).
  void setCloseChildWindows(std::function<void()> close) { closeChildWindows_ = std::move(close); }
  // The open child windows (music window, settings ...), for the pages' windows.
  void setChildWindows(ChildWindows* windows) { childWindows_ = windows; }
  ChildWindows* childWindows() const { return childWindows_; }
  // "Apply to all" and the selector's synchronisation marks act through this.
  pages::SyncLightingAction& syncAction();
  // The program whose rule holds the profile of the kind's devices (empty: none); their pages
  // show it, also pages built later.
  void setRuleHolder(DeviceKind kind, const QString& program);

 Q_SIGNALS:
  void skinRequested();
  void settingsRequested();
  void lightControlToggled(bool on);
  // The selected device changed (null: none).
  void currentDeviceChanged(zr::devices::CTarvixUSBDevice* model);

 public Q_SLOTS:
  void setLightControlState(int state);
  // A program connected through the SDK server drives the lighting (inControl) or no longer
  // does; client is its name.
  void setSdkClient(const QString& client, bool inControl);
  bool sdkInControl() const { return sdkInControl_; }
  const QString& sdkClient() const { return sdkClient_; }

 public:
  // Showing builds the selected page first (pages are built on their first showing).
  void setVisible(bool visible) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Product {
    devices::CTarvixUSBDevice* model = nullptr;
    DeviceKind kind = DeviceKind::Keyboard;
    CDeviceOptionUI* entry = nullptr;
    DevicePage* page = nullptr;
    CMpDevicePowerUI* power = nullptr;
  };

  void buildProduct(devices::CTarvixUSBDevice* model);
  void onEntryVisibility(devices::CTarvixUSBDevice* model, bool shown);
  void onPowerStatus(devices::CTarvixUSBDevice* model, const QByteArray& status);
  void onRefresh(devices::CTarvixUSBDevice* model);
  void onFirstScanDone();
  // A device arrived: once the first scan is done, the window shows and comes to the front.
  void onDeviceArrived();
  void userSelect(int index);
  // Selects entry index once the selected page's unsaved changes are saved or discarded (the
  // user may stay instead).
  void selectAfterSettling(int index);
  // Settles the unsaved changes of every shown page from products_[from] on, then runs then
  // (not at all when the user stays).
  void settlePagesThen(std::size_t from, std::function<void()> then);
  // The user set or cleared the synchronisation mark of entry index: the device joins the
  // running synchronised effect or leaves it.
  void userSyncMark(int index, bool marked);
  // The marks show the models' synchronised flags; a lone synchronised device (nothing to be
  // in step with) goes back to its own effect.
  void followSyncFlags();
  // Hides entry i; closes the child windows first when it is the selected one.
  void hideEntry(int index);
  // Mirrors SelectorState into the widgets.
  void applyState();
  void setModelsWindowHidden(bool hidden);
  void retranslate();
  int indexOf(const devices::CTarvixUSBDevice* model) const;
  QWidget* buildTitleBar();
  QWidget* buildSelectorBar();
  QWidget* buildContent();

  pages::DeviceEventsBridge& events_;
  devices::LightingDriver* lighting_ = nullptr;
  devices::DeviceManager* manager_ = nullptr;
  std::function<audio::HeadsetAudio*(devices::CTarvixUSBDevice*)> audioFor_;
  SelectorState state_;
  std::vector<Product> products_;
  bool hidesToTray_ = false;
  bool exiting_ = false;
  bool exitAsked_ = false;  // Exit waits for the pages' unsaved changes to be settled
  bool firstScanDone_ = false;
  bool showsAfterFirstScan_ = true;
  devices::CTarvixUSBDevice* lastCurrent_ = nullptr;
  std::function<void()> closeChildWindows_;
  ChildWindows* childWindows_ = nullptr;
  pages::SyncLightingAction* syncAction_ = nullptr;

  QLabel* title_ = nullptr;
  QToolButton* lightControl_ = nullptr;
  QToolButton* skinButton_ = nullptr;
  QToolButton* settingsButton_ = nullptr;
  int keyboardLayout_ = 0;
  std::map<DeviceKind, QString> ruleHolders_;
  bool sdkInControl_ = false;
  QString sdkClient_;
  QWidget* root_ = nullptr;
  QToolButton* prev_ = nullptr;
  QToolButton* next_ = nullptr;
  QHBoxLayout* entriesLayout_ = nullptr;
  QStackedWidget* powers_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QFrame* noDevice_ = nullptr;
  QLabel* noDeviceTitle_ = nullptr;
  QLabel* noDeviceHint_ = nullptr;
  QPushButton* noDeviceOk_ = nullptr;
};

}  // namespace zr::app
