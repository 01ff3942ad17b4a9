/*
 * Runs the macro page of a device: a list of the macro files in the user's device folder, the
 * events of the selected macro in a MacroEventList, and the controls that add, rename, delete,
 * import, export, edit, insert mouse events and record. All file and device work goes through
 * withStore(), which builds a MacroStore in a DeviceOperations job and hands the result back to a
 * callback on this object. shownGuid_, loadingEvents_ and edits_ let a late file read tell whether
 * it still applies. Every edit writes the whole event list back through save(), and a recording
 * locks the page until MacroRecorder reports that it has finished.
 */
#include "pages/macro_section.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "core/devices/profile_application.h"
#include "core/keys/key_code.h"
#include "core/macro/macro_deletion.h"
#include "core/profiles/data_folders.h"
#include "core/profiles/json_file.h"
#include "core/profiles/profile_list.h"
#include "pages/device_operations.h"
#include "pages/macro_event_list.h"
#include "pages/profile_control.h"
#include "shell/message_window.h"

namespace zr::pages {
namespace {

namespace fs = std::filesystem;

// The item data role that carries each macro's guid as a string.
constexpr int kGuidRole = Qt::UserRole;

// A function-local static, so a chooser set through setFileChooser() serves every section until it
// is replaced; while it is empty, the real file dialogs are used.
MacroSection::FileChooser& chooserOverride() {
  static MacroSection::FileChooser chooser;
  return chooser;
}

// Only the save dialog uses the suggested name; the open dialog starts with no file name.
QString chooseFile(QWidget* parent, bool save, const QString& suggested) {
  if (chooserOverride()) {
    return chooserOverride()(parent, save, suggested);
  }
  //% "Macro files (*.mac)"
  const QString filter = qtTrId("macro_file_filter_text");
  if (save) {
    //% "Export the macro"
    return QFileDialog::getSaveFileName(parent, qtTrId("macro_export_title"), suggested, filter);
  }
  //% "Import a macro"
  return QFileDialog::getOpenFileName(parent, qtTrId("macro_import_title"), QString(), filter);
}

// The validator accepts zero to six digits, so the text may be empty; readers convert it with
// toLongLong(), which gives 0 for empty text, and then clamp or mask the value.
QLineEdit* numberEdit(const char* name, int width, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMaxLength(6);
  edit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), edit));
  edit->setFixedWidth(width);
  edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return edit;
}

QToolButton* toolButton(const char* name, const QString& glyph, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(glyph);
  button->setFixedSize(28, 26);
  return button;
}

// The delay is stored as decimal text, the form MacroEvent keeps delays in.
macro::MacroEvent mouseEvent(std::int64_t bit, bool down, int delay) {
  macro::MacroEvent event;
  event.type = static_cast<int>(macro::MacroEventType::MouseButton);
  event.button = bit;
  event.action = std::string(down ? macro::kActionDown : macro::kActionUp);
  event.delay = std::to_string(delay);
  return event;
}

}  // namespace

MacroSection::MacroSection(const PageContext& context, QWidget* parent)
    : DeviceSection(context, parent) {
  setObjectName(QStringLiteral("macro_section"));
  std::string folderError;
  // When there is no folder, the widgets are still built, so the section can show the notice, but
  // the section is disabled at the end of the constructor.
  folder_ = profiles::userDeviceFolder(context.kind, &folderError);

  // The macro list.
  nameTab_ = new QWidget(this);
  nameTab_->setObjectName(QStringLiteral("macro_name_tab"));
  nameTab_->setFixedWidth(196);
  listTitle_ = new QLabel(nameTab_);
  listTitle_->setProperty("role", QStringLiteral("field_name"));
  macroList_ = new controls::PlaceholderList(nameTab_);
  macroList_->setObjectName(QStringLiteral("macro_name_list"));
  macroList_->setSelectionMode(QAbstractItemView::SingleSelection);
  add_ = toolButton("macro_btn_name_add", QStringLiteral("+"), nameTab_);
  remove_ = toolButton("macro_btn_name_sub", QStringLiteral("−"), nameTab_);
  import_ = toolButton("macro_btn_import", QString(), nameTab_);
  export_ = toolButton("macro_btn_export", QString(), nameTab_);
  // Unlike the glyph buttons, these carry translated words, so they are released from the fixed
  // width toolButton() gives them.
  for (QToolButton* b : {import_, export_}) {
    b->setMinimumWidth(0);
    b->setMaximumWidth(QWIDGETSIZE_MAX);
    b->setFixedHeight(26);
  }
  nameEdit_ = new QLineEdit(nameTab_);
  nameEdit_->setObjectName(QStringLiteral("macro_edit_macroname"));
  nameEdit_->setMaxLength(static_cast<int>(macro::kMaxMacroNameLength));
  rename_ = new QPushButton(nameTab_);
  rename_->setObjectName(QStringLiteral("macro_btn_name_edit"));
  auto* listButtons = new QHBoxLayout;
  listButtons->setSpacing(4);
  listButtons->addWidget(add_);
  listButtons->addWidget(remove_);
  listButtons->addStretch(1);
  listButtons->addWidget(import_);
  listButtons->addWidget(export_);
  auto* renameRow = new QHBoxLayout;
  renameRow->setSpacing(4);
  renameRow->addWidget(nameEdit_, 1);
  renameRow->addWidget(rename_);
  auto* nameLayout = new QVBoxLayout(nameTab_);
  nameLayout->setContentsMargins(0, 0, 0, 0);
  nameLayout->setSpacing(6);
  nameLayout->addWidget(listTitle_);
  nameLayout->addWidget(macroList_, 1);
  nameLayout->addLayout(listButtons);
  nameLayout->addLayout(renameRow);

  // The events of the selected macro.
  actionLayout_ = new QWidget(this);
  actionLayout_->setObjectName(QStringLiteral("macro_action_layout"));
  eventsTitle_ = new QLabel(actionLayout_);
  eventsTitle_->setProperty("role", QStringLiteral("field_name"));
  events_ = new MacroEventList(actionLayout_);
  events_->setContextMenuPolicy(Qt::CustomContextMenu);
  up_ = toolButton("macro_btn_up", QStringLiteral("↑"), actionLayout_);
  down_ = toolButton("macro_btn_down", QStringLiteral("↓"), actionLayout_);
  top_ = toolButton("macro_btn_uptop", QStringLiteral("⤒"), actionLayout_);
  bottom_ = toolButton("macro_btn_downbottom", QStringLiteral("⤓"), actionLayout_);
  deleteEvent_ = toolButton("macro_btn_delete", QStringLiteral("✕"), actionLayout_);
  deleteAll_ = new QPushButton(actionLayout_);
  deleteAll_->setObjectName(QStringLiteral("macro_btn_deleteall"));
  auto* eventButtons = new QHBoxLayout;
  eventButtons->setSpacing(4);
  for (QToolButton* b : {top_, up_, down_, bottom_, deleteEvent_}) {
    eventButtons->addWidget(b);
  }
  eventButtons->addStretch(1);
  eventButtons->addWidget(deleteAll_);
  auto* eventLayout = new QVBoxLayout(actionLayout_);
  eventLayout->setContentsMargins(0, 0, 0, 0);
  eventLayout->setSpacing(6);
  eventLayout->addWidget(eventsTitle_);
  eventLayout->addWidget(events_, 1);
  eventLayout->addLayout(eventButtons);

  // Recording.
  recordBox_ = new QWidget(this);
  recordBox_->setObjectName(QStringLiteral("macro_record_layout"));
  recordTitle_ = new QLabel(recordBox_);
  recordTitle_->setProperty("role", QStringLiteral("field_name"));
  start_ = new QPushButton(recordBox_);
  start_->setObjectName(QStringLiteral("macro_btn_starredio"));
  start_->setProperty("role", QStringLiteral("primary"));
  stop_ = new QPushButton(recordBox_);
  stop_->setObjectName(QStringLiteral("macro_btn_stopredio"));
  stop_->setProperty("role", QStringLiteral("primary"));
  stop_->hide();
  delayModes_ = new QButtonGroup(this);
  measured_ = new QRadioButton(recordBox_);
  measured_->setObjectName(QStringLiteral("macro_check_record_time"));
  fixed_ = new QRadioButton(recordBox_);
  fixed_->setObjectName(QStringLiteral("macro_check_time"));
  ignore_ = new QRadioButton(recordBox_);
  ignore_->setObjectName(QStringLiteral("macro_check_ignore_time"));
  delayModes_->addButton(measured_, static_cast<int>(DelayMode::Measured));
  delayModes_->addButton(fixed_, static_cast<int>(DelayMode::Fixed));
  delayModes_->addButton(ignore_, static_cast<int>(DelayMode::None));
  measured_->setChecked(true);
  fixedEdit_ = numberEdit("macro_fixed_time_edit", 60, recordBox_);
  fixedEdit_->setText(QString::number(fixedDelay_));
  fixedUnit_ = new QLabel(QStringLiteral("ms"), recordBox_);
  fixedUnit_->setProperty("role", QStringLiteral("dim"));
  auto* fixedRow = new QHBoxLayout;
  fixedRow->setSpacing(6);
  fixedRow->addWidget(fixed_);
  fixedRow->addWidget(fixedEdit_);
  fixedRow->addWidget(fixedUnit_);
  fixedRow->addStretch(1);
  auto* optionRow = new QHBoxLayout;
  optionRow->setSpacing(12);
  optionRow->addWidget(measured_);
  optionRow->addWidget(ignore_);
  optionRow->addStretch(1);
  auto* recordLayout = new QVBoxLayout(recordBox_);
  recordLayout->setContentsMargins(0, 0, 0, 0);
  recordLayout->setSpacing(4);
  recordLayout->addWidget(recordTitle_);
  recordLayout->addWidget(start_);
  recordLayout->addWidget(stop_);
  recordLayout->addLayout(optionRow);
  recordLayout->addLayout(fixedRow);

  // Mouse moves inserted by hand.
  moveLayout_ = new QWidget(this);
  moveLayout_->setObjectName(QStringLiteral("mouse_move_layout"));
  moveTitle_ = new QLabel(moveLayout_);
  moveTitle_->setProperty("role", QStringLiteral("field_name"));
  leftEdit_ = numberEdit("mouse_x_left_edit", 34, moveLayout_);
  rightEdit_ = numberEdit("mouse_x_right_edit", 34, moveLayout_);
  upEdit_ = numberEdit("mouse_y_up_edit", 34, moveLayout_);
  downEdit_ = numberEdit("mouse_y_down_edit", 34, moveLayout_);
  for (QLineEdit* edit : {leftEdit_, rightEdit_, upEdit_, downEdit_}) {
    edit->setText(QStringLiteral("10"));
  }
  moveLeft_ = toolButton("macro_inset_moveleftkey_btn", QStringLiteral("←"), moveLayout_);
  moveRight_ = toolButton("macro_inset_moverightkey_btn", QStringLiteral("→"), moveLayout_);
  moveUp_ = toolButton("macro_inset_moveupkey_btn", QStringLiteral("↑"), moveLayout_);
  moveDown_ = toolButton("macro_inset_movedownkey_btn", QStringLiteral("↓"), moveLayout_);
  // One row: distance and button for left, right, up and down.
  auto* moveGrid = new QHBoxLayout;
  moveGrid->setContentsMargins(0, 0, 0, 0);
  moveGrid->setSpacing(2);
  const std::pair<QLineEdit*, QToolButton*> moves[] = {
      {leftEdit_, moveLeft_}, {rightEdit_, moveRight_}, {upEdit_, moveUp_}, {downEdit_, moveDown_}};
  for (const auto& [edit, button] : moves) {
    button->setFixedWidth(26);
    moveGrid->addWidget(edit);
    moveGrid->addWidget(button);
    moveGrid->addSpacing(4);
  }
  moveGrid->addStretch(1);
  auto* moveLayout = new QVBoxLayout(moveLayout_);
  moveLayout->setContentsMargins(0, 0, 0, 0);
  moveLayout->setSpacing(4);
  moveLayout->addWidget(moveTitle_);
  moveLayout->addLayout(moveGrid);

  // The record and move boxes share one panel so that arrange() can move them as one grid cell.
  sidePanel_ = new QWidget(this);
  auto* side = new QVBoxLayout(sidePanel_);
  side->setContentsMargins(0, 0, 0, 0);
  side->setSpacing(6);
  side->addWidget(recordBox_);
  side->addWidget(moveLayout_);
  side->addStretch(1);
  recordBox_->setParent(sidePanel_);
  moveLayout_->setParent(sidePanel_);
  sidePanel_->setFixedWidth(272);

  // Hidden until setNotice() gives it a text.
  notice_ = new QLabel(this);
  notice_->setObjectName(QStringLiteral("macro_status"));
  notice_->setWordWrap(true);
  notice_->hide();

  grid_ = new QGridLayout;
  grid_->setHorizontalSpacing(12);
  grid_->setVerticalSpacing(8);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addLayout(grid_, 1);
  layout->addWidget(notice_);
  // arranged_ is still false here, so this first call always lays out the grid; resizeEvent()
  // switches to narrow later if needed.
  arrange(true);

  recorder_ = new MacroRecorder(events_, this);
  buildMenu();

  // showList() blocks this signal while it rebuilds the list and then calls loadMacro() itself, so
  // a rebuild loads the macro once.
  connect(macroList_, &QListWidget::currentRowChanged, this, [this] { loadMacro(); });
  connect(add_, &QToolButton::clicked, this, &MacroSection::addMacro);
  connect(remove_, &QToolButton::clicked, this, &MacroSection::deleteMacro);
  connect(rename_, &QPushButton::clicked, this, &MacroSection::renameMacro);
  connect(nameEdit_, &QLineEdit::returnPressed, this, &MacroSection::renameMacro);
  connect(import_, &QToolButton::clicked, this, &MacroSection::importMacro);
  connect(export_, &QToolButton::clicked, this, &MacroSection::exportMacro);
  // moveSelected() clamps the target, so Up on row 0 or Down on the last row moves nothing;
  // updateEnabled() disables them there anyway.
  connect(up_, &QToolButton::clicked, this, [this] { moveSelected(events_->selectedRow() - 1); });
  connect(down_, &QToolButton::clicked, this, [this] { moveSelected(events_->selectedRow() + 1); });
  connect(top_, &QToolButton::clicked, this, [this] { moveSelected(0); });
  connect(bottom_, &QToolButton::clicked, this, [this] { moveSelected(events_->count() - 1); });
  connect(deleteEvent_, &QToolButton::clicked, this, &MacroSection::deleteSelected);
  connect(deleteAll_, &QPushButton::clicked, this, &MacroSection::deleteAll);
  connect(events_, &QListWidget::itemSelectionChanged, this, &MacroSection::updateEnabled);
  // Each finished delay edit writes the whole event list.
  connect(events_, &MacroEventList::delayEdited, this, [this] { save(); });
  connect(events_, &MacroEventList::delayClamped, this, [this] {
    //% "A delay can be at most 65535 ms; the longer one was set to 65535 ms."
    setNotice([] { return qtTrId("macro_delay_clamped_text"); }, true);
  });
  connect(events_, &QListWidget::itemDoubleClicked, this, [this] { showMenu(QCursor::pos()); });
  connect(events_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { showMenu(events_->viewport()->mapToGlobal(pos)); });
  connect(start_, &QPushButton::clicked, this, [this] {
    // The radio buttons were added with the DelayMode values as ids, so the checked id converts
    // directly.
    startRecording(CaptureMode::Append, static_cast<DelayMode>(delayModes_->checkedId()));
  });
  connect(stop_, &QPushButton::clicked, this, &MacroSection::stopRecording);
  connect(fixedEdit_, &QLineEdit::editingFinished, this, [this] { readFixedDelay(); });
  connect(recorder_, &MacroRecorder::finished, this, &MacroSection::recordingFinished);
  connect(recorder_, &MacroRecorder::limitReached, this, [this] {
    //% "A macro holds at most %1 recorded events; further keys are not recorded."
    setNotice([] { return qtTrId("macro_event_limit_text").arg(macro::kMaxRecordedEvents); }, true);
  });
  // The action flag carries the direction along the axis: left and up insert a press event, right
  // and down a release event.
  const auto moveButton = [this](QToolButton* button, int type, bool down, QLineEdit* edit) {
    connect(button, &QToolButton::clicked, this,
            [this, type, down, edit] { insertMove(type, down, edit); });
  };
  constexpr int kHorizontal = static_cast<int>(macro::MacroEventType::HorizontalMove);
  constexpr int kVertical = static_cast<int>(macro::MacroEventType::VerticalMove);
  moveButton(moveLeft_, kHorizontal, true, leftEdit_);
  moveButton(moveRight_, kHorizontal, false, rightEdit_);
  moveButton(moveUp_, kVertical, true, upEdit_);
  moveButton(moveDown_, kVertical, false, downEdit_);

  // Texts are set before the no-folder notice; the notice is passed as a function so that it can
  // be rebuilt in another language.
  retranslate();
  if (!folder_) {
    setEnabled(false);
    const QString why = QString::fromStdString(folderError);
    setNotice(
        [why] {
          //% "There is no folder for the macro files: %1"
          return qtTrId("macro_no_folder_text").arg(why);
        },
        true);
    return;
  }
  loadList();
}

MacroSection::~MacroSection() {
  // Ending a recording with the section must not touch widgets being destroyed.
  disconnect(recorder_, nullptr, this, nullptr);
  recorder_->stop();
  // Gives the device selector and profile widgets outside this section back their earlier enabled
  // state.
  lockForRecording(false);
}

QString MacroSection::title() {
  //% "Macros"
  return qtTrId("macro_section_text");
}

void MacroSection::setFileChooser(FileChooser chooser) {
  chooserOverride() = std::move(chooser);
}

void MacroSection::deviceRefreshed() {
  // A refresh during a recording would rebuild the list under it, so it is skipped.
  if (isRecording()) {
    return;
  }
  reloadList();
}

// Builds the event context menu. The object names given here are how showMenu() and retranslate()
// find the submenus and actions later, so they must match those checks.
void MacroSection::buildMenu() {
  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("macro_action_menu"));
  struct Button {
    const char* name;
    std::int64_t bit;
  };
  const Button buttons[] = {{"left", keys::mouse_button::kLeft},
                            {"right", keys::mouse_button::kRight},
                            {"middle", keys::mouse_button::kMiddle},
                            {"forward", keys::mouse_button::kForward},
                            {"back", keys::mouse_button::kBack}};
  for (const Button& button : buttons) {
    QMenu* sub = menu_->addMenu(QString());
    sub->setObjectName(QStringLiteral("%1_menu").arg(QLatin1String(button.name)));
    const std::int64_t bit = button.bit;
    // Captures sub and the loop's button by reference; it runs only within this iteration. The
    // connected slot copies bit and presses.
    const auto item = [&](const char* suffix, std::vector<bool> presses) {
      QAction* action = sub->addAction(QString());
      action->setObjectName(
          QStringLiteral("%1_%2").arg(QLatin1String(button.name), QLatin1String(suffix)));
      connect(action, &QAction::triggered, this, [this, bit, presses] {
        std::vector<macro::MacroEvent> inserted;
        for (bool down : presses) {
          // fixedDelay_ is read when the action runs, so the latest fixed delay applies; a click
          // inserts two events with the same delay.
          inserted.push_back(mouseEvent(bit, down, fixedDelay_));
        }
        insertMouseEvents(std::move(inserted));
      });
    };
    item("down", {true});
    item("up", {false});
    item("click", {true, false});
  }
  menu_->addSeparator();
  const auto recordMenu = [this](const char* name, const char* prefix, CaptureMode mode) {
    QMenu* sub = menu_->addMenu(QString());
    sub->setObjectName(QString::fromLatin1(name));
    const std::pair<const char*, int> delays[] = {
        {"record_time", 0},
        {"constant_time", static_cast<int>(DelayMode::Fixed)},
        {"ignore_time", static_cast<int>(DelayMode::None)}};
    for (const auto& [suffix, delay] : delays) {
      QAction* action = sub->addAction(QString());
      action->setObjectName(
          QStringLiteral("%1_%2").arg(QLatin1String(prefix), QLatin1String(suffix)));
      connect(action, &QAction::triggered, this, [this, mode, delay = delay] {
        // "Record the delays" follows the option chosen beside the record button.
        const DelayMode chosen =
            delay == 0 ? (fixed_->isChecked() ? DelayMode::Fixed : DelayMode::Measured)
                       : static_cast<DelayMode>(delay);
        startRecording(mode, chosen);
      });
    }
  };
  recordMenu("redio_previous_menu", "redio_previous", CaptureMode::InsertBefore);
  recordMenu("redio_later_menu", "redio_later", CaptureMode::InsertAfter);
  QAction* replace = menu_->addAction(QString());
  replace->setObjectName(QStringLiteral("macro_action_edit"));
  connect(replace, &QAction::triggered, this,
          [this] { startRecording(CaptureMode::Replace, DelayMode::None); });
}

// ---- the macro list ----

int MacroSection::selectedMacro() const {
  const int row = macroList_->currentRow();
  // A current row beyond entries_ counts as no selection, so entries_ can be indexed safely after
  // this check.
  return row >= 0 && row < static_cast<int>(entries_.size()) ? row : -1;
}

void MacroSection::selectMacro(int index) {
  macroList_->setCurrentRow(index);
}

// Runs work on the device's job queue with a fresh MacroStore over a copy of the folder, then
// calls done with the result on this object. pendingWork_ counts jobs in flight, and
// fileWorkFinished() is emitted when the last one returns. Without a folder or a model, nothing
// runs and done is never called.
template <typename R>
void MacroSection::withStore(std::function<R(macro::MacroStore&, devices::CTarvixUSBDevice&)> work,
                             std::function<void(R)> done) {
  if (!folder_ || context().model == nullptr) {
    return;
  }
  ++pendingWork_;
  const bool posted = DeviceOperations::query<R>(
      context().model,
      [folder = *folder_, work = std::move(work)](devices::CTarvixUSBDevice& model) {
        macro::MacroStore store(folder);
        return work(store, model);
      },
      this,
      [this, done = std::move(done)](R result) {
        --pendingWork_;
        done(std::move(result));
        if (pendingWork_ == 0) {
          emit fileWorkFinished();
        }
      });
  // A job that was not posted will never call back, so its count is taken back here.
  if (!posted) {
    --pendingWork_;
  }
}

// With no guid, or one that is no longer listed, no macro ends up selected.
void MacroSection::loadList(std::optional<std::string> selectGuid) {
  withStore<macro::MacroListRead>(
      [](macro::MacroStore& store, devices::CTarvixUSBDevice&) { return store.readList(); },
      [this, selectGuid](macro::MacroListRead read) { showList(std::move(read), selectGuid); });
}

void MacroSection::reloadList() {
  withStore<macro::MacroListRead>(
      [](macro::MacroStore& store, devices::CTarvixUSBDevice&) { return store.readList(); },
      [this](macro::MacroListRead read) {
        // The macro selected when the list arrives: an add or import may have selected its
        // new macro since this read was asked for.
        const int selected = selectedMacro();
        showList(std::move(read),
                 selected >= 0 ? std::optional(entries_[static_cast<std::size_t>(selected)].guid)
                               : std::nullopt);
      });
}

// A read error is reported, but the entries that were read are still shown. When selectGuid is
// missing from the list, no row is selected and loadMacro() clears the events.
void MacroSection::showList(macro::MacroListRead read, std::optional<std::string> selectGuid) {
  if (!read.error.empty()) {
    const QString why = QString::fromStdString(read.error);
    setNotice(
        [why] {
          //% "The macro list cannot be read (%1). Shown empty; kept aside at the next change."
          return qtTrId("macro_list_unreadable_text").arg(why);
        },
        true);
  }
  if (isRecording()) {
    // The recording keeps its macro selected; the list is read again when it ends.
    selectGuid = shownGuid_;
  }
  entries_ = read.entries;
  QStringList names;
  int select = -1;
  {
    // Without the blocker, clear() and each insert would fire currentRowChanged and start a load
    // per row.
    const QSignalBlocker block(macroList_);
    macroList_->clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      auto* item = new QListWidgetItem(QString::fromStdString(entries_[i].name), macroList_);
      item->setData(kGuidRole, QString::fromStdString(entries_[i].guid));
      item->setSizeHint(QSize(0, 30));
      names << item->text();
      if (selectGuid && entries_[i].guid == *selectGuid) {
        select = static_cast<int>(i);
      }
    }
    macroList_->setCurrentRow(select);
  }
  loadMacro();
  // Compares names in order, so a rename or a reorder also emits macroNamesChanged.
  if (names != names_) {
    names_ = names;
    emit macroNamesChanged(names_);
  }
}

namespace {

// A macro's events as its file gives them, with what was wrong with the file.
struct MacroFileRead {
  // Empty when the file had no usable content or could not be read.
  std::vector<macro::MacroEvent> events;
  std::string unusable;  // the file exists but cannot be read as a macro
  std::string ioError;   // the file could not be read now; it is left as it is
  // Empty when the store gives no path for the guid; then every field is empty and an empty list
  // is shown with no notice.
  fs::path path;
};

// Runs inside a withStore job; it only reads the file.
MacroFileRead readMacroFile(const macro::MacroStore& store, const std::string& guid) {
  MacroFileRead result;
  const auto path = store.macroFilePath(guid);
  if (!path) {
    return result;
  }
  result.path = *path;
  const profiles::ReadResult read = profiles::CJsonFile().ReadChecked(*path);
  // These outcomes exclude each other; if none of them holds, the result keeps no events.
  if (read.unusable()) {
    result.unusable = read.error;
  } else if (read.ioFailed()) {
    result.ioError = read.error;
  } else if (read.ok()) {
    result.events = macro::eventsFromDocument(read.value);
  }
  return result;
}

}  // namespace

void MacroSection::loadMacro() {
  if (isRecording()) {
    return;
  }
  const int index = selectedMacro();
  // An empty shownGuid_ then means that no macro is shown, which save() checks.
  const std::string guid = index >= 0 ? entries_[static_cast<std::size_t>(index)].guid : "";
  // The macro shown is read again (the list was re-read): it stays on screen and editable
  // meanwhile, and what is read replaces it only when no edit came between.
  const bool again = index >= 0 && guid == shownGuid_ && !loadingEvents_;
  if (!again) {
    // Another macro: until its file is read the list shows nothing and takes no edit (an edit
    // would be saved over it with the events of the one shown before).
    events_->setEvents({});
    shownGuid_ = guid;
    // While true, save(), the context menu, insertions and recording do nothing, and
    // updateEnabled() disables the event controls.
    loadingEvents_ = index >= 0;
    updateEnabled();
  }
  if (index < 0) {
    return;
  }
  // A snapshot of the edit counter: every save() increments edits_, so a read that started before
  // a save is thrown away when it returns.
  const int edits = edits_;
  withStore<MacroFileRead>(
      [guid](macro::MacroStore& store, devices::CTarvixUSBDevice&) {
        return readMacroFile(store, guid);
      },
      [this, guid, edits, again](MacroFileRead read) {
        if (guid != shownGuid_ || isRecording() || edits != edits_) {
          return;  // another macro was chosen, or the one shown was edited, meanwhile
        }
        // In this case the re-read result is dropped; the shown events stay until the next load.
        if (again && events_->isAncestorOf(QApplication::focusWidget())) {
          return;  // a delay is being typed: the list is not rebuilt under the user's hands
        }
        showMacro(std::move(read.events), read.unusable, read.ioError, read.path);
      });
}

// Applies a file read. Delays outside 0-65535 are clamped and counted: "70000" becomes "65535".
// The list is rebuilt only when the result differs from what is shown, and the old selection is
// kept but capped at the new last row, so row 7 with five events selects row 4. Each setNotice()
// call replaces the earlier notice, so a clamp notice hides a read notice.
void MacroSection::showMacro(std::vector<macro::MacroEvent> events, const std::string& unusable,
                             const std::string& ioError, const fs::path& path) {
  loadingEvents_ = false;
  if (!unusable.empty()) {
    const QString file = QString::fromStdString(path.string());
    const QString why = QString::fromStdString(unusable);
    setNotice(
        [file, why] {
          //% "%1 cannot be read (%2). Shown empty; kept aside at the next save."
          return qtTrId("macro_file_unreadable_text").arg(file, why);
        },
        true);
  } else if (!ioError.empty()) {
    const QString file = QString::fromStdString(path.string());
    const QString why = QString::fromStdString(ioError);
    setNotice(
        [file, why] {
          //% "%1 cannot be read now (%2). Shown empty; the file is left as it is."
          return qtTrId("macro_file_io_error_text").arg(file, why);
        },
        true);
  }
  int clamped = 0;
  for (macro::MacroEvent& event : events) {
    const std::int64_t value = macro::decimalValue(event.delay);
    if (value < 0 || value > kMaxMacroDelay) {
      event.delay = std::to_string(std::clamp<std::int64_t>(value, 0, kMaxMacroDelay));
      ++clamped;
    }
  }
  if (events != events_->events()) {
    const int selected = events_->selectedRow();
    events_->setEvents(events);
    if (selected >= 0 && !events.empty()) {
      events_->selectRow(std::min(selected, static_cast<int>(events.size()) - 1));
    }
  }
  if (clamped > 0) {
    setNotice(
        [clamped] {
          //% "Delays outside 0-65535 ms (%1) are shown within it; the next change saves them."
          return qtTrId("macro_delays_out_of_range_text").arg(clamped);
        },
        true);
  }
  updateEnabled();
}

namespace {

// A failed Outcome that carries only the error text.
macro::Outcome refusedOutcome(std::string error) {
  macro::Outcome outcome;
  outcome.error = std::move(error);
  return outcome;
}

// Used when the guid is no longer in the store that the job reads again.
constexpr const char* kMacroGone = "the macro was deleted by another program";

}  // namespace

void MacroSection::save() {
  // Saving while a file read is pending or with no macro shown would overwrite the file with a
  // list that belongs to no macro.
  if (selectedMacro() < 0 || loadingEvents_ || shownGuid_.empty()) {
    return;
  }
  // Marks every file read in flight as stale (see loadMacro()).
  ++edits_;
  const std::string guid = shownGuid_;
  std::vector<macro::MacroEvent> events = events_->events();
  withStore<macro::Outcome>(
      [guid, events = std::move(events)](macro::MacroStore& store, devices::CTarvixUSBDevice&) {
        // The macro is looked up by guid inside the job, because its index can shift when other
        // macros are deleted.
        const auto index = store.indexOf(guid);
        return index ? store.saveEvents(*index, events) : refusedOutcome(kMacroGone);
      },
      [this](macro::Outcome outcome) {
        if (!outcome) {
          const QString why = QString::fromStdString(outcome.error);
          setNotice(
              [why] {
                //% "The macro could not be saved: %1"
                return qtTrId("macro_save_failed_text").arg(why);
              },
              true);
        } else if (outcome.keptCorrupt) {
          const QString kept = QString::fromStdString(outcome.keptCorrupt->string());
          setNotice(
              [kept] {
                //% "An unreadable macro file was kept as %1."
                return qtTrId("macro_kept_aside_text").arg(kept);
              },
              true);
        }
      });
}

namespace {

// An added or imported macro: the outcome and the new macro's identifier.
struct AddedMacro {
  macro::Outcome outcome;
  std::string guid;
};

// Turns the outcome's index into a guid through a fresh list of the store. An index out of range
// leaves the guid empty, and the list is then reloaded with nothing selected.
AddedMacro withNewGuid(const macro::MacroStore& store, macro::Outcome outcome) {
  AddedMacro added{std::move(outcome), {}};
  if (added.outcome) {
    const auto entries = store.list();
    if (added.outcome.index < entries.size()) {
      added.guid = entries[added.outcome.index].guid;
    }
  }
  return added;
}

}  // namespace

void MacroSection::addMacro() {
  withStore<AddedMacro>([](macro::MacroStore& store,
                           devices::CTarvixUSBDevice&) { return withNewGuid(store, store.add()); },
                        [this](AddedMacro added) {
                          if (!added.outcome) {
                            const QString why = QString::fromStdString(added.outcome.error);
                            setNotice(
                                [why] {
                                  //% "No macro was added: %1"
                                  return qtTrId("macro_add_failed_text").arg(why);
                                },
                                true);
                            return;
                          }
                          loadList(added.guid.empty() ? std::nullopt : std::optional(added.guid));
                        });
}

void MacroSection::renameMacro() {
  const int index = selectedMacro();
  // Trimmed, so a name of spaces only counts as blank and is ignored.
  const std::string name = nameEdit_->text().trimmed().toStdString();
  if (index < 0 || profiles::isBlankName(name)) {
    return;
  }
  // Checked against the cached entries_, before any file work is done.
  if (macro::nameTaken(entries_, name)) {
    shell::showMessage(this, "message_text_5", false);
    return;
  }
  const std::string guid = entries_[static_cast<std::size_t>(index)].guid;
  withStore<macro::Outcome>(
      [guid, name](macro::MacroStore& store, devices::CTarvixUSBDevice&) {
        const auto at = store.indexOf(guid);
        return at ? store.rename(*at, name) : refusedOutcome(kMacroGone);
      },
      [this, guid](macro::Outcome outcome) {
        if (!outcome) {
          const QString why = QString::fromStdString(outcome.error);
          setNotice(
              [why] {
                //% "The macro was not renamed: %1"
                return qtTrId("macro_rename_failed_text").arg(why);
              },
              true);
          // Reloads either way with the same guid, so the macro stays selected after a failure
          // too.
          loadList(guid);
          return;
        }
        nameEdit_->clear();
        loadList(guid);
      });
}

namespace {

// A deletion and, when the selected profile's keys changed, their writing to the device.
struct DeletionDone {
  macro::MacroDeletionReport report;
  std::string writeProblem;  // the keys could not be written to the device
};

}  // namespace

void MacroSection::deleteMacro() {
  const int index = selectedMacro();
  if (index < 0) {
    return;
  }
  // showMessage() returns 1 when the user confirms.
  if (shell::showMessage(this, "message_text_4", true) != 1) {
    return;
  }
  macro::MacroDeletionRequest request;
  request.kind = context().kind;
  request.index = static_cast<std::size_t>(index);
  // The request carries both the index and the guid the user saw.
  request.expectedGuid = entries_[static_cast<std::size_t>(index)].guid;
  runDeletion(request);
}

// Called again with currentUseConfirmed set when the first attempt asks for consent.
void MacroSection::runDeletion(const macro::MacroDeletionRequest& request) {
  withStore<DeletionDone>(
      [request](macro::MacroStore& store, devices::CTarvixUSBDevice& model) {
        DeletionDone done{macro::deleteMacroWithRepair(store, request), {}};
        // Only a change to the keys of the selected profile writes to the device; its failure goes
        // into writeProblem and does not undo the deletion.
        if (done.report.currentProfileChanged()) {
          // The keys of the selected profile now play other macro numbers: the device gets
          // its key table and macros again, or it would play what its keys no longer say.
          const devices::ApplyOutcome outcome = devices::writeKeysAfterProfileRepair(model);
          if (!outcome.ok()) {
            done.writeProblem = devices::describeOutcome(outcome);
          }
        }
        return done;
      },
      [this, request](DeletionDone done) {
        deletionFinished(request, done.report, done.writeProblem);
      });
}

void MacroSection::deletionFinished(const macro::MacroDeletionRequest& request,
                                    const macro::MacroDeletionReport& report,
                                    const std::string& writeProblem) {
  // Asks for consent; on yes the deletion runs again, and on no nothing changes and the list is
  // not reloaded.
  if (report.status == macro::MacroDeletionStatus::NeedsConsent) {
    if (shell::showMessage(this, "message_text_2", true) == 1) {
      macro::MacroDeletionRequest confirmed = request;
      confirmed.currentUseConfirmed = true;
      runDeletion(confirmed);
    }
    return;
  }
  if (!report.deleted()) {
    const QString why = QString::fromStdString(report.error);
    setNotice(
        [why] {
          //% "The macro was not deleted: %1"
          return qtTrId("macro_delete_failed_text").arg(why);
        },
        true);
    loadList(request.expectedGuid);
    return;
  }
  // Only one notice is shown, in this order: write problem, skipped profiles, kept-aside file, and
  // otherwise the notice is cleared.
  if (!writeProblem.empty()) {
    const QString why = QString::fromStdString(writeProblem);
    setNotice(
        [why] {
          //% "The keys were repaired but not written to the device: %1"
          return qtTrId("macro_delete_write_failed_text").arg(why);
        },
        true);
  } else if (!report.skipped.empty()) {
    const int skipped = static_cast<int>(report.skipped.size());
    setNotice(
        [skipped] {
          //% "Profiles that could not be read keep the old macro numbers: %1"
          return qtTrId("macro_delete_skipped_text").arg(skipped);
        },
        true);
  } else if (report.keptCorrupt) {
    const QString kept = QString::fromStdString(report.keptCorrupt->string());
    setNotice([kept] { return qtTrId("macro_kept_aside_text").arg(kept); }, true);
  } else {
    setNotice({}, false);
  }
  // The deleted macro is gone, so the reload selects nothing.
  loadList();
}

void MacroSection::importMacro() {
  // Checked before the dialog, so no file is chosen that could not be stored.
  if (!folder_) {
    return;
  }
  const QString path = chooseFile(this, false, QString());
  if (path.isEmpty()) {
    return;
  }
  withStore<AddedMacro>(
      [source = path.toStdString()](macro::MacroStore& store, devices::CTarvixUSBDevice&) {
        return withNewGuid(store, store.importMacro(source));
      },
      [this](AddedMacro added) {
        if (!added.outcome) {
          const QString why = QString::fromStdString(added.outcome.error);
          setNotice(
              [why] {
                //% "The file was not imported: %1"
                return qtTrId("macro_import_failed_text").arg(why);
              },
              true);
          return;
        }
        setNotice({}, false);
        loadList(added.guid.empty() ? std::nullopt : std::optional(added.guid));
      });
}

void MacroSection::exportMacro() {
  const int index = selectedMacro();
  if (index < 0) {
    return;
  }
  // Copied, so the guid and name stay those of the chosen macro even if a reload replaces entries_
  // while the modal dialog is open.
  const macro::MacroEntry entry = entries_[static_cast<std::size_t>(index)];
  const QString suggested = QString::fromStdString(entry.name) + QStringLiteral(".mac");
  const QString path = chooseFile(this, true, suggested);
  if (path.isEmpty()) {
    return;
  }
  withStore<macro::Outcome>(
      [guid = entry.guid, target = path.toStdString()](macro::MacroStore& store,
                                                       devices::CTarvixUSBDevice&) {
        const auto at = store.indexOf(guid);
        return at ? store.exportMacro(*at, target) : refusedOutcome(kMacroGone);
      },
      [this, path](macro::Outcome outcome) {
        if (!outcome) {
          const QString why = QString::fromStdString(outcome.error);
          setNotice(
              [why] {
                //% "The macro was not exported: %1"
                return qtTrId("macro_export_failed_text").arg(why);
              },
              true);
          return;
        }
        setNotice(
            [path] {
              //% "The macro was exported to %1."
              return qtTrId("macro_exported_text").arg(path);
            },
            false);
      });
}

// ---- editing the events ----

void MacroSection::moveSelected(int to) {
  const int from = events_->selectedRow();
  if (from < 0) {
    return;
  }
  // The target is clamped to the list, e.g. Bottom with five rows moves to 4.
  events_->moveEvent(from, std::clamp(to, 0, events_->count() - 1));
  save();
}

void MacroSection::deleteSelected() {
  const int row = events_->selectedRow();
  if (row < 0) {
    return;
  }
  events_->removeEvent(row);
  // Selects the row that moved into the same place, or the new last row; when the list became
  // empty, this asks for row -1.
  events_->selectRow(std::min(row, events_->count() - 1));
  save();
  updateEnabled();
}

void MacroSection::deleteAll() {
  if (selectedMacro() < 0) {
    return;
  }
  // The emptied list is then saved as the macro's events.
  events_->clear();
  save();
  updateEnabled();
}

// Inserts the events one after another at the chosen place, moving the selection with them, then
// saves once.
void MacroSection::insertMouseEvents(std::vector<macro::MacroEvent> inserted) {
  if (selectedMacro() < 0 || isRecording() || loadingEvents_) {
    return;
  }
  // After the selected row, after the first when none is selected, at 0 in an empty list.
  int position = events_->count() == 0 ? 0 : std::max(events_->selectedRow(), 0) + 1;
  for (const macro::MacroEvent& event : inserted) {
    events_->insertEvent(position, event);
    events_->selectRow(position);
    ++position;
  }
  save();
  updateEnabled();
}

void MacroSection::insertMove(int type, bool down, const QLineEdit* distance) {
  macro::MacroEvent event;
  event.type = type;
  // The device takes one byte: 300 moves 44.
  event.button = distance->text().toLongLong() & 0xFF;
  event.action = std::string(down ? macro::kActionDown : macro::kActionUp);
  // The move waits the fixed delay, read as it stands now.
  event.delay = std::to_string(fixedDelay_);
  insertMouseEvents({event});
}

// ---- recording ----

std::uint16_t MacroSection::readFixedDelay() {
  // Empty text reads 0, and six digits can reach 999999; the clamp brings that to 65535, and the
  // field is rewritten with the value used.
  const qlonglong typed = fixedEdit_->text().toLongLong();
  if (typed > kMaxMacroDelay) {
    //% "A delay can be at most 65535 ms; the longer one was set to 65535 ms."
    setNotice([] { return qtTrId("macro_delay_clamped_text"); }, true);
  }
  fixedDelay_ = static_cast<int>(std::clamp<qlonglong>(typed, 0, kMaxMacroDelay));
  fixedEdit_->setText(QString::number(fixedDelay_));
  return static_cast<std::uint16_t>(fixedDelay_);
}

void MacroSection::startRecording(CaptureMode mode, DelayMode delay) {
  if (selectedMacro() < 0 || isRecording() || loadingEvents_) {
    return;
  }
  // Read again here, so a value typed but not yet confirmed counts for this run.
  const std::uint16_t fixedDelay = readFixedDelay();
  // The recorder can refuse, e.g. an insert mode with no event row selected; then nothing is
  // locked.
  if (!recorder_->start(mode, delay, fixedDelay, window(), stop_)) {
    return;
  }
  lockForRecording(true);
  emit recordingChanged(true);
}

void MacroSection::stopRecording() {
  recorder_->stop();
}

void MacroSection::recordingFinished() {
  lockForRecording(false);
  // Events recorded during the run are written here, once, as the whole list.
  save();
  updateEnabled();
  emit recordingChanged(false);
}

// Shows Stop instead of Start and disables the section's editing controls. The device selector and
// the profile widget outside the section are disabled too, and their earlier states are kept in
// lockedOutside_ as QPointers. Unlocking restores those states, skips widgets that were destroyed
// meanwhile, and so never enables a widget that was disabled before the recording.
void MacroSection::lockForRecording(bool locked) {
  start_->setVisible(!locked);
  stop_->setVisible(locked);
  for (QWidget* widget :
       {static_cast<QWidget*>(nameTab_), static_cast<QWidget*>(events_),
        static_cast<QWidget*>(measured_), static_cast<QWidget*>(fixed_),
        static_cast<QWidget*>(ignore_), static_cast<QWidget*>(fixedEdit_), moveLayout_}) {
    widget->setEnabled(!locked);
  }
  for (QWidget* button : {up_, down_, top_, bottom_, deleteEvent_}) {
    button->setEnabled(!locked);
  }
  deleteAll_->setEnabled(!locked);
  if (locked) {
    // The device selector and this page's profiles: switching either while recording would
    // leave the recording without its page.
    lockedOutside_.clear();
    QWidget* top = window();
    if (auto* selector = top->findChild<QWidget*>(QStringLiteral("device_select_layout"))) {
      lockedOutside_.emplace_back(selector, selector->isEnabled());
    }
    // Stops at the nearest ancestor that holds a profile widget.
    for (QWidget* ancestor = parentWidget(); ancestor != nullptr;
         ancestor = ancestor->parentWidget()) {
      if (auto* profiles = ancestor->findChild<CDeviceProfileUI*>()) {
        lockedOutside_.emplace_back(profiles, profiles->isEnabled());
        break;
      }
    }
    for (auto& [widget, enabled] : lockedOutside_) {
      widget->setEnabled(false);
    }
  } else {
    for (auto& [widget, enabled] : lockedOutside_) {
      if (QWidget* w = widget.data()) {
        w->setEnabled(enabled);
      }
    }
    lockedOutside_.clear();
  }
}

void MacroSection::arrange(bool wide) {
  // The grid is rebuilt only when the layout changes, or on the first call.
  if (arranged_ && wide == wide_) {
    return;
  }
  arranged_ = true;
  wide_ = wide;
  grid_->removeWidget(nameTab_);
  grid_->removeWidget(actionLayout_);
  grid_->removeWidget(sidePanel_);
  grid_->addWidget(nameTab_, 0, 0);
  grid_->addWidget(actionLayout_, 0, 1);
  // Wide (the keyboard page, little height): three columns. Narrow (beside the mouse drawing):
  // the recording controls under the lists.
  if (wide) {
    grid_->addWidget(sidePanel_, 0, 2);
    grid_->setRowStretch(1, 0);
  } else {
    // Narrow: the side panel spans both columns of row 1.
    grid_->addWidget(sidePanel_, 1, 0, 1, 2);
  }
  grid_->setColumnStretch(1, 1);
  grid_->setColumnStretch(2, 0);
  grid_->setRowStretch(0, 1);
  // The lists and the record button speak for themselves; the moves get their title where
  // there is height for it.
  for (QLabel* title : {listTitle_, eventsTitle_, recordTitle_}) {
    title->setVisible(false);
  }
  moveTitle_->setVisible(!wide);
}

// The width three columns need: the two fixed-width panels (196 and 272) plus the event list, two
// spacings and the margins, e.g. 196 + kEventListWidth + 272 + 2×12 with zero margins.
int MacroSection::wideWidth() const {
  const QMargins margins = layout()->contentsMargins();
  return nameTab_->minimumWidth() + kEventListWidth + sidePanel_->minimumWidth() +
         2 * std::max(grid_->horizontalSpacing(), 0) + margins.left() + margins.right();
}

void MacroSection::resizeEvent(QResizeEvent* event) {
  arrange(event->size().width() >= wideWidth());
  DeviceSection::resizeEvent(event);
}

void MacroSection::hideEvent(QHideEvent* event) {
  // Recording belongs to the section shown; leaving it ends the recording.
  recorder_->stop();
  DeviceSection::hideEvent(event);
}

void MacroSection::showMenu(const QPoint& globalPos) {
  if (selectedMacro() < 0 || isRecording() || loadingEvents_) {
    return;
  }
  // Recording before, after or in place of an event needs a selected row; the mouse insert items
  // need none.
  const bool rowSelected = events_->selectedRow() >= 0;
  for (QAction* action : menu_->findChildren<QAction*>()) {
    const QString name = action->objectName();
    if (name.startsWith(QLatin1String("redio_")) || name == QLatin1String("macro_action_edit")) {
      action->setEnabled(rowSelected);
    }
  }
  menu_->popup(globalPos);
}

void MacroSection::updateEnabled() {
  // During a recording, lockForRecording() alone decides what is enabled.
  if (isRecording()) {
    return;
  }
  const bool selected = selectedMacro() >= 0;
  const bool editable = selected && !loadingEvents_;
  actionLayout_->setEnabled(editable);
  moveLayout_->setEnabled(editable);
  start_->setEnabled(editable);
  export_->setEnabled(selected);
  remove_->setEnabled(selected);
  rename_->setEnabled(selected);
  // No new macro once kMaxMacros exist.
  add_->setEnabled(entries_.size() < macro::kMaxMacros);
  const int row = events_->selectedRow();
  const int count = events_->count();
  up_->setEnabled(row > 0);
  top_->setEnabled(row > 0);
  // Down and Bottom need a row below the selected one: with 5 rows, rows 0 to 3.
  down_->setEnabled(row >= 0 && row < count - 1);
  bottom_->setEnabled(row >= 0 && row < count - 1);
  deleteEvent_->setEnabled(row >= 0);
  deleteAll_->setEnabled(count > 0);
}

// The text is kept as a function so retranslate() can rebuild it in a new language; an empty
// function hides the notice. problem chooses the warning colour over the success colour.
void MacroSection::setNotice(std::function<QString()> text, bool problem) {
  noticeText_ = std::move(text);
  notice_->setStyleSheet(problem ? QStringLiteral("color: #f0b429;")
                                 : QStringLiteral("color: #3cc47c;"));
  notice_->setText(noticeText_ ? noticeText_() : QString());
  notice_->setVisible(static_cast<bool>(noticeText_));
}

void MacroSection::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
  }
  DeviceSection::changeEvent(event);
}

void MacroSection::retranslate() {
  //% "Macros"
  listTitle_->setText(qtTrId("macro_list_title_text"));
  //% "Events"
  eventsTitle_->setText(qtTrId("macro_events_title_text"));
  //% "Recording"
  recordTitle_->setText(qtTrId("macro_record_title_text"));
  //% "Insert a mouse move"
  moveTitle_->setText(qtTrId("macro_move_title_text"));
  //% "New macro"
  add_->setToolTip(qtTrId("macro_add_tip"));
  //% "+ adds a macro"
  macroList_->setPlaceholderText(qtTrId("macro_list_empty_text"));
  //% "Delete the macro"
  remove_->setToolTip(qtTrId("macro_delete_tip"));
  //% "Import…"
  import_->setText(qtTrId("macro_import_text"));
  //% "Export…"
  export_->setText(qtTrId("macro_export_text"));
  //% "New name"
  nameEdit_->setPlaceholderText(qtTrId("macro_name_placeholder_text"));
  //% "Rename"
  rename_->setText(qtTrId("macro_rename_text"));
  //% "Move up"
  up_->setToolTip(qtTrId("macro_up_tip"));
  //% "Move down"
  down_->setToolTip(qtTrId("macro_down_tip"));
  //% "Move to the top"
  top_->setToolTip(qtTrId("macro_top_tip"));
  //% "Move to the bottom"
  bottom_->setToolTip(qtTrId("macro_bottom_tip"));
  //% "Delete the event"
  deleteEvent_->setToolTip(qtTrId("macro_delete_event_tip"));
  //% "Clear"
  deleteAll_->setText(qtTrId("macro_delete_all_text"));
  //% "Start recording"
  start_->setText(qtTrId("macro_start_record_text"));
  //% "Stop recording"
  stop_->setText(qtTrId("macro_stop_record_text"));
  //% "Record delays"
  measured_->setText(qtTrId("macro_delay_measured_text"));
  //% "Fixed delay"
  fixed_->setText(qtTrId("macro_delay_fixed_text"));
  //% "No delays"
  ignore_->setText(qtTrId("macro_delay_none_text"));
  //% "Insert a move to the left by this distance"
  moveLeft_->setToolTip(qtTrId("macro_move_left_tip"));
  //% "Insert a move to the right by this distance"
  moveRight_->setToolTip(qtTrId("macro_move_right_tip"));
  //% "Insert a move upwards by this distance"
  moveUp_->setToolTip(qtTrId("macro_move_up_tip"));
  //% "Insert a move downwards by this distance"
  moveDown_->setToolTip(qtTrId("macro_move_down_tip"));

  // In the same order as buttonKeys and the menu built in buildMenu(), so names and submenus match
  // by index.
  const QString buttonNames[] = {qtTrId("mouse_key_left"), qtTrId("mouse_key_right"),
                                 qtTrId("mouse_key_middle"), qtTrId("mouse_key_forward"),
                                 qtTrId("mouse_key_back")};
  const char* buttonKeys[] = {"left", "right", "middle", "forward", "back"};
  for (int i = 0; i < 5; ++i) {
    if (auto* sub =
            menu_->findChild<QMenu*>(QStringLiteral("%1_menu").arg(QLatin1String(buttonKeys[i])))) {
      //% "Insert %1"
      sub->setTitle(qtTrId("macro_menu_insert_text").arg(buttonNames[i]));
      // Each action is told apart by the suffix of the name buildMenu() gave it; "click" takes the
      // last branch.
      for (QAction* action : sub->actions()) {
        const QString name = action->objectName();
        if (name.endsWith(QLatin1String("_down"))) {
          //% "Press"
          action->setText(qtTrId("macro_action_down_text"));
        } else if (name.endsWith(QLatin1String("_up"))) {
          //% "Release"
          action->setText(qtTrId("macro_action_up_text"));
        } else {
          //% "Click (press and release)"
          action->setText(qtTrId("macro_menu_click_text"));
        }
      }
    }
  }
  for (const char* name : {"redio_previous_menu", "redio_later_menu"}) {
    if (auto* sub = menu_->findChild<QMenu*>(QString::fromLatin1(name))) {
      if (qstrcmp(name, "redio_previous_menu") == 0) {
        //% "Record before this event"
        sub->setTitle(qtTrId("macro_menu_record_before_text"));
      } else {
        //% "Record after this event"
        sub->setTitle(qtTrId("macro_menu_record_after_text"));
      }
      for (QAction* action : sub->actions()) {
        const QString actionName = action->objectName();
        if (actionName.endsWith(QLatin1String("record_time"))) {
          action->setText(qtTrId("macro_delay_measured_text"));
        } else if (actionName.endsWith(QLatin1String("constant_time"))) {
          action->setText(qtTrId("macro_delay_fixed_text"));
        } else {
          action->setText(qtTrId("macro_delay_none_text"));
        }
      }
    }
  }
  if (auto* replace = menu_->findChild<QAction*>(QStringLiteral("macro_action_edit"))) {
    //% "Replace with the next key pressed"
    replace->setText(qtTrId("macro_menu_replace_text"));
  }
  events_->retranslate();
  // Rebuilds the notice shown in the new language.
  if (noticeText_) {
    notice_->setText(noticeText_());
  }
}

}  // namespace zr::pages
