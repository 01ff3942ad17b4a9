#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_look.h"
#include "app/device_option_ui.h"
#include "app/device_page.h"
#include "app/device_power_ui.h"
#include "app/device_sections.h"
#include "core/devices/lighting_driver.h"
#include "pages/sync_lighting_action.h"

namespace zr::app {
namespace {

QToolButton* iconButton(QWidget* parent, const char* name, const QString& icon, int size) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setIcon(look::icon(icon, look::kDimText, size));
  b->setIconSize(QSize(size, size));
  b->setFixedSize(size + 12, size + 12);
  b->setCursor(Qt::PointingHandCursor);
  b->setFocusPolicy(Qt::StrongFocus);
  return b;
}

}  // namespace

MainWindow::MainWindow(pages::DeviceEventsBridge& events, QWidget* parent)
    : QMainWindow(parent), events_(events) {
  setWindowTitle(QStringLiteral("ZR Keyboard"));
  setWindowIcon(look::programIcon());
  setMinimumSize(kMinimumSize);
  resize(kBaseSize);

  auto* root = new QWidget(this);
  root_ = root;
  root->setObjectName(QStringLiteral("root"));
  root->setAttribute(Qt::WA_StyledBackground);
  root->setStyleSheet(look::windowStyleSheet());
  auto* layout = new QVBoxLayout(root);
  layout->setContentsMargins(16, 8, 16, 16);
  layout->setSpacing(8);
  layout->addWidget(buildTitleBar());
  layout->addWidget(buildSelectorBar());
  layout->addWidget(buildContent(), 1);
  setCentralWidget(root);

  connect(&events_, &pages::DeviceEventsBridge::modelCreated, this, &MainWindow::buildProduct);
  connect(&events_, &pages::DeviceEventsBridge::entryVisibility, this,
          &MainWindow::onEntryVisibility);
  connect(&events_, &pages::DeviceEventsBridge::powerStatus, this, &MainWindow::onPowerStatus);
  connect(&events_, &pages::DeviceEventsBridge::modelRefreshed, this,
          [this](devices::CTarvixUSBDevice* m, int) { onRefresh(m); });
  connect(&events_, &pages::DeviceEventsBridge::connectionChanged, this,
          [this](devices::CTarvixUSBDevice* m, bool) { onRefresh(m); });
  connect(&events_, &pages::DeviceEventsBridge::firstScanDone, this, &MainWindow::onFirstScanDone);
  connect(&events_, &pages::DeviceEventsBridge::deviceArrived, this, &MainWindow::onDeviceArrived);
  retranslate();
  applyState();
}

MainWindow::~MainWindow() = default;

QWidget* MainWindow::buildTitleBar() {
  auto* bar = new QFrame(this);
  bar->setObjectName(QStringLiteral("title_bar"));
  bar->setFixedHeight(48);
  auto* logo = new QLabel(bar);
  logo->setPixmap(windowIcon().pixmap(QSize(28, 28), devicePixelRatioF()));
  title_ = new QLabel(QStringLiteral("ZR Keyboard"), bar);
  title_->setObjectName(QStringLiteral("title_label"));

  powers_ = new QStackedWidget(bar);
  powers_->setObjectName(QStringLiteral("device_power_switch"));
  powers_->addWidget(new QWidget(powers_));  // index 0: no panel
  powers_->setFixedHeight(32);

  lightControl_ = new QToolButton(bar);
  lightControl_->setObjectName(QStringLiteral("control_light_status"));
  lightControl_->setCheckable(true);
  lightControl_->setChecked(true);
  lightControl_->setCursor(Qt::PointingHandCursor);
  lightControl_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  connect(lightControl_, &QToolButton::toggled, this, [this](bool on) {
    retranslate();
    emit lightControlToggled(on);
  });

  skinButton_ = iconButton(bar, "skinbtn", QStringLiteral("skin"), 18);
  connect(skinButton_, &QToolButton::clicked, this, &MainWindow::skinRequested);
  settingsButton_ = iconButton(bar, "setbtn", QStringLiteral("settings"), 18);
  connect(settingsButton_, &QToolButton::clicked, this, &MainWindow::settingsRequested);

  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(logo);
  row->addWidget(title_);
  row->addStretch(1);
  row->addWidget(powers_);
  row->addSpacing(8);
  row->addWidget(lightControl_);
  row->addWidget(skinButton_);
  row->addWidget(settingsButton_);
  return bar;
}

QWidget* MainWindow::buildSelectorBar() {
  auto* bar = new QFrame(this);
  bar->setObjectName(QStringLiteral("selector_bar"));
  bar->setFixedHeight(64);
  prev_ = iconButton(bar, "device_select_prev", QStringLiteral("chevron-left"), 18);
  next_ = iconButton(bar, "device_select_next", QStringLiteral("chevron-right"), 18);
  connect(prev_, &QToolButton::clicked, this, &MainWindow::selectPrevious);
  connect(next_, &QToolButton::clicked, this, &MainWindow::selectNext);

  auto* entries = new QWidget(bar);
  entries->setObjectName(QStringLiteral("device_select_layout"));
  entriesLayout_ = new QHBoxLayout(entries);
  entriesLayout_->setContentsMargins(0, 0, 0, 0);
  entriesLayout_->setSpacing(8);

  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(8, 8, 8, 8);
  row->setSpacing(8);
  row->addWidget(prev_);
  row->addStretch(1);
  row->addWidget(entries);
  row->addStretch(1);
  row->addWidget(next_);
  return bar;
}

QWidget* MainWindow::buildContent() {
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("content_panel"));
  pages_ = new QStackedWidget(panel);
  pages_->setObjectName(QStringLiteral("device_switch"));
  pages_->addWidget(new QWidget(pages_));  // index 0: nothing selected

  noDevice_ = new QFrame(panel);
  noDevice_->setObjectName(QStringLiteral("No_device_Link"));
  auto* picture = new QLabel(noDevice_);
  picture->setAlignment(Qt::AlignCenter);
  picture->setPixmap(
      look::iconPixmap(QStringLiteral("plug"), look::kDisabled, 64, devicePixelRatioF()));
  noDeviceTitle_ = new QLabel(noDevice_);
  noDeviceTitle_->setObjectName(QStringLiteral("no_device_title"));
  noDeviceTitle_->setAlignment(Qt::AlignCenter);
  noDeviceHint_ = new QLabel(noDevice_);
  noDeviceHint_->setObjectName(QStringLiteral("no_device_hint"));
  noDeviceHint_->setAlignment(Qt::AlignCenter);
  noDeviceHint_->setWordWrap(true);
  noDeviceOk_ = new QPushButton(noDevice_);
  noDeviceOk_->setObjectName(QStringLiteral("nodevice_ok_btn"));
  noDeviceOk_->setCursor(Qt::PointingHandCursor);
  connect(noDeviceOk_, &QPushButton::clicked, this, &MainWindow::hideToTrayOrMinimise);
  auto* notice = new QVBoxLayout(noDevice_);
  notice->setContentsMargins(48, 48, 48, 48);
  notice->setSpacing(16);
  notice->addStretch(1);
  notice->addWidget(picture);
  notice->addWidget(noDeviceTitle_);
  notice->addWidget(noDeviceHint_);
  notice->addSpacing(8);
  notice->addWidget(noDeviceOk_, 0, Qt::AlignHCenter);
  notice->addStretch(1);

  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pages_);
  layout->addWidget(noDevice_);
  return panel;
}

void MainWindow::buildProduct(devices::CTarvixUSBDevice* model) {
  if (indexOf(model) >= 0) {
    return;
  }
  const auto kind = kindFromDeviceType(model->deviceType());
  if (!kind) {
    return;
  }
  Product p;
  p.model = model;
  p.kind = *kind;
  // Setting the product up gives the model its name lists and the effect codes of its light
  // modes (from the program data), so a lighting write made before any profile load (apply to
  // all reaching a device that only read its settings back) sends the right codes. The page's
  // widgets wait for its first showing.
  model->run([](devices::CTarvixUSBDevice& m) { m.reloadNameLists(); });
  p.page = new DevicePage(model, *kind, pages_);
  pages::PageContext context;
  context.model = model;
  context.kind = *kind;
  context.edits = p.page->edits();
  context.events = &events_;
  context.lighting = lighting_;
  context.manager = manager_;
  context.headsetAudio = audioFor_ ? audioFor_(model) : nullptr;
  addDeviceSections(*p.page, context);
  p.page->setKeyboardLayout(keyboardLayout_);
  if (const auto held = ruleHolders_.find(*kind); held != ruleHolders_.end()) {
    p.page->setRuleHolder(held->second);
  }
  const int pageIndex = pages_->addWidget(p.page);
  p.entry = new CDeviceOptionUI(model, *kind, 0, this);
  p.entry->setPageIndex(pageIndex);
  p.entry->setVisible(false);
  if (model->showsPower()) {
    p.power = new CMpDevicePowerUI(model->deviceType(), powers_);
    p.entry->setPowerIndex(powers_->addWidget(p.power));
  }
  entriesLayout_->addWidget(p.entry);
  const int index = state_.add();
  connect(p.entry, &CDeviceOptionUI::selectRequested, this, [this, index] { userSelect(index); });
  connect(p.entry, &CDeviceOptionUI::syncMarkToggled, this,
          [this, index](bool marked) { userSyncMark(index, marked); });
  products_.push_back(p);
  // Keep the keyboard order of the selector: prev, each entry's device and its synchronisation
  // mark, next; the pages follow (they were made before their entries).
  QWidget* previous = prev_;
  for (const Product& product : products_) {
    for (QWidget* button : {static_cast<QWidget*>(product.entry->selectButton()),
                            static_cast<QWidget*>(product.entry->syncButton())}) {
      QWidget::setTabOrder(previous, button);
      previous = button;
    }
  }
  QWidget::setTabOrder(previous, next_);
  applyState();
}

void MainWindow::onEntryVisibility(devices::CTarvixUSBDevice* model, bool shown) {
  const int index = indexOf(model);
  if (index < 0) {
    return;
  }
  if (shown) {
    state_.arrive(index);
    products_[index].page->refresh();
  } else {
    hideEntry(index);
    products_[index].page->deviceLeft();
  }
  applyState();
}

void MainWindow::hideEntry(int index) {
  if (!state_.shown(index)) {
    return;
  }
  if (state_.selected() == index && closeChildWindows_) {
    closeChildWindows_();
  }
  // The device's own windows leave with it, selected or not.
  if (childWindows_ != nullptr) {
    childWindows_->closeWindowsOf(products_[index].page);
  }
  state_.hide(index);
}

void MainWindow::onPowerStatus(devices::CTarvixUSBDevice* model, const QByteArray& status) {
  const int index = indexOf(model);
  if (index >= 0 && products_[index].power != nullptr) {
    products_[index].power->setStatus(status);
  }
}

void MainWindow::onRefresh(devices::CTarvixUSBDevice* model) {
  const int index = indexOf(model);
  if (index >= 0) {
    products_[index].page->refresh();
  }
  followSyncFlags();
}

pages::SyncLightingAction& MainWindow::syncAction() {
  if (syncAction_ == nullptr) {
    syncAction_ = new pages::SyncLightingAction(
        lighting_, [this] { return models(); }, this);
    syncAction_->setMessageParent(this);
    connect(syncAction_, &pages::SyncLightingAction::finished, this, &MainWindow::followSyncFlags);
  }
  return *syncAction_;
}

void MainWindow::userSyncMark(int index, bool marked) {
  if (index < 0 || index >= static_cast<int>(products_.size())) {
    return;
  }
  devices::CTarvixUSBDevice* model = products_[index].model;
  if (!marked) {
    if (lighting_ != nullptr) {
      lighting_->clearSynchronised(*model);
    } else {
      model->setSynchronised(false);
    }
    followSyncFlags();
    return;
  }
  // Joining needs an effect to join: a shown device already synchronised.
  for (int i = 0; i < static_cast<int>(products_.size()); ++i) {
    if (i != index && state_.shown(i) && products_[i].model->synchronised()) {
      state_.setSyncMark(index, true);
      applyState();
      // The mark follows the flag again once the device was written (its refresh).
      syncAction().join(products_[i].model, model);
      return;
    }
  }
  // Nothing runs: the mark cannot stand on its own.
  followSyncFlags();
}

void MainWindow::followSyncFlags() {
  // While devices are being given the effect one by one, a device may be synchronised alone
  // for a moment; the end of the action settles the marks.
  if (syncAction_ != nullptr && syncAction_->busy()) {
    return;
  }
  int synchronised = 0;
  for (int i = 0; i < static_cast<int>(products_.size()); ++i) {
    synchronised += state_.shown(i) && products_[i].model->synchronised() ? 1 : 0;
  }
  for (int i = 0; i < static_cast<int>(products_.size()); ++i) {
    devices::CTarvixUSBDevice* model = products_[i].model;
    const bool on = state_.shown(i) && model->synchronised();
    if (on && synchronised < 2) {
      if (lighting_ != nullptr) {
        lighting_->clearSynchronised(*model);
      } else {
        model->setSynchronised(false);
      }
    }
    state_.setSyncMark(i, on && synchronised >= 2);
  }
  applyState();
}

void MainWindow::onFirstScanDone() {
  if (firstScanDone_) {
    return;
  }
  firstScanDone_ = true;
  if (showsAfterFirstScan_) {
    showAndRaise();
  }
}

void MainWindow::onDeviceArrived() {
  // The devices of the first scan are shown with the window when that scan ends.
  if (firstScanDone_) {
    showAndRaise();
  }
}

void MainWindow::userSelect(int index) {
  selectAfterSettling(index);
}

void MainWindow::selectPrevious() {
  SelectorState moved = state_;
  if (moved.selectPrevious()) {
    selectAfterSettling(moved.selected());
  }
}

void MainWindow::selectNext() {
  SelectorState moved = state_;
  if (moved.selectNext()) {
    selectAfterSettling(moved.selected());
  }
}

void MainWindow::selectAfterSettling(int index) {
  const int from = state_.selected();
  if (from < 0 || from == index || !state_.shown(from)) {
    state_.select(index);
    applyState();
    return;
  }
  // Changes the page holds unsaved are saved or discarded first, or the user stays.
  QPointer<MainWindow> self(this);
  products_[from].page->settleUnsaved([self, from, index](bool proceed) {
    MainWindow* window = self.data();
    if (window == nullptr) {
      return;
    }
    if (proceed && window->state_.selected() == from) {
      window->state_.select(index);
    }
    window->applyState();
  });
}

void MainWindow::settlePagesThen(std::size_t from, std::function<void()> then) {
  for (; from < products_.size(); ++from) {
    if (state_.shown(static_cast<int>(from))) {
      QPointer<MainWindow> self(this);
      products_[from].page->settleUnsaved([self, from, then](bool proceed) {
        MainWindow* window = self.data();
        if (window == nullptr) {
          return;
        }
        if (proceed) {
          window->settlePagesThen(from + 1, then);
        } else {
          window->exitAsked_ = false;  // the user stays
        }
      });
      return;
    }
  }
  then();
}

void MainWindow::applyState() {
  const int selected = state_.selected();
  const bool offerSync = state_.syncOffered();
  for (int i = 0; i < static_cast<int>(products_.size()); ++i) {
    Product& p = products_[i];
    p.entry->setVisible(state_.shown(i));
    p.entry->setSelected(i == selected);
    p.entry->setSyncOffered(offerSync && state_.shown(i));
    p.entry->setSyncMarked(state_.syncMark(i));
    if (!offerSync) {
      p.model->setSynchronised(false);
    }
  }
  const bool any = state_.anyShown();
  noDevice_->setVisible(!any);
  pages_->setVisible(any);
  if (selected >= 0) {
    const Product& p = products_[selected];
    // A page is built the first time it shows: now if the window is up (else setVisible), or
    // while the first scan runs when its end shows the window (the GUI thread waits for the
    // scan then, and the first device to arrive keeps the selection).
    if (isVisible() || (!firstScanDone_ && showsAfterFirstScan_)) {
      p.page->ensureBuilt();
    }
    pages_->setCurrentIndex(p.entry->pageIndex());
    powers_->setCurrentIndex(p.entry->powerIndex() >= 0 ? p.entry->powerIndex() : 0);
  } else {
    pages_->setCurrentIndex(0);
    powers_->setCurrentIndex(0);
  }
  // Nearest shown entry on either side; the buttons are disabled at the ends.
  bool before = false;
  bool after = false;
  for (int i = 0; i < static_cast<int>(products_.size()); ++i) {
    if (state_.shown(i) && selected >= 0) {
      before = before || i < selected;
      after = after || i > selected;
    }
  }
  prev_->setEnabled(before);
  next_->setEnabled(after);
  // The focus ring in the selector stays with the selected device: a click that was not
  // followed (the user stayed to save) or a device chosen another way leaves no second entry
  // looking chosen.
  QWidget* focus = QApplication::focusWidget();
  for (int i = 0; i < static_cast<int>(products_.size()); ++i) {
    if (i != selected && focus == products_[i].entry->selectButton() && selected >= 0) {
      products_[selected].entry->selectButton()->setFocus(Qt::OtherFocusReason);
      break;
    }
  }
  devices::CTarvixUSBDevice* current = currentDevice();
  if (current != lastCurrent_) {
    lastCurrent_ = current;
    emit currentDeviceChanged(current);
  }
}

devices::CTarvixUSBDevice* MainWindow::currentDevice() const {
  const int selected = state_.selected();
  return selected >= 0 && state_.shown(selected) ? products_[selected].model : nullptr;
}

std::vector<devices::CTarvixUSBDevice*> MainWindow::models() const {
  std::vector<devices::CTarvixUSBDevice*> result;
  for (const Product& p : products_) {
    result.push_back(p.model);
  }
  return result;
}

CDeviceOptionUI* MainWindow::entryFor(const devices::CTarvixUSBDevice* model) const {
  const int index = indexOf(model);
  return index >= 0 ? products_[index].entry : nullptr;
}

DevicePage* MainWindow::pageFor(const devices::CTarvixUSBDevice* model) const {
  const int index = indexOf(model);
  return index >= 0 ? products_[index].page : nullptr;
}

int MainWindow::indexOf(const devices::CTarvixUSBDevice* model) const {
  for (int i = 0; i < static_cast<int>(products_.size()); ++i) {
    if (products_[i].model == model) {
      return i;
    }
  }
  return -1;
}

void MainWindow::showAndRaise() {
  applyState();
  setModelsWindowHidden(false);
  if (isMinimized()) {
    showNormal();
  } else {
    show();
  }
  raise();
  activateWindow();
  // Keyboard focus starts on the selected device, not on the first button of the title bar.
  if (const int selected = state_.selected(); selected >= 0) {
    products_[selected].entry->selectButton()->setFocus(Qt::ActiveWindowFocusReason);
  }
}

void MainWindow::toggleVisible() {
  if (closeChildWindows_) {
    closeChildWindows_();
  }
  if (isVisible() && !isMinimized()) {
    hideToTray();
  } else {
    showAndRaise();
  }
}

void MainWindow::hideToTray() {
  if (closeChildWindows_) {
    closeChildWindows_();
  }
  hide();
  setModelsWindowHidden(true);
}

void MainWindow::hideToTrayOrMinimise() {
  if (hidesToTray_) {
    hideToTray();
  } else {
    showMinimized();
  }
}

void MainWindow::requestExit() {
  if (exitAsked_) {
    return;  // the question of an earlier request is still open
  }
  exitAsked_ = true;
  // Nothing applied is dropped without asking: every device page settles its unsaved changes.
  settlePagesThen(0, [this] {
    exitAsked_ = false;
    exiting_ = true;
    if (closeChildWindows_) {
      closeChildWindows_();
    }
    close();
    QApplication::quit();
  });
}

void MainWindow::setRuleHolder(DeviceKind kind, const QString& program) {
  ruleHolders_[kind] = program;
  for (const Product& p : products_) {
    if (p.kind == kind) {
      p.page->setRuleHolder(program);
    }
  }
}

void MainWindow::setKeyboardLayout(int index) {
  keyboardLayout_ = index;
  for (const Product& p : products_) {
    p.page->setKeyboardLayout(index);
  }
}

void MainWindow::setVisible(bool visible) {
  // The selected page is built before the window shows it, so it shows whole at once (a page
  // built while shown would show its new widgets an event later).
  if (visible) {
    if (const int selected = state_.selected(); selected >= 0) {
      products_[selected].page->ensureBuilt();
    }
  }
  QMainWindow::setVisible(visible);
}

void MainWindow::setSkinStyleSheet(const QString& sheet) {
  root_->setStyleSheet(look::windowStyleSheet() + sheet);
}

void MainWindow::setLightControlState(int state) {
  const QSignalBlocker blocker(lightControl_);
  lightControl_->setChecked(state != 0);
  retranslate();
}

void MainWindow::setSdkClient(const QString& client, bool inControl) {
  sdkInControl_ = inControl;
  sdkClient_ = client;
  retranslate();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (exiting_) {
    event->accept();
    return;
  }
  event->ignore();
  hideToTrayOrMinimise();
}

void MainWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
  } else if (event->type() == QEvent::ActivationChange) {
    const bool active = isActiveWindow();
    for (const Product& p : products_) {
      p.model->setWindowActive(active);
    }
  }
  QMainWindow::changeEvent(event);
}

void MainWindow::setModelsWindowHidden(bool hidden) {
  for (const Product& p : products_) {
    if (p.kind == DeviceKind::Keyboard || p.kind == DeviceKind::Mouse) {
      p.model->setWindowHidden(hidden);
    }
  }
}

void MainWindow::retranslate() {
  //% "No device connected"
  noDeviceTitle_->setText(qtTrId("no_device_title_text"));
  //% "Plug in a keyboard, mouse, mouse pad or headset. It appears here as soon as it is found."
  noDeviceHint_->setText(qtTrId("no_device_hint_text"));
  //% "OK"
  noDeviceOk_->setText(qtTrId("nodevice_ok_btn_text"));
  //% "Previous device"
  prev_->setToolTip(qtTrId("device_select_prev_tip"));
  //% "Next device"
  next_->setToolTip(qtTrId("device_select_next_tip"));
  //% "Skin"
  skinButton_->setToolTip(qtTrId("skinbtn_tip"));
  //% "Settings"
  settingsButton_->setToolTip(qtTrId("setbtn_tip"));
  //% "Lighting: this program"
  const QString on = qtTrId("control_light_on_text");
  //% "Lighting: another program"
  const QString off = qtTrId("control_light_off_text");
  lightControl_->setText(lightControl_->isChecked() ? on : off);
  //% "Whether this program drives the device lighting or leaves it to another program"
  lightControl_->setToolTip(qtTrId("control_light_status_tip"));
  if (sdkInControl_) {
    // A connected lighting program has the devices; its name stands in the hand-over state.
    //% "a connected program"
    const QString name = sdkClient_.isEmpty() ? qtTrId("sdk_client_unnamed_text") : sdkClient_;
    //% "Lighting: %1"
    lightControl_->setText(qtTrId("control_light_sdk_text").arg(name));
    //% "A lighting program connected to this one drives the devices: %1"
    lightControl_->setToolTip(qtTrId("control_light_sdk_tip").arg(name));
  }
  lightControl_->setProperty("sdkControl", sdkInControl_);
}

}  // namespace zr::app
