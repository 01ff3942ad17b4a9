#include "pages/key_assignment_section.h"

#include <QButtonGroup>
#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "controls/device_picture.h"
#include "controls/key_name_text.h"
#include "controls/keyboard_picture.h"
#include "core/devices/keyboard_device.h"
#include "core/devices/mouse_device.h"
#include "core/keys/key_tables.h"
#include "core/macro/macro_store.h"
#include "pages/device_events_bridge.h"
#include "pages/device_operations.h"
#include "pages/key_function_names.h"
#include "pages/model_edits.h"
#include "shell/message_window.h"

namespace zr::pages {
namespace {

using keys::KeyFunctionCode;

// The left-button code the mouse must keep on at least one button.
constexpr KeyFunctionCode kLeftButtonCode(keys::KeyCodeType::MouseButton, 0x01, 0x00);
// Entries of the gun-key list: the four fire-key sequences.
constexpr int kGunKeys = 4;
constexpr int kMacroModes = 5;

// A field that is not a number counts as 0.
unsigned numberOf(const QLineEdit* edit) {
  bool ok = false;
  const unsigned value = edit->text().toUInt(&ok);
  return ok ? value : 0;
}

void setNumber(QLineEdit* edit, unsigned value) {
  edit->setText(QString::number(value));
  edit->setModified(false);
}

void selectQuietly(QComboBox* box, int index) {
  const QSignalBlocker block(box);
  box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

// Sets the texts of a list's entries, adding entries up to texts' length.
void setEntries(QComboBox* box, const QStringList& texts) {
  const QSignalBlocker block(box);
  const int current = box->currentIndex();
  for (int i = 0; i < texts.size(); ++i) {
    if (i < box->count()) {
      box->setItemText(i, texts[i]);
    } else {
      box->addItem(texts[i]);
    }
  }
  while (box->count() > texts.size()) {
    box->removeItem(box->count() - 1);
  }
  box->setCurrentIndex(current < box->count() ? current : -1);
}

QStringList namesOf(std::span<const keys::KeyCodeRow> table) {
  QStringList names;
  for (const keys::KeyCodeRow& row : table) {
    names << functionNameText(row.nameId);
  }
  return names;
}

}  // namespace

KeyAssignmentSection::KeyAssignmentSection(const PageContext& context, QWidget* parent)
    : DeviceSection(context, parent), picture_(context.picture) {
  setObjectName(QStringLiteral("KeySetControlItem"));

  hint_ = new QLabel(this);
  hint_->setObjectName(QStringLiteral("keyset_hint"));
  hint_->setProperty("role", QStringLiteral("dim"));
  hint_->setWordWrap(true);
  hint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  panel_ = new QWidget(this);
  panel_->setObjectName(QStringLiteral("keyset_layout"));
  keyName_ = new QLabel(panel_);
  keyName_->setObjectName(QStringLiteral("keyset_key_name"));
  keyName_->setStyleSheet(QStringLiteral("font-weight: 600;"));
  functionTitle_ = new QLabel(panel_);
  function_ = new QComboBox(panel_);
  function_->setObjectName(QStringLiteral("keyset_function_combo"));
  function_->setMinimumWidth(190);
  tabs_ = new QStackedWidget(panel_);
  tabs_->setObjectName(QStringLiteral("function_switch_tablayout"));
  buildTabs();

  auto* top = new QHBoxLayout;
  top->setSpacing(12);
  top->addWidget(keyName_);
  top->addStretch(1);
  top->addWidget(functionTitle_);
  top->addWidget(function_);
  auto* panelLayout = new QVBoxLayout(panel_);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->setSpacing(8);
  panelLayout->addLayout(top);
  panelLayout->addWidget(tabs_);
  panelLayout->addStretch(1);

  default_ = new QPushButton(this);
  default_->setObjectName(QStringLiteral("key_butt_keydefalut"));
  apply_ = new QPushButton(this);
  apply_->setObjectName(QStringLiteral("key_butt_keysave"));
  cancel_ = new QPushButton(this);
  cancel_->setObjectName(QStringLiteral("key_butt_keycancel"));
  save_ = new QPushButton(this);
  save_->setObjectName(QStringLiteral("key_butt_prosave"));
  save_->setProperty("role", QStringLiteral("primary"));
  notice_ = new QLabel(this);
  notice_->setObjectName(QStringLiteral("keyset_status"));
  notice_->setWordWrap(true);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addWidget(default_);
  buttons->addWidget(apply_);
  buttons->addWidget(cancel_);
  buttons->addWidget(notice_, 1);
  buttons->addWidget(save_);

  auto* editor = new QVBoxLayout;
  editor->setSpacing(8);
  editor->addWidget(hint_);
  editor->addWidget(panel_, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  if (!keyboard()) {
    // The mouse's buttons are small on its drawing: a list names each with its function.
    buttonList_ = new QTreeWidget(this);
    buttonList_->setObjectName(QStringLiteral("device_setkeyinfo_list"));
    buttonList_->setColumnCount(2);
    buttonList_->setHeaderHidden(true);
    buttonList_->setRootIsDecorated(false);
    buttonList_->setIndentation(0);
    buttonList_->setUniformRowHeights(true);
    buttonList_->setSelectionMode(QAbstractItemView::SingleSelection);
    buttonList_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    buttonList_->header()->setStretchLastSection(true);
    connect(buttonList_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
      selectKey(buttonList_->indexOfTopLevelItem(item));
    });
    layout->addWidget(buttonList_);
  }
  layout->addLayout(editor, 1);
  layout->addLayout(buttons);

  connect(function_, &QComboBox::currentIndexChanged, this, [this] { functionChosen(); });
  for (QComboBox* box : {mouseButton_, pointerDirection_, wheelDirection_, dpi_, media_, system_,
                         macro_, gunKey_, combination_}) {
    connect(box, &QComboBox::currentIndexChanged, this, [this] { apply(); });
  }
  connect(macroMode_, &QComboBox::currentIndexChanged, this, [this] { macroModeChosen(); });
  for (QLineEdit* edit : {pointerCount_, pointerDelay_, pointerSpeed_, wheelCount_, wheelDelay_,
                          wheelSpeed_, fireInterval_, fireCount_, repeat_}) {
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
      if (edit->isModified()) {
        edit->setModified(false);
        apply();
      }
    });
  }
  connect(modifierGroup_, &QButtonGroup::idClicked, this, [this](int id) { modifierChosen(id); });
  capture_ = new KeyCapture(this);
  keyText_->installEventFilter(this);
  connect(capture_, &KeyCapture::keyCaptured, this, [this](CapturedKey key) { keyCaptured(key); });
  connect(default_, &QPushButton::clicked, this, [this] { showDefault(); });
  connect(apply_, &QPushButton::clicked, this, [this] { apply(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { cancel(); });
  connect(save_, &QPushButton::clicked, this, [this] { saveToDevice(); });

  if (auto* picture = qobject_cast<controls::KeyboardPicture*>(context.picture)) {
    connect(picture, &controls::KeyboardPicture::keyClicked, this, [this](int position) {
      if (isVisible()) {
        selectKey(position);
      }
    });
  } else if (auto* device = qobject_cast<controls::DevicePicture*>(context.picture)) {
    connect(device, &controls::DevicePicture::buttonClicked, this, [this](int button) {
      if (isVisible()) {
        selectKey(button);
      }
    });
  }
  if (context.events != nullptr) {
    connect(context.events, &DeviceEventsBridge::modelRefreshed, this,
            [this](devices::CTarvixUSBDevice* model, int kind) {
              // A profile loaded or the keys repaired: the model's keys are new.
              if (model == this->context().model &&
                  kind == static_cast<int>(devices::RefreshKind::Page)) {
                readModel();
              }
            });
  }

  panel_->hide();
  retranslate();
  updateButtons();
}

bool KeyAssignmentSection::keyboard() const {
  return context().kind == DeviceKind::Keyboard;
}

controls::KeyboardPicture* KeyAssignmentSection::keyboardPicture() const {
  QWidget* picture = picture_.data();
  return qobject_cast<controls::KeyboardPicture*>(picture);
}

controls::DevicePicture* KeyAssignmentSection::devicePicture() const {
  QWidget* picture = picture_.data();
  return qobject_cast<controls::DevicePicture*>(picture);
}

QString KeyAssignmentSection::title(DeviceKind kind) {
  if (kind == DeviceKind::Keyboard) {
    //% "Keys"
    return qtTrId("keyset_section_keyboard_text");
  }
  //% "Buttons"
  return qtTrId("keyset_section_mouse_text");
}

// --- the model ------------------------------------------------------------------------------

void KeyAssignmentSection::deviceRefreshed() {
  readModel();
}

void KeyAssignmentSection::deviceLeft() {
  ready_ = false;
  updateButtons();
}

void KeyAssignmentSection::restart() {
  readModel(true);
}

void KeyAssignmentSection::readModel(bool restart) {
  // An answer from before the latest apply is read again behind it (ModelEdits).
  context().edits->read<Snapshot>(
      [](devices::CTarvixUSBDevice& m) {
        Snapshot s;
        if (auto* kb = dynamic_cast<devices::CTarvixKeyboardDevice*>(&m)) {
          s.keys = kb->assignments();
        } else if (auto* mouse = dynamic_cast<devices::CTarvixMouseDevice*>(&m)) {
          s.keys = mouse->assignments();
        }
        s.ready = m.attached();
        const std::filesystem::path folder = m.userDataFolder();
        if (!folder.empty()) {
          for (const macro::MacroEntry& entry : macro::MacroStore(folder).list()) {
            s.macroNames.push_back(entry.name);
          }
        }
        return s;
      },
      this, [this, restart](const Snapshot& s) { showSnapshot(s, restart); });
}

void KeyAssignmentSection::showSnapshot(const Snapshot& snapshot, bool restart) {
  QStringList names;
  for (const std::string& name : snapshot.macroNames) {
    names << QString::fromStdString(name);
  }
  const bool sameCodes =
      !keys_.empty() &&
      std::equal(keys_.begin(), keys_.end(), snapshot.keys.begin(), snapshot.keys.end(),
                 [](const auto& a, const auto& b) { return a.currentCode() == b.currentCode(); });
  ready_ = snapshot.ready;
  if (sameCodes && !restart) {
    // The model holds the keys the page shows (a refresh for another reason, or an answer that
    // arrives late): the key chosen and a series of edits still to be saved go on.
    setMacroNames(names);
    updateButtons();
    emit modelShown();
    return;
  }
  // The model's keys as it holds them now (a profile was loaded or applied): the page starts
  // afresh with no key chosen and no marks of an earlier series of edits.
  keys_ = snapshot.keys;
  savedKeys_ = snapshot.keys;
  visited_.assign(keys_.size(), false);
  editing_.assign(keys_.size(), false);
  selected_ = -1;
  unsaved_ = false;
  settled_ = true;
  setMacroNames(names);
  panel_->hide();
  showChooseHint();
  if (buttonList_ != nullptr) {
    fillButtonList();
  }
  if (isVisible()) {
    clearPictureMarks();
    rebuildKeyLabels();
    showMarks();
  }
  updateButtons();
  emit modelShown();
}

void KeyAssignmentSection::setMacroNames(const QStringList& names) {
  macroNames_.clear();
  for (const QString& name : names) {
    macroNames_.push_back(name.toStdString());
  }
  {
    const QSignalBlocker block(macro_);
    macro_->clear();
    macro_->addItems(names);
    macro_->setCurrentIndex(-1);
  }
  updateMacroPlaceholder();
  if (selected_ >= 0 && form_.category == KeyCategory::Macro) {
    showWorkingCode(currentCodeOf(working_));  // the shown macro keeps its choice
  }
  if (buttonList_ != nullptr) {
    fillButtonList();
  }
  if (isVisible()) {
    rebuildKeyLabels();
  }
}

// --- choosing and showing a key -------------------------------------------------------------

void KeyAssignmentSection::selectKey(int position) {
  if (position < 0 || static_cast<std::size_t>(position) >= keys_.size()) {
    return;
  }
  const auto n = static_cast<std::size_t>(position);
  if (!keyboard() && currentCodeOf(keys_[n]) == kLeftButtonCode) {
    const bool another = std::any_of(keys_.begin(), keys_.end(), [&](const auto& record) {
      return &record != &keys_[n] && currentCodeOf(record) == kLeftButtonCode;
    });
    if (!another) {
      shell::showMessage(this, "message_text_6", false);
      return;
    }
  }
  selected_ = position;
  // The outline: the chosen key, and the keys changed since the last save. A second click on
  // a key that still does its default takes its outline away again.
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (!visited_[i]) {
      if (i == n) {
        editing_[i] = true;
        visited_[i] = true;
      }
    } else if (!isChanged(i)) {
      editing_[i] = false;
      visited_[i] = false;
    } else if (i == n) {
      editing_[i] = true;
    }
  }
  working_ = keys_[n];
  const controls::KeyboardPicture* kb = keyboardPicture();
  QString name = keyboard() ? controls::keyPositionName(position, kb ? kb->layoutIndex() : 0)
                            : mouseButtonName(position);
  if (name.isEmpty()) {
    //% "Key %1"
    name = qtTrId("keyset_key_number_text").arg(position + 1);
  }
  keyName_->setText(name);
  showWorkingCode(currentCodeOf(working_));
  if (buttonList_ != nullptr) {
    const QSignalBlocker block(buttonList_);
    buttonList_->setCurrentItem(buttonList_->topLevelItem(position));
  }
  showMarks();
  updateButtons();
}

void KeyAssignmentSection::showWorkingCode(KeyFunctionCode code) {
  showCode(form_, code, working_, macroNames_.size());
  const int item = findCategoryItem(form_.category);
  if (item < 0) {
    // A function the page has no controls for (or not on this device): nothing to edit.
    panel_->hide();
    //% "This key's function (%1) cannot be changed here; the default function can be restored."
    const QString text = qtTrId("keyset_unknown_function_text")
                             .arg(QString::fromStdString(keys::formatKeyCode(code)));
    hint_->setText(text);
    hint_->show();
    default_->setEnabled(true);
    return;
  }
  formToWidgets();
  selectQuietly(function_, item);
  tabs_->setCurrentIndex(static_cast<int>(form_.category));
  hint_->hide();
  panel_->show();
}

int KeyAssignmentSection::findCategoryItem(KeyCategory category) const {
  if (category == KeyCategory::None) {
    return -1;
  }
  return function_->findData(static_cast<int>(category));
}

void KeyAssignmentSection::formToWidgets() {
  selectQuietly(mouseButton_, form_.mouseButton);
  selectQuietly(pointerDirection_, form_.pointerDirection);
  setNumber(pointerCount_, form_.pointerCount);
  setNumber(pointerDelay_, form_.pointerDelay);
  setNumber(pointerSpeed_, form_.pointerSpeed);
  selectQuietly(wheelDirection_, form_.wheelDirection);
  setNumber(wheelCount_, form_.wheelCount);
  setNumber(wheelDelay_, form_.wheelDelay);
  setNumber(wheelSpeed_, form_.wheelSpeed);
  selectQuietly(dpi_, form_.dpiStep);
  setNumber(fireInterval_, form_.fireInterval);
  setNumber(fireCount_, form_.fireCount);
  keyText_->setText(form_.keyNameId.empty() ? QString() : functionNameText(form_.keyNameId));
  selectModifier(form_.modifier);
  selectQuietly(media_, form_.media);
  selectQuietly(system_, form_.system);
  selectQuietly(macro_, form_.macro);
  selectQuietly(macroMode_, form_.macroMode);
  setNumber(repeat_, form_.macroRepeat);
  repeatLayout_->setVisible(form_.repeatVisible);
  selectQuietly(gunKey_, form_.gunKey);
  selectQuietly(combination_, form_.combination);
}

void KeyAssignmentSection::widgetsToForm() {
  const QVariant chosen = function_->currentData();
  form_.category = chosen.isValid() ? static_cast<KeyCategory>(chosen.toInt()) : KeyCategory::None;
  form_.mouseButton = mouseButton_->currentIndex();
  form_.pointerDirection = pointerDirection_->currentIndex();
  form_.pointerCount = numberOf(pointerCount_);
  form_.pointerDelay = numberOf(pointerDelay_);
  form_.pointerSpeed = numberOf(pointerSpeed_);
  form_.wheelDirection = wheelDirection_->currentIndex();
  form_.wheelCount = numberOf(wheelCount_);
  form_.wheelDelay = numberOf(wheelDelay_);
  form_.wheelSpeed = numberOf(wheelSpeed_);
  form_.dpiStep = dpi_->currentIndex();
  form_.fireInterval = numberOf(fireInterval_);
  form_.fireCount = numberOf(fireCount_);
  form_.modifier = modifierGroup_->checkedId();
  // form_.keyNameId follows the shown code and captured keys (the field is read-only).
  form_.media = media_->currentIndex();
  form_.system = system_->currentIndex();
  form_.macro = macro_->currentIndex();
  form_.macroMode = macroMode_->currentIndex();
  form_.macroRepeat = numberOf(repeat_);
  form_.repeatVisible = repeatLayout_->isVisibleTo(tabs_);
  form_.gunKey = gunKey_->currentIndex();
  form_.combination = combination_->currentIndex();
}

void KeyAssignmentSection::selectModifier(int option) {
  // An exclusive group cannot show "none chosen"; it is exclusive only while it has a choice.
  modifierGroup_->setExclusive(false);
  for (int i = 0; i < kModifierOptionCount; ++i) {
    const QSignalBlocker block(modifiers_[static_cast<std::size_t>(i)]);
    modifiers_[static_cast<std::size_t>(i)]->setChecked(i == option);
  }
  modifierGroup_->setExclusive(option >= 0);
  form_.modifier = option >= 0 && option < kModifierOptionCount ? option : -1;
}

// --- what the controls do -------------------------------------------------------------------

void KeyAssignmentSection::apply() {
  if (selected_ < 0 || static_cast<std::size_t>(selected_) >= keys_.size()) {
    return;  // no key chosen: the page's choice has nowhere to go
  }
  if (!ready_) {
    return;  // the device's start-up would load its profile over it
  }
  widgetsToForm();
  const KeyFunctionCode code = readAssignment(form_, working_, macroNames_.size());
  const auto position = static_cast<std::size_t>(selected_);
  keys_[position] = working_;
  // The key being edited keeps its outline while it differs from its default.
  visited_[position] = true;
  editing_[position] = true;
  unsaved_ = true;
  setNotice({}, false);  // a note about the last save no longer holds
  context().edits->edit<bool>(
      [position, value = code.toInteger()](devices::CTarvixUSBDevice& m) {
        if (auto* kb = dynamic_cast<devices::CTarvixKeyboardDevice*>(&m)) {
          return kb->setAssignment(position, value);
        }
        if (auto* mouse = dynamic_cast<devices::CTarvixMouseDevice*>(&m)) {
          return mouse->setAssignment(position, value);
        }
        return false;
      },
      this, [this](bool) { emit applied(); });
  if (buttonList_ != nullptr) {
    fillButtonList();
  }
  rebuildKeyLabels();
  showMarks();
  setSettled(false);
}

void KeyAssignmentSection::showDefault() {
  if (selected_ < 0) {
    return;
  }
  setNotice({}, false);
  showWorkingCode(defaultCodeOf(working_));
  setSettled(false);
}

void KeyAssignmentSection::cancel() {
  if (selected_ < 0) {
    return;
  }
  showWorkingCode(currentCodeOf(working_));
  setSettled(true);
}

void KeyAssignmentSection::functionChosen() {
  const QVariant chosen = function_->currentData();
  const int category = chosen.isValid() ? chosen.toInt() : -1;
  if (category >= 0) {
    tabs_->setCurrentIndex(category);
  }
  // A list of the chosen category without a choice starts at its first entry, so the key
  // gets that category's function at once rather than keeping the one it had.
  for (QComboBox* box : {mouseButton_, pointerDirection_, wheelDirection_, dpi_, media_, system_,
                         macro_, macroMode_, gunKey_, combination_}) {
    if (box->currentIndex() < 0 && box->count() > 0 && tabs_->widget(category) != nullptr &&
        tabs_->widget(category)->isAncestorOf(box)) {
      selectQuietly(box, 0);
    }
  }
  if (category == static_cast<int>(KeyCategory::KeyboardKey)) {
    // A keyboard key starts without key and modifier until one is pressed.
    form_.keyNameId = {};
    keyText_->clear();
    selectModifier(-1);
  }
  apply();
}

void KeyAssignmentSection::macroModeChosen() {
  repeatLayout_->setVisible(macroMode_->currentIndex() == kRepeatMacroMode);
  apply();
}

void KeyAssignmentSection::modifierChosen(int option) {
  selectModifier(option);
  apply();
}

bool KeyAssignmentSection::eventFilter(QObject* watched, QEvent* event) {
  if (watched == keyText_) {
    if (event->type() == QEvent::FocusIn) {
      capture_->start(CaptureMode::SingleKey, window());
    } else if (event->type() == QEvent::FocusOut && capture_->mode() == CaptureMode::SingleKey) {
      capture_->stop();
    }
  }
  return DeviceSection::eventFilter(watched, event);
}

void KeyAssignmentSection::keyCaptured(const CapturedKey& key) {
  if (selected_ < 0 || !key.down) {
    return;
  }
  const auto row = keys::findCaptureRow(key.scanCode, key.extended);
  if (!row) {
    return;  // a key the key table cannot name
  }
  widgetsToForm();  // the modifier option chosen on the page
  captureKey(form_, *row, working_, macroNames_.size());
  formToWidgets();
  selectQuietly(function_, findCategoryItem(KeyCategory::KeyboardKey));
  tabs_->setCurrentIndex(static_cast<int>(KeyCategory::KeyboardKey));
  apply();
}

void KeyAssignmentSection::saveToDevice() {
  if (saving_) {
    return;
  }
  saving_ = true;
  updateButtons();
  //% "Writing to the device…"
  setNotice([] { return qtTrId("keyset_saving_text"); }, false);
  const bool posted = DeviceOperations::query<devices::ApplyOutcome>(
      context().model, [](devices::CTarvixUSBDevice& m) { return devices::writeKeysToDevice(m); },
      this,
      [this](const devices::ApplyOutcome& outcome) {
        saving_ = false;
        // Whoever waits for this save (a device or profile change, the program ending) goes
        // on only when it wrote and saved everything.
        const auto finishWait = [this](bool ok) {
          if (auto then = std::exchange(afterSave_, {})) {
            then(ok);
          }
        };
        if (outcome.status == devices::ApplyStatus::MacrosDoNotFit) {
          // Nothing was written or saved: the keys stay applied, the marks stay as they are.
          const auto excess = static_cast<qulonglong>(outcome.excessEvents);
          setNotice([excess] { return qtTrId("message_text_16").arg(excess); }, true);
          updateButtons();
          shell::showMessageText(this, qtTrId("message_text_16").arg(excess), false);
          emit saveFinished(static_cast<int>(outcome.status));
          finishWait(false);
          return;
        }
        if (outcome.macroImageUnavailable) {
          shell::showMessage(this, "message_text_7", false);
        }
        if (outcome.ok()) {
          unsaved_ = false;
          savedKeys_ = keys_;
          markChangedKeys();
          setSettled(true);
          if (keyboard()) {
            //% "The keys are on the keyboard and saved in the profile."
            setNotice([] { return qtTrId("keyset_saved_keyboard_text"); }, false);
          } else {
            //% "The buttons are on the mouse and saved in the profile."
            setNotice([] { return qtTrId("keyset_saved_mouse_text"); }, false);
          }
        } else {
          const QString why = QString::fromStdString(devices::describeOutcome(outcome));
          setNotice(
              [why] {
                //% "Not saved to the device: %1"
                return qtTrId("keyset_save_failed_text").arg(why);
              },
              true);
        }
        updateButtons();
        emit saveFinished(static_cast<int>(outcome.status));
        finishWait(outcome.ok());
      });
  if (!posted) {
    saving_ = false;
    updateButtons();
    if (auto then = std::exchange(afterSave_, {})) {
      then(false);
    }
  }
}

void KeyAssignmentSection::settleUnsaved(std::function<void(bool proceed)> then) {
  if (!unsaved_) {
    then(true);
    return;
  }
  if (saving_ || afterSave_) {
    then(false);  // a save is under way: the user waits for it first
    return;
  }
  QString question;
  if (keyboard()) {
    //% "Key changes on the keyboard are applied but not saved to the keyboard. Save them now?"
    question = qtTrId("keyset_unsaved_keyboard_text");
  } else {
    //% "Button changes on the mouse are applied but not saved to the mouse. Save them now?"
    question = qtTrId("keyset_unsaved_mouse_text");
  }
  switch (shell::askToSave(this, question)) {
    case shell::SaveAnswer::Save:
      afterSave_ = std::move(then);
      saveToDevice();
      return;
    case shell::SaveAnswer::Discard:
      discardChanges([then] { then(true); });
      return;
    case shell::SaveAnswer::Cancel:
      then(false);
      return;
  }
}

void KeyAssignmentSection::discardChanges(std::function<void()> done) {
  std::vector<std::pair<std::size_t, std::uint32_t>> back;
  for (std::size_t p = 0; p < keys_.size() && p < savedKeys_.size(); ++p) {
    if (keys_[p] != savedKeys_[p]) {
      back.emplace_back(p, currentCodeOf(savedKeys_[p]).toInteger());
    }
  }
  keys_ = savedKeys_;
  unsaved_ = false;
  if (selected_ >= 0 && static_cast<std::size_t>(selected_) < keys_.size()) {
    working_ = keys_[static_cast<std::size_t>(selected_)];
    showWorkingCode(currentCodeOf(working_));
  }
  setSettled(true);
  markChangedKeys();
  if (buttonList_ != nullptr) {
    fillButtonList();
  }
  // The profile file is saved too: another change (lighting) may have saved the applied keys
  // into it since.
  const bool posted = context().edits->edit<bool>(
      [back](devices::CTarvixUSBDevice& m) {
        auto* kb = dynamic_cast<devices::CTarvixKeyboardDevice*>(&m);
        auto* mouse = dynamic_cast<devices::CTarvixMouseDevice*>(&m);
        for (const auto& [position, code] : back) {
          if (kb != nullptr) {
            kb->setAssignment(position, code);
          } else if (mouse != nullptr) {
            mouse->setAssignment(position, code);
          }
        }
        m.saveProfile();
        return true;
      },
      this, [done](bool) { done(); });
  if (!posted) {
    done();
  }
}

void KeyAssignmentSection::updateMacroPlaceholder() {
  if (macroNames_.empty()) {
    //% "No macros recorded"
    macro_->setPlaceholderText(qtTrId("keyset_macro_none_text"));
  } else {
    //% "Choose a macro"
    macro_->setPlaceholderText(qtTrId("keyset_macro_choose_text"));
  }
}

void KeyAssignmentSection::showChooseHint() {
  if (keyboard()) {
    //% "Click a key on the keyboard above to change what it does."
    hint_->setText(qtTrId("keyset_hint_keyboard_text"));
  } else {
    //% "Click a button on the mouse or in the list to change what it does."
    hint_->setText(qtTrId("keyset_hint_mouse_text"));
  }
  hint_->show();
}

void KeyAssignmentSection::setSettled(bool settled) {
  settled_ = settled;
  updateButtons();
}

void KeyAssignmentSection::updateButtons() {
  const bool chosen = selected_ >= 0;
  // Every choice in the editor applies at once, so the editor waits for the start-up too.
  panel_->setEnabled(ready_);
  default_->setEnabled(chosen);
  apply_->setEnabled(chosen && !settled_ && ready_);
  cancel_->setEnabled(chosen && !settled_);
  // Changes applied but not yet on the device keep "save" open, also after a cancel.
  save_->setEnabled((unsaved_ || !settled_) && !saving_);
}

void KeyAssignmentSection::setNotice(std::function<QString()> text, bool problem) {
  noticeText_ = std::move(text);
  notice_->setStyleSheet(problem ? QStringLiteral("color: #f0b429;")
                                 : QStringLiteral("color: #3cc47c;"));
  notice_->setText(noticeText_ ? noticeText_() : QString());
}

// --- the drawing and the button list --------------------------------------------------------

bool KeyAssignmentSection::isChanged(std::size_t position) const {
  return position < keys_.size() &&
         currentCodeOf(keys_[position]) != defaultCodeOf(keys_[position]);
}

void KeyAssignmentSection::rebuildKeyLabels() {
  if (!isVisible()) {
    return;  // the drawing carries the marks only while the section is shown
  }
  controls::KeyboardPicture* kb = keyboardPicture();
  controls::DevicePicture* device = devicePicture();
  //% " → "
  const QString arrow = qtTrId("Key_Set");
  for (std::size_t p = 0; p < keys_.size(); ++p) {
    const KeyFunctionCode code = currentCodeOf(keys_[p]);
    QString label = keyLabelText(code, macroNames_);
    if (label.isEmpty()) {
      // A code without a name (a fire key, a code only stored): its bytes, rather than the
      // label of the function it had before.
      label = QString::fromStdString(keys::formatKeyCode(code));
    }
    const auto position = static_cast<int>(p);
    // A key is marked when its code differs from its default. (Its default's name cannot
    // tell: mouse buttons and several keys have codes without a key name.)
    const bool differs = isChanged(p);
    QString own = defaultKeyName(defaultCodeOf(keys_[p]));
    if (own.isEmpty()) {
      own = keyLabelText(defaultCodeOf(keys_[p]), macroNames_);
    }
    if (!differs && position != selected_) {
      editing_[p] = false;
    }
    if (kb != nullptr) {
      kb->setKeyLabel(position, differs ? label : QString());
      kb->setKeyMarked(position, differs);
      kb->setKeyToolTip(position, own + arrow + label);
    } else if (device != nullptr) {
      device->setButtonMarked(position, differs);
      device->setButtonToolTip(position, mouseButtonName(position) + arrow + label);
    }
  }
}

void KeyAssignmentSection::showMarks() {
  if (!isVisible()) {
    return;
  }
  if (controls::KeyboardPicture* kb = keyboardPicture()) {
    for (std::size_t p = 0; p < editing_.size(); ++p) {
      kb->setKeyEditing(static_cast<int>(p), editing_[p]);
    }
  } else if (controls::DevicePicture* device = devicePicture()) {
    device->setSelectedButton(selected_);
  }
}

void KeyAssignmentSection::clearPictureMarks() {
  if (controls::KeyboardPicture* kb = keyboardPicture()) {
    for (int p = 0; p < controls::KeyboardLayout::kPositions; ++p) {
      kb->setKeyLabel(p, QString());
      kb->setKeyMarked(p, false);
      kb->setKeyEditing(p, false);
      kb->setKeyToolTip(p, QString());
    }
    kb->clearSelection();
  } else if (controls::DevicePicture* device = devicePicture()) {
    for (int b = 0; b < device->buttonCount(); ++b) {
      device->setButtonMarked(b, false);
      device->setButtonToolTip(b, QString());
    }
    device->setSelectedButton(-1);
  }
}

void KeyAssignmentSection::markChangedKeys() {
  // A series of edits ends with the save: the outlines go, the corner marks stay on exactly
  // the keys that differ from their default.
  for (std::size_t p = 0; p < keys_.size(); ++p) {
    editing_[p] = false;
    if (!isChanged(p)) {
      visited_[p] = false;
    }
  }
  rebuildKeyLabels();
  if (controls::KeyboardPicture* kb = keyboardPicture(); kb != nullptr && isVisible()) {
    for (std::size_t p = 0; p < keys_.size(); ++p) {
      kb->setKeyMarked(static_cast<int>(p), isChanged(p));
    }
  }
  showMarks();
}

void KeyAssignmentSection::fillButtonList() {
  QTreeWidget* list = buttonList_;
  const QSignalBlocker block(list);
  while (list->topLevelItemCount() > static_cast<int>(keys_.size())) {
    delete list->takeTopLevelItem(list->topLevelItemCount() - 1);
  }
  for (std::size_t b = 0; b < keys_.size(); ++b) {
    const auto index = static_cast<int>(b);
    QTreeWidgetItem* item = list->topLevelItem(index);
    if (item == nullptr) {
      item = new QTreeWidgetItem(list);
      item->setForeground(1, QColor(0x00, 0x99, 0xFF));
    }
    const KeyFunctionCode code = currentCodeOf(keys_[b]);
    QString label = keyLabelText(code, macroNames_);
    if (label.isEmpty()) {
      label = QString::fromStdString(keys::formatKeyCode(code));
    }
    item->setText(0, mouseButtonName(index));
    item->setText(1, label);
    item->setToolTip(1, label);
  }
  list->setCurrentItem(selected_ >= 0 ? list->topLevelItem(selected_) : nullptr);
  // Whole rows only: the list is as high as its visible rows.
  constexpr int kVisibleRows = 6;
  if (const int row = list->sizeHintForRow(0); row > 0) {
    list->setFixedHeight(kVisibleRows * row + 2 * list->frameWidth());
  }
}

// --- shown, hidden, language ----------------------------------------------------------------

void KeyAssignmentSection::showEvent(QShowEvent* event) {
  DeviceSection::showEvent(event);
  if (keys_.empty()) {
    readModel();
  }
  rebuildKeyLabels();
  showMarks();
}

void KeyAssignmentSection::hideEvent(QHideEvent* event) {
  clearPictureMarks();
  DeviceSection::hideEvent(event);
}

void KeyAssignmentSection::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
  }
  DeviceSection::changeEvent(event);
}

void KeyAssignmentSection::fillChoiceTexts() {
  {
    const QSignalBlocker block(function_);
    const QVariant current = function_->currentData();
    function_->clear();
    for (int c = 0; c < kKeyCategoryCount; ++c) {
      const auto category = static_cast<KeyCategory>(c);
      // The keyboard has no DPI steps and no fire keys.
      if (keyboard() && (category == KeyCategory::DpiStep || category == KeyCategory::GunKey)) {
        continue;
      }
      function_->addItem(categoryText(category), c);
    }
    function_->setCurrentIndex(current.isValid() ? function_->findData(current) : -1);
  }
  setEntries(mouseButton_, namesOf(keys::mouseButtonTable()));
  QStringList sideways;
  //% "Left"
  sideways << qtTrId("keyset_direction_left_text");
  //% "Right"
  sideways << qtTrId("keyset_direction_right_text");
  setEntries(pointerDirection_, sideways);
  QStringList upDown;
  //% "Up"
  upDown << qtTrId("keyset_direction_up_text");
  //% "Down"
  upDown << qtTrId("keyset_direction_down_text");
  setEntries(wheelDirection_, upDown);
  setEntries(dpi_, namesOf(keys::dpiTable()));
  setEntries(media_, namesOf(keys::mediaTable()));
  setEntries(system_, namesOf(keys::systemTable()));
  QStringList modes;
  //% "Play once"
  modes << qtTrId("keyset_macro_mode_0_text");
  //% "Repeat while held"
  modes << qtTrId("keyset_macro_mode_1_text");
  //% "Repeat until pressed again"
  modes << qtTrId("keyset_macro_mode_2_text");
  //% "Repeat until another key is pressed"
  modes << qtTrId("keyset_macro_mode_3_text");
  //% "Play a number of times"
  modes << qtTrId("keyset_macro_mode_4_text");
  static_assert(kRepeatMacroMode == kMacroModes - 1);
  setEntries(macroMode_, modes);
  QStringList guns;
  for (int g = 0; g < kGunKeys; ++g) {
    guns << qtTrId("fire_key_gun_text").arg(g + 1);
  }
  setEntries(gunKey_, guns);
  QStringList combinations;
  //% "Ctrl"
  const QString ctrl = qtTrId("keyset_modifier_ctrl_text");
  for (const keys::KeyCodeRow& row : keys::combinationKeyTable()) {
    const auto key = keys::findUsageRow(row.code.p2);
    combinations << ctrl + QLatin1Char('+') +
                        (key ? functionNameText(keys::keyNameTable()[*key].nameId)
                             : QString::number(row.code.p2, 16));
  }
  setEntries(combination_, combinations);
}

void KeyAssignmentSection::retranslate() {
  fillChoiceTexts();
  //% "Function"
  functionTitle_->setText(qtTrId("keyset_function_text"));
  for (auto& [label, text] : titles_) {
    label->setText(text());
  }
  //% "No modifier"
  modifiers_[0]->setText(qtTrId("keyset_modifier_none_text"));
  modifiers_[1]->setText(qtTrId("keyset_modifier_ctrl_text"));
  //% "Shift"
  modifiers_[2]->setText(qtTrId("keyset_modifier_shift_text"));
  //% "Alt"
  modifiers_[3]->setText(qtTrId("keyset_modifier_alt_text"));
  //% "Win"
  modifiers_[4]->setText(qtTrId("keyset_modifier_win_text"));
  //% "Click here, then press the key"
  keyText_->setPlaceholderText(qtTrId("keyset_key_placeholder_text"));
  updateMacroPlaceholder();
  keyText_->setText(form_.keyNameId.empty() ? QString() : functionNameText(form_.keyNameId));
  //% "Default"
  default_->setText(qtTrId("keyset_default_button_text"));
  //% "Apply"
  apply_->setText(qtTrId("keyset_apply_button_text"));
  //% "Cancel"
  cancel_->setText(qtTrId("keyset_cancel_button_text"));
  if (keyboard()) {
    //% "Save to keyboard"
    save_->setText(qtTrId("keyset_save_keyboard_text"));
  } else {
    //% "Save to mouse"
    save_->setText(qtTrId("keyset_save_mouse_text"));
  }
  if (selected_ < 0) {
    showChooseHint();
  } else if (!panel_->isVisibleTo(this)) {
    showWorkingCode(currentCodeOf(working_));  // the unknown function's words
  }
  if (selected_ >= 0) {
    const controls::KeyboardPicture* kb = keyboardPicture();
    QString name = keyboard() ? controls::keyPositionName(selected_, kb ? kb->layoutIndex() : 0)
                              : mouseButtonName(selected_);
    keyName_->setText(name.isEmpty() ? qtTrId("keyset_key_number_text").arg(selected_ + 1) : name);
  }
  if (noticeText_) {
    notice_->setText(noticeText_());
  }
  if (buttonList_ != nullptr) {
    fillButtonList();
  }
  rebuildKeyLabels();
}

}  // namespace zr::pages
