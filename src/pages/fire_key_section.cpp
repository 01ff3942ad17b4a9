/*
 * Builds the mouse's fire-key editor. The gun buttons pick one of macro::kGunCount sequences, and
 * a two-row grid plus the arrow buttons pick a shot, which three number edits and two direction
 * boxes hold. Choosing a gun or shot calls showShot, which reads that shot through withStore on
 * the model's worker and fills the edits; finishing an edit or clicking a direction calls
 * writeShot for the same gun_ and shot_. Reset, import and export act on the chosen gun's file,
 * while saveToMouse posts a separate device edit. Every outcome ends in setNotice, whose stored
 * text function lets retranslate redraw the notice.
 */
#include "pages/fire_key_section.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/devices/mouse_device.h"
#include "core/profiles/data_folders.h"
#include "core/protocol/result_codes.h"
#include "pages/device_operations.h"
#include "pages/model_edits.h"
#include "shell/message_window.h"

namespace zr::pages {
namespace {

// One chooser for every FireKeySection, held in a function-local static so it exists on first use;
// an empty function means the real file dialogs are used.
FireKeySection::FileChooser& chooserOverride() {
  static FireKeySection::FileChooser chooser;
  return chooser;
}

// Import starts from no path and ignores suggested; export offers suggested as the file name. A
// cancelled dialog returns an empty string, which the callers treat as nothing to do.
QString chooseFile(QWidget* parent, bool save, const QString& suggested) {
  if (chooserOverride()) {
    return chooserOverride()(parent, save, suggested);
  }
  //% "Fire-key files (*.shoot *.Shoot)"
  const QString filter = qtTrId("fire_key_file_filter_text");
  if (save) {
    //% "Export the fire-key sequence"
    return QFileDialog::getSaveFileName(parent, qtTrId("fire_key_export_title"), suggested, filter);
  }
  //% "Import a fire-key sequence"
  return QFileDialog::getOpenFileName(parent, qtTrId("fire_key_import_title"), QString(), filter);
}

// The validator is a child of the edit, so it is deleted with it; it limits typed text to 0..max,
// e.g. 0..255 for the offsets and 0..65535 for the delay.
QLineEdit* numberEdit(const char* name, int max, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setValidator(new QIntValidator(0, max, edit));
  edit->setFixedWidth(72);
  edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return edit;
}

// Shared by ensureFiles and writeShot, since both may report a file that was kept aside.
QString keptAsideText(const QString& kept) {
  //% "A fire-key file could not be read; it was kept as %1 and the default is used."
  return qtTrId("fire_key_kept_aside_text").arg(kept);
}

// The number an edit holds; an empty edit counts as 0.
int numberOf(const QLineEdit* edit, int max) {
  // toInt yields 0 for empty or non-numeric text, and clamp keeps the number in range before the
  // narrowing casts in writeShot: text "300" with max 255 gives 255.
  return std::clamp(edit->text().toInt(), 0, max);
}

}  // namespace

// All widgets are built before the folder check, so retranslate and setNotice can use them even
// when the section ends up disabled.
FireKeySection::FireKeySection(const PageContext& context, QWidget* parent)
    : DeviceSection(context, parent) {
  setObjectName(QStringLiteral("fire_key_section"));
  // userDeviceFolder fills error when it returns no folder; that text goes into the notice below.
  std::string error;
  userFolder_ = profiles::userDeviceFolder(DeviceKind::Mouse, &error);
  programData_ = profiles::programDataFolder();

  guns_ = new QButtonGroup(this);
  auto* gunRow = new QHBoxLayout;
  gunRow->setSpacing(8);
  // Button ids equal gun indexes, so idClicked hands selectGun the index directly; the shot grid
  // below does the same.
  for (int g = 0; g < macro::kGunCount; ++g) {
    auto* button = new QPushButton(this);
    button->setObjectName(QStringLiteral("shoot_gun_op_%1").arg(g));
    button->setCheckable(true);
    guns_->addButton(button, g);
    gunButtons_[static_cast<std::size_t>(g)] = button;
    gunRow->addWidget(button);
  }
  gunRow->addStretch(1);
  previous_ = new QPushButton(QStringLiteral("‹"), this);
  previous_->setObjectName(QStringLiteral("bullet_selected_prev"));
  next_ = new QPushButton(QStringLiteral("›"), this);
  next_->setObjectName(QStringLiteral("bullet_selected_next"));
  for (QPushButton* b : {previous_, next_}) {
    b->setFixedWidth(32);
    b->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 0; }"));
  }
  shotIndex_ = new QLabel(this);
  shotIndex_->setObjectName(QStringLiteral("bullet_select_index"));
  shotIndex_->setAlignment(Qt::AlignCenter);
  shotIndex_->setMinimumWidth(28);
  gunRow->addWidget(previous_);
  gunRow->addWidget(shotIndex_);
  gunRow->addWidget(next_);

  shots_ = new QButtonGroup(this);
  auto* shotGrid = new QGridLayout;
  shotGrid->setHorizontalSpacing(4);
  shotGrid->setVerticalSpacing(4);
  // Shots fill two rows of kShotCount / 2 buttons each: with kShotCount 30 there are 15 per row,
  // so button s = 16 sits at row 1, column 1.
  constexpr int kPerRow = macro::kShotCount / 2;
  for (int s = 0; s < macro::kShotCount; ++s) {
    auto* button = new QPushButton(QString::number(s + 1), this);
    button->setObjectName(QStringLiteral("bullet_op_%1").arg(s));
    button->setCheckable(true);
    button->setMinimumWidth(24);
    button->setFixedHeight(24);
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 0; min-height: 0; }"));
    shots_->addButton(button, s);
    shotButtons_[static_cast<std::size_t>(s)] = button;
    shotGrid->addWidget(button, s / kPerRow, s % kPerRow);
  }

  editLayout_ = new QWidget(this);
  editLayout_->setObjectName(QStringLiteral("bullet_edit_layout"));
  horizontalTitle_ = new QLabel(editLayout_);
  verticalTitle_ = new QLabel(editLayout_);
  delayTitle_ = new QLabel(editLayout_);
  delayUnit_ = new QLabel(editLayout_);
  delayUnit_->setProperty("role", QStringLiteral("dim"));
  left_ = new QCheckBox(editLayout_);
  left_->setObjectName(QStringLiteral("bullet_x_check"));
  up_ = new QCheckBox(editLayout_);
  up_->setObjectName(QStringLiteral("bullet_y_check"));
  x_ = numberEdit("bullet_x_eidt", 255, editLayout_);
  y_ = numberEdit("bullet_y_eidt", 255, editLayout_);
  delay_ = numberEdit("bullet_delay_eidt", 65535, editLayout_);
  auto* edits = new QGridLayout(editLayout_);
  edits->setContentsMargins(0, 0, 0, 0);
  edits->setHorizontalSpacing(8);
  edits->setVerticalSpacing(8);
  edits->addWidget(horizontalTitle_, 0, 0);
  edits->addWidget(x_, 0, 1);
  edits->addWidget(left_, 0, 2);
  edits->addWidget(verticalTitle_, 1, 0);
  edits->addWidget(y_, 1, 1);
  edits->addWidget(up_, 1, 2);
  edits->addWidget(delayTitle_, 2, 0);
  edits->addWidget(delay_, 2, 1);
  edits->addWidget(delayUnit_, 2, 2);
  edits->setColumnStretch(2, 1);

  import_ = new QPushButton(this);
  import_->setObjectName(QStringLiteral("shootdate_import_btn"));
  export_ = new QPushButton(this);
  export_->setObjectName(QStringLiteral("shootdate_export_btn"));
  reset_ = new QPushButton(this);
  reset_->setObjectName(QStringLiteral("shootdate_reset_btn"));
  save_ = new QPushButton(this);
  save_->setObjectName(QStringLiteral("shootdate_save_btn"));
  save_->setProperty("role", QStringLiteral("primary"));
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addWidget(import_);
  buttons->addWidget(export_);
  buttons->addWidget(reset_);
  buttons->addStretch(1);
  buttons->addWidget(save_);

  notice_ = new QLabel(this);
  notice_->setObjectName(QStringLiteral("fire_key_status"));
  notice_->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addLayout(gunRow);
  layout->addLayout(shotGrid);
  layout->addSpacing(4);
  layout->addWidget(editLayout_);
  layout->addStretch(1);
  layout->addWidget(notice_);
  layout->addLayout(buttons);

  connect(guns_, &QButtonGroup::idClicked, this, &FireKeySection::selectGun);
  connect(shots_, &QButtonGroup::idClicked, this, &FireKeySection::selectShot);
  // The arrows reuse selectShot, so the grid's checked button moves with them; showShot disables
  // each arrow at its end of the range.
  connect(previous_, &QPushButton::clicked, this, [this] { selectShot(shot_ - 1); });
  connect(next_, &QPushButton::clicked, this, [this] { selectShot(shot_ + 1); });
  for (QLineEdit* edit : {x_, y_, delay_}) {
    // editingFinished also fires when focus merely leaves the edit. The modified flag limits
    // writing to edits the user changed, and clearing it stops a second editingFinished from
    // writing the same value again.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
      if (edit->isModified()) {
        edit->setModified(false);
        writeShot();
      }
    });
  }
  // A direction is written as soon as it is chosen, so it is never lost by going elsewhere.
  for (QCheckBox* check : {left_, up_}) {
    connect(check, &QCheckBox::clicked, this, [this] {
      updateDirectionTexts();
      writeShot();
    });
  }
  connect(reset_, &QPushButton::clicked, this, &FireKeySection::resetGun);
  connect(import_, &QPushButton::clicked, this, &FireKeySection::importFile);
  connect(export_, &QPushButton::clicked, this, &FireKeySection::exportFile);
  connect(save_, &QPushButton::clicked, this, &FireKeySection::saveToMouse);

  retranslate();
  // Without a folder every store action would return early, so the section is disabled and no file
  // is read; gun_ and shot_ stay 0, but no button is checked.
  if (!userFolder_) {
    setEnabled(false);
    setNotice(
        [error] {
          //% "There is no folder for the fire-key files: %1"
          return qtTrId("fire_key_no_folder_text").arg(QString::fromStdString(error));
        },
        true);
    return;
  }
  // The buttons for gun_ and shot_ at 0 are checked directly rather than through selectGun,
  // because ensureFiles ends with its own showShot.
  gunButtons_[0]->setChecked(true);
  shotButtons_[0]->setChecked(true);
  ensureFiles();
}

QString FireKeySection::title() {
  //% "Fire keys"
  return qtTrId("fire_key_section_text");
}

void FireKeySection::setFileChooser(FileChooser chooser) {
  chooserOverride() = std::move(chooser);
}

// The folder paths are copied into the task, so the worker never reads the section's members, and
// a new FireKeyStore is built for each task. With no user folder nothing is posted and done never
// runs, so neither shotShown nor actionFinished follows.
template <typename R>
void FireKeySection::withStore(std::function<R(macro::FireKeyStore&)> work,
                               std::function<void(R)> done) {
  if (!userFolder_) {
    return;
  }
  DeviceOperations::query<R>(
      context().model,
      [folder = *userFolder_, data = programData_,
       work = std::move(work)](devices::CTarvixUSBDevice&) {
        macro::FireKeyStore store(folder, data);
        return work(store);
      },
      this, std::move(done));
}

void FireKeySection::ensureFiles() {
  withStore<macro::Outcome>([](macro::FireKeyStore& store) { return store.ensureFiles(); },
                            [this](macro::Outcome outcome) {
                              // A kept-aside file is reported in preference to a plain failure. In
                              // every case the first shot is read afterwards, so the edits are
                              // filled only once set-up has finished.
                              if (outcome.keptCorrupt) {
                                const QString kept =
                                    QString::fromStdString(outcome.keptCorrupt->string());
                                setNotice([kept] { return keptAsideText(kept); }, true);
                              } else if (!outcome) {
                                const QString why = QString::fromStdString(outcome.error);
                                setNotice(
                                    [why] {
                                      //% "The default fire-key sequences could not be set up: %1"
                                      return qtTrId("fire_key_defaults_failed_text").arg(why);
                                    },
                                    true);
                              }
                              showShot();
                            });
}

void FireKeySection::selectGun(int gun) {
  gun_ = macro::clampGun(gun);
  gunButtons_[static_cast<std::size_t>(gun_)]->setChecked(true);
  showShot();
}

void FireKeySection::selectShot(int shot) {
  shot_ = macro::clampShot(shot);
  shotButtons_[static_cast<std::size_t>(shot_)]->setChecked(true);
  showShot();
}

void FireKeySection::showShot() {
  shotIndex_->setText(QString::number(shot_ + 1));
  previous_->setEnabled(shot_ > 0);
  next_->setEnabled(shot_ < macro::kShotCount - 1);
  // Copied so that the worker reads the shot chosen now, even if the selection changes before the
  // task runs.
  const int gun = gun_;
  const int shot = shot_;
  // Each read gets a new number that its reply carries. If the user picks shot 3 and then shot 4
  // before the first reply, reads 5 and 6 are posted, and the answer to 5 is dropped because
  // shotReads_ is already 6.
  const unsigned read = ++shotReads_;
  withStore<macro::Shot>(
      [gun, shot](macro::FireKeyStore& store) { return store.readShot(gun, shot); },
      [this, read](macro::Shot value) {
        if (read != shotReads_) {
          return;  // a shot was chosen (or the same one again) meanwhile; its own read follows
        }
        x_->setText(QString::number(value.x));
        y_->setText(QString::number(value.y));
        delay_->setText(QString::number(value.delay));
        // Clearing the flags keeps the filled-in values from being taken for a user change on the
        // next editingFinished.
        for (QLineEdit* edit : {x_, y_, delay_}) {
          edit->setModified(false);
        }
        left_->setChecked(value.left);
        up_->setChecked(value.up);
        updateDirectionTexts();
        emit shotShown();
      });
}

void FireKeySection::writeShot() {
  // The shot is built from all three numbers and both boxes as shown now, whichever control
  // triggered the write.
  macro::Shot value;
  value.left = left_->isChecked();
  value.up = up_->isChecked();
  value.x = static_cast<uint8_t>(numberOf(x_, 255));
  value.y = static_cast<uint8_t>(numberOf(y_, 255));
  value.delay = static_cast<uint16_t>(numberOf(delay_, 65535));
  // Captured at call time, so the write lands on the shot that was shown when the user edited it.
  const int gun = gun_;
  const int shot = shot_;
  withStore<macro::Outcome>(
      [gun, shot, value](macro::FireKeyStore& store) { return store.writeShot(gun, shot, value); },
      [this](macro::Outcome outcome) {
        // A failed write is reported in preference to a kept-aside file, and actionFinished is
        // emitted in every case.
        if (!outcome) {
          const QString why = QString::fromStdString(outcome.error);
          setNotice(
              [why] {
                //% "The shot could not be saved: %1"
                return qtTrId("fire_key_write_failed_text").arg(why);
              },
              true);
        } else if (outcome.keptCorrupt) {
          const QString kept = QString::fromStdString(outcome.keptCorrupt->string());
          setNotice([kept] { return keptAsideText(kept); }, true);
        }
        emit actionFinished();
      });
}

void FireKeySection::resetGun() {
  const int gun = gun_;
  // Only the chosen gun's file is reset, and showShot then reloads the shown shot. The notice
  // numbers guns from 1, as the buttons do.
  withStore<macro::Outcome>([gun](macro::FireKeyStore& store) { return store.reset(gun); },
                            [this, gun](macro::Outcome outcome) {
                              if (outcome) {
                                setNotice(
                                    [gun] {
                                      //% "Gun %1 has its default sequence again."
                                      return qtTrId("fire_key_reset_done_text").arg(gun + 1);
                                    },
                                    false);
                              } else {
                                const QString why = QString::fromStdString(outcome.error);
                                setNotice(
                                    [why] {
                                      //% "The default sequence could not be restored: %1"
                                      return qtTrId("fire_key_reset_failed_text").arg(why);
                                    },
                                    true);
                              }
                              showShot();
                              emit actionFinished();
                            });
}

void FireKeySection::importFile() {
  // The path is passed to the store as UTF-8 through toStdString.
  const QString path = chooseFile(this, false, QString());
  if (path.isEmpty()) {
    return;
  }
  const int gun = gun_;
  withStore<macro::Outcome>(
      [gun, source = path.toStdString()](macro::FireKeyStore& store) {
        return store.importFile(gun, source);
      },
      [this, gun, path](macro::Outcome outcome) {
        if (outcome) {
          setNotice(
              [gun, path] {
                //% "%1 is now the sequence of gun %2."
                return qtTrId("fire_key_imported_text").arg(path).arg(gun + 1);
              },
              false);
        } else {
          const QString why = QString::fromStdString(outcome.error);
          setNotice(
              [why] {
                //% "The file was not imported: %1"
                return qtTrId("fire_key_import_failed_text").arg(why);
              },
              true);
        }
        // The shot is reread even after a failure, so the edits show whatever the file now holds.
        showShot();
        emit actionFinished();
      });
}

void FireKeySection::exportFile() {
  // The name offered comes from macro::fireKeyFileName for the chosen gun.
  const QString suggested = QString::fromStdString(macro::fireKeyFileName(gun_));
  const QString path = chooseFile(this, true, suggested);
  if (path.isEmpty()) {
    return;
  }
  const int gun = gun_;
  withStore<macro::Outcome>(
      [gun, target = path.toStdString()](macro::FireKeyStore& store) {
        return store.exportFile(gun, target);
      },
      [this, gun, path](macro::Outcome outcome) {
        if (outcome) {
          setNotice(
              [gun, path] {
                //% "Gun %1 was exported to %2."
                return qtTrId("fire_key_exported_text").arg(gun + 1).arg(path);
              },
              false);
        } else {
          const QString why = QString::fromStdString(outcome.error);
          setNotice(
              [why] {
                //% "The sequence was not exported: %1"
                return qtTrId("fire_key_export_failed_text").arg(why);
              },
              true);
        }
        // Export leaves the gun's file as it was, so unlike import and reset it does not reread
        // the shot.
        emit actionFinished();
      });
}

void FireKeySection::saveToMouse() {
  // An edit still being typed in counts too.
  for (QLineEdit* edit : {x_, y_, delay_}) {
    if (edit->isModified()) {
      edit->setModified(false);
      writeShot();
      break;
    }
  }
  // Disabled until the reply comes, so the sequences are not sent twice. If the edit could not be
  // posted, its reply never comes, so the button is enabled again at once.
  save_->setEnabled(false);
  const bool posted = context().edits->edit<int32_t>(
      [](devices::CTarvixUSBDevice& model) -> int32_t {
        // A model that is not a mouse yields 0 without calling writeFireKeys.
        auto* mouse = dynamic_cast<devices::CTarvixMouseDevice*>(&model);
        return mouse != nullptr ? mouse->writeFireKeys() : 0;
      },
      this,
      [this](int32_t result) {
        save_->setEnabled(true);
        if (result == protocol::kResultOk) {
          //% "The four fire-key sequences are on the mouse."
          setNotice([] { return qtTrId("fire_key_saved_text"); }, false);
        } else {
          //% "The fire-key sequences did not reach the mouse. Check that the mouse is connected."
          setNotice([] { return qtTrId("fire_key_save_failed_text"); }, true);
          // A failed send is also shown in a message window, besides the notice line.
          shell::showMessageText(this, qtTrId("fire_key_save_failed_text"), false);
        }
        emit actionFinished();
      });
  if (!posted) {
    save_->setEnabled(true);
  }
}

void FireKeySection::setNotice(std::function<QString()> text, bool problem) {
  // Kept as a function rather than as text, so that retranslate can ask it again; an empty
  // function leaves the line blank.
  noticeText_ = std::move(text);
  // Problem notices and success notices are styled differently.
  notice_->setStyleSheet(problem ? QStringLiteral("color: #f0b429;")
                                 : QStringLiteral("color: #3cc47c;"));
  notice_->setText(noticeText_ ? noticeText_() : QString());
}

// Each box's text names the direction it currently selects, so the text changes with the check
// state.
void FireKeySection::updateDirectionTexts() {
  if (left_->isChecked()) {
    //% "To the left"
    left_->setText(qtTrId("mouse_move_to_left_text"));
  } else {
    //% "To the right"
    left_->setText(qtTrId("mouse_move_to_right_text"));
  }
  if (up_->isChecked()) {
    //% "Upwards"
    up_->setText(qtTrId("mouse_move_to_up_text"));
  } else {
    //% "Downwards"
    up_->setText(qtTrId("mouse_move_to_down_text"));
  }
}

void FireKeySection::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
  }
  DeviceSection::changeEvent(event);
}

void FireKeySection::retranslate() {
  // The labels count guns from 1, while their ids start at 0.
  for (int g = 0; g < macro::kGunCount; ++g) {
    //% "Gun %1"
    gunButtons_[static_cast<std::size_t>(g)]->setText(qtTrId("fire_key_gun_text").arg(g + 1));
  }
  //% "Previous shot"
  previous_->setToolTip(qtTrId("fire_key_previous_shot_tip"));
  //% "Next shot"
  next_->setToolTip(qtTrId("fire_key_next_shot_tip"));
  //% "Sideways"
  horizontalTitle_->setText(qtTrId("fire_key_horizontal_text"));
  //% "Up or down"
  verticalTitle_->setText(qtTrId("fire_key_vertical_text"));
  //% "Wait after the shot"
  delayTitle_->setText(qtTrId("fire_key_delay_text"));
  //% "ms"
  delayUnit_->setText(qtTrId("fire_key_delay_unit_text"));
  //% "Import…"
  import_->setText(qtTrId("fire_key_import_text"));
  //% "Export…"
  export_->setText(qtTrId("fire_key_export_text"));
  //% "Reset gun"
  reset_->setText(qtTrId("fire_key_reset_text"));
  //% "Save to mouse"
  save_->setText(qtTrId("fire_key_save_text"));
  // Direction texts and the notice depend on state, so they are rebuilt from that state rather
  // than set from fixed strings.
  updateDirectionTexts();
  if (noticeText_) {
    notice_->setText(noticeText_());
  }
}

}  // namespace zr::pages
