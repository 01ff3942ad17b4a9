#include "pages/profile_control.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "core/devices/profile_application.h"
#include "core/profiles/data_folders.h"
#include "core/profiles/lighting_files.h"
#include "core/protocol/result_codes.h"
#include "pages/model_edits.h"
#include "shell/message_window.h"
#include "shell/text_ids.h"

namespace zr::pages {
namespace {

QString defaultChooseFile(QWidget* parent, bool save, const QString& suggested,
                          const QString& filter) {
  return save ? QFileDialog::getSaveFileName(parent, QString(), suggested, filter)
              : QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

// Profiles are JSON documents: an exported file keeps that extension, so the import dialog
// (which lists *.json first) finds it again.
QString withJsonExtension(const QString& file) {
  if (file.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive)) {
    return file;
  }
  return file + QStringLiteral(".json");
}

std::filesystem::path toPath(const QString& file) {
  const QByteArray local = QFile::encodeName(file);
  return std::filesystem::path(std::string(local.constData(), static_cast<size_t>(local.size())));
}

// What the device was told, for the GUI thread.
struct ApplyReport {
  devices::ApplyOutcome outcome;
};

}  // namespace

CDeviceProfileUI::CDeviceProfileUI(const PageContext& context, QWidget* parent)
    : QWidget(parent), context_(context), chooseFile_(defaultChooseFile) {
  setObjectName(QStringLiteral("device_profile"));

  // The folders the model uses; the list works on its own when the model has no folder yet.
  std::filesystem::path folder =
      context_.model ? context_.model->userDataFolder() : std::filesystem::path();
  if (folder.empty()) {
    folder = profiles::userDeviceFolder(context_.kind).value_or(std::filesystem::path());
  }
  std::filesystem::path defaults =
      context_.model ? context_.model->defaultDataFile() : std::filesystem::path();
  if (defaults.empty()) {
    defaults = profiles::defaultProfilePath(context_.kind).value_or(std::filesystem::path());
  }
  list_ = std::make_unique<profiles::ProfileList>(context_.kind, folder, defaults);

  combo_ = new QComboBox(this);
  combo_->setObjectName(QStringLiteral("device_profile_combo"));
  combo_->setFixedWidth(150);
  combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  nameEdit_ = new QLineEdit(this);
  nameEdit_->setObjectName(QStringLiteral("device_profile_name_edit"));
  nameEdit_->setFixedWidth(120);
  nameEdit_->setMaxLength(64);
  saveName_ = new QToolButton(this);
  saveName_->setObjectName(QStringLiteral("device_profile_edit_save_btn"));
  saveName_->setCursor(Qt::PointingHandCursor);
  saveName_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  spread_ = new QToolButton(this);
  spread_->setObjectName(QStringLiteral("profile_fun_spread_btn"));
  spread_->setCheckable(true);
  spread_->setCursor(Qt::PointingHandCursor);
  spread_->setToolButtonStyle(Qt::ToolButtonTextOnly);

  // The action menu: a small popup under the spread button. Being a popup, it closes on a
  // click elsewhere or Escape; the button follows its visibility.
  menu_ = new QFrame(this, Qt::Popup);
  menu_->setObjectName(QStringLiteral("profile_menu_layout"));
  menu_->setProperty("role", QStringLiteral("panel"));
  auto* menuLayout = new QVBoxLayout(menu_);
  menuLayout->setContentsMargins(8, 8, 8, 8);
  menuLayout->setSpacing(4);
  add_ = menuButton("device_add_btn");
  copy_ = menuButton("device_copy_btn");
  remove_ = menuButton("device_sub_btn");
  import_ = menuButton("device_import_btn");
  export_ = menuButton("device_export_btn");
  reset_ = menuButton("device_reset_btn");
  for (QToolButton* b : {add_, copy_, remove_, import_, export_, reset_}) {
    menuLayout->addWidget(b);
  }
  menu_->installEventFilter(this);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(combo_);
  layout->addWidget(nameEdit_);
  layout->addWidget(saveName_);
  layout->addWidget(spread_);

  applyTimer_ = new QTimer(this);
  applyTimer_->setSingleShot(true);
  applyTimer_->setInterval(kApplyDelayMs);
  connect(applyTimer_, &QTimer::timeout, this, &CDeviceProfileUI::applySelection);
  followTimer_ = new QTimer(this);
  followTimer_->setSingleShot(true);
  followTimer_->setInterval(kFollowDelayMs);
  connect(followTimer_, &QTimer::timeout, this, &CDeviceProfileUI::followList);
  watcher_ = new QFileSystemWatcher(this);
  connect(watcher_, &QFileSystemWatcher::directoryChanged, followTimer_,
          qOverload<>(&QTimer::start));

  connect(combo_, &QComboBox::currentIndexChanged, this, &CDeviceProfileUI::onComboChanged);
  connect(saveName_, &QToolButton::clicked, this, &CDeviceProfileUI::renameProfile);
  connect(nameEdit_, &QLineEdit::returnPressed, this, &CDeviceProfileUI::renameProfile);
  connect(spread_, &QToolButton::clicked, this, [this] { showMenu(!isMenuShown()); });
  // Each action closes the menu first: a message window over an open popup would fight it.
  const auto action = [this](QToolButton* b, void (CDeviceProfileUI::*run)()) {
    connect(b, &QToolButton::clicked, this, [this, run] {
      showMenu(false);
      (this->*run)();
    });
  };
  action(add_, &CDeviceProfileUI::createProfile);
  action(copy_, &CDeviceProfileUI::copyProfile);
  action(remove_, &CDeviceProfileUI::deleteProfile);
  action(import_, &CDeviceProfileUI::importProfile);
  action(export_, &CDeviceProfileUI::exportProfile);
  action(reset_, &CDeviceProfileUI::resetProfile);

  retranslate();
  loadList();
}

void CDeviceProfileUI::watchFolder() {
  // The list is replaced by a rename, so the folder (not the file) is what is watched.
  const QString folder = QString::fromStdString(list_->Folder().string());
  if (!folder.isEmpty() && watcher_->directories().isEmpty()) {
    watcher_->addPath(folder);
  }
}

void CDeviceProfileUI::followList() {
  if (following_ || applyTimer_->isActive() || applying_ > 0) {
    followTimer_->start();  // after the user's own pick (or the open message) is done
    return;
  }
  const QScopedValueRollback<bool> busy(following_, true);
  const std::string shownUuid = list_->CurrentUuid();
  const int shownIndex = list_->SelectedIndex();
  const QString shownName =
      shownIndex >= 0
          ? QString::fromStdString(list_->Entries()[static_cast<std::size_t>(shownIndex)].name)
          : QString();
  const std::vector<profiles::ProfileEntry> before = list_->Entries();
  const profiles::ProfileResult loaded = list_->Load();
  if (!loaded) {
    return;  // an unreadable list changes nothing here; the next change tries again
  }
  if (list_->Entries() == before && list_->SelectedIndex() == shownIndex) {
    return;  // a profile file was saved: nothing to show (and a name being typed stays)
  }
  fillCombo();
  if (shownUuid.empty()) {
    return;
  }
  int now = -1;
  for (std::size_t i = 0; i < list_->Entries().size(); ++i) {
    if (list_->Entries()[i].uuid == shownUuid) {
      now = static_cast<int>(i);
    }
  }
  const QString currentName = combo_->currentText();
  if (now < 0) {
    // The device gets the profile the list selects now, and the user is told why.
    applyToDevice();
    //% "The profile \"%1\" was deleted by another program; \"%2\" is shown now."
    shell::showMessageText(
        this, qtTrId("profile_deleted_elsewhere_text").arg(shownName, currentName), false);
  } else if (list_->CurrentUuid() != shownUuid) {
    applyToDevice(true);  // another program selected another profile
  } else if (currentName != shownName) {
    //% "The profile \"%1\" was renamed to \"%2\" by another program."
    shell::showMessageText(
        this, qtTrId("profile_renamed_elsewhere_text").arg(shownName, currentName), false);
  }
}

CDeviceProfileUI::~CDeviceProfileUI() = default;

QToolButton* CDeviceProfileUI::menuButton(const char* name) {
  auto* b = new QToolButton(menu_);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  b->setCursor(Qt::PointingHandCursor);
  return b;
}

void CDeviceProfileUI::loadList() {
  report(list_->Load());
  fillCombo();
  watchFolder();
}

void CDeviceProfileUI::fillCombo() {
  const QSignalBlocker blocker(combo_);
  combo_->clear();
  for (const profiles::ProfileEntry& entry : list_->Entries()) {
    const QString name = QString::fromStdString(entry.name);
    combo_->addItem(name);
    combo_->setItemData(combo_->count() - 1, name, Qt::ToolTipRole);
  }
  combo_->setCurrentIndex(list_->SelectedIndex());
  nameEdit_->setText(combo_->currentText());
  combo_->setToolTip(combo_->currentText());
  updateEnabled();
}

void CDeviceProfileUI::updateEnabled() {
  const bool selected = list_->SelectedIndex() >= 0;
  add_->setEnabled(list_->Count() < profiles::ProfileList::kMaxProfiles);
  remove_->setEnabled(selected && list_->Count() >= 2);
  copy_->setEnabled(selected);
  export_->setEnabled(selected);
  reset_->setEnabled(selected);
  saveName_->setEnabled(selected);
}

void CDeviceProfileUI::onComboChanged(int index) {
  if (index < 0) {
    return;
  }
  if (unsavedGuard_ && index != list_->SelectedIndex()) {
    QPointer<CDeviceProfileUI> self(this);
    unsavedGuard_([self, index](bool proceed) {
      CDeviceProfileUI* control = self.data();
      if (control == nullptr) {
        return;
      }
      if (!proceed) {
        // The user stays with the current profile (or its changes could not be saved).
        control->fillCombo();
        return;
      }
      control->choose(index);
    });
    return;
  }
  choose(index);
}

void CDeviceProfileUI::choose(int index) {
  if (index < 0 || index >= combo_->count()) {
    return;
  }
  if (combo_->currentIndex() != index) {
    const QSignalBlocker block(combo_);
    combo_->setCurrentIndex(index);
  }
  nameEdit_->setText(combo_->itemText(index));
  combo_->setToolTip(combo_->itemText(index));
  // Quick successive picks restart the wait: only the last one reaches the device.
  applyTimer_->start();
}

void CDeviceProfileUI::applySelection() {
  const int index = combo_->currentIndex();
  if (index < 0) {
    return;
  }
  const profiles::ProfileResult selected = list_->Select(index);
  if (!selected) {
    report(selected);
    fillCombo();
    return;
  }
  applyToDevice();
}

void CDeviceProfileUI::applyToDevice(bool unlessTaken) {
  if (context_.model == nullptr || context_.edits == nullptr) {
    return;
  }
  const std::string uuid = list_->CurrentUuid();
  ++applying_;
  const bool posted = context_.edits->edit<ApplyReport>(
      [uuid, unlessTaken](devices::CTarvixUSBDevice& m) {
        ApplyReport done;
        if (unlessTaken && m.profileId() == uuid) {
          return done;  // written (or loaded) already by whoever selected it
        }
        m.setProfileId(uuid);
        if (!m.commandLink().opened()) {
          // Not attached: the profile is taken when the device comes (its start-up loads it).
          done.outcome.status = devices::ApplyStatus::Done;
          m.loadProfile();
        } else {
          done.outcome = devices::applyProfile(m);
        }
        // Every section of the page and the lighting follow the profile now in the model.
        m.refreshPage();
        return done;
      },
      this,
      [this](ApplyReport done) {
        --applying_;
        const devices::ApplyOutcome& outcome = done.outcome;
        switch (outcome.status) {
          case devices::ApplyStatus::Done:
            if (outcome.macroImageUnavailable) {
              shell::showMessage(this, shell::texts::kMacroImageFailed, false);
            }
            break;
          case devices::ApplyStatus::MacrosDoNotFit: {
            // The model counts the events too many plus one.
            const std::size_t excess = outcome.excessEvents > 1 ? outcome.excessEvents - 1 : 1;
            shell::showMessageText(
                this, qtTrId(shell::texts::kMacrosTooLarge).arg(static_cast<qulonglong>(excess)),
                false);
            break;
          }
          default:
            //% "The profile could not be written to the device: %1"
            shell::showMessageText(
                this,
                qtTrId("profile_apply_failed_text")
                    .arg(QString::fromStdString(devices::describeOutcome(outcome))),
                false);
            break;
        }
        emit profileApplied(outcome.ok() ? protocol::kResultOk : outcome.result);
      });
  if (!posted) {
    --applying_;
  }
}

void CDeviceProfileUI::report(const profiles::ProfileResult& result) {
  switch (result.status) {
    case profiles::ProfileStatus::Ok:
      return;
    case profiles::ProfileStatus::NameTaken:
      shell::showMessage(this, shell::texts::kNameInUse, false);
      return;
    case profiles::ProfileStatus::NameBlank:
      shell::showMessage(this, shell::texts::kNameEmpty, false);
      return;
    case profiles::ProfileStatus::LimitReached:
      //% "There are already 50 profiles. Delete one before making another."
      shell::showMessageText(this, qtTrId("profile_limit_text"), false);
      return;
    case profiles::ProfileStatus::BadImport:
      //% "This file is not a profile: %1"
      shell::showMessageText(
          this, qtTrId("profile_import_bad_text").arg(QString::fromStdString(result.reason)),
          false);
      return;
    default:
      break;
  }
  //% "The profile could not be changed: %1"
  shell::showMessageText(
      this, qtTrId("profile_failed_text").arg(QString::fromStdString(result.reason)), false);
}

QString CDeviceProfileUI::fileFilter() {
  //% "Profile Files(*.json)"
  return qtTrId("profile_file_filter_text") + QStringLiteral(";;") +
         //% "All files (*)"
         qtTrId("all_files_filter_text");
}

bool CDeviceProfileUI::selectAdded(const profiles::ProfileResult& added) {
  report(added);
  if (!added || added.index < 0) {
    fillCombo();
    return false;
  }
  // The new profile is what the user works on next: select it and send it to the device as
  // any other selection.
  report(list_->Select(added.index));
  fillCombo();
  applyTimer_->start();
  return true;
}

void CDeviceProfileUI::createProfile() {
  if (selectAdded(list_->Create())) {
    //% "The profile \"%1\" was created and is selected now."
    shell::showMessageText(this, qtTrId("profile_created_text").arg(combo_->currentText()), false);
  }
}

void CDeviceProfileUI::copyProfile() {
  const QString original = combo_->currentText();
  if (selectAdded(list_->Copy())) {
    //% "\"%1\" was copied to \"%2\", which is selected now."
    shell::showMessageText(this, qtTrId("profile_copied_text").arg(original, combo_->currentText()),
                           false);
  }
}

void CDeviceProfileUI::deleteProfile() {
  if (list_->SelectedIndex() < 0 || list_->Count() < 2) {
    return;
  }
  //% "Delete the profile \"%1\"? Its settings will be lost."
  const QString question = qtTrId("profile_delete_confirm_text").arg(combo_->currentText());
  if (shell::showMessageText(this, question, true) != 1) {
    return;
  }
  const std::string before = list_->CurrentUuid();
  const profiles::ProfileResult removed = list_->Delete();
  report(removed);
  fillCombo();
  // Another profile is selected now: it goes to the device like any other selection.
  if (removed && list_->CurrentUuid() != before) {
    applyTimer_->start();
  }
}

void CDeviceProfileUI::renameProfile() {
  if (list_->SelectedIndex() < 0) {
    return;
  }
  const QString name = nameEdit_->text();
  const profiles::ProfileResult renamed = list_->Rename(name.trimmed().toStdString());
  report(renamed);
  fillCombo();
  if (!renamed && renamed.status != profiles::ProfileStatus::PartlyDone) {
    // Keep what the user typed to correct it.
    nameEdit_->setText(name);
    nameEdit_->setFocus();
    nameEdit_->selectAll();
  }
}

void CDeviceProfileUI::importProfile() {
  const QString file = chooseFile_(this, false, QString(), fileFilter());
  if (file.isEmpty()) {
    return;
  }
  const profiles::ProfileResult imported = list_->Import(toPath(file));
  if (imported.status == profiles::ProfileStatus::BadImport) {
    // The reader's own words (JSON positions, key names) mean nothing to the user.
    //% "\"%1\" is not a profile file or is damaged, so it was not imported."
    shell::showMessageText(
        this, qtTrId("profile_import_not_profile_text").arg(QFileInfo(file).fileName()), false);
    return;
  }
  if (selectAdded(imported)) {
    //% "\"%1\" was imported as the profile \"%2\", which is selected now."
    shell::showMessageText(
        this,
        qtTrId("profile_imported_text").arg(QFileInfo(file).fileName(), combo_->currentText()),
        false);
  }
}

void CDeviceProfileUI::exportProfile() {
  if (list_->SelectedIndex() < 0) {
    return;
  }
  const QString name = combo_->currentText();
  const QString chosen = chooseFile_(this, true, name + QStringLiteral(".json"), fileFilter());
  if (chosen.isEmpty()) {
    return;
  }
  const QString file = withJsonExtension(chosen);
  // The dialog asked about the name as typed; a different file it did not ask about is not
  // replaced without a word.
  if (file != chosen && QFileInfo::exists(file)) {
    //% "\"%1\" already exists. Replace it?"
    if (shell::showMessageText(
            this, qtTrId("profile_export_replace_text").arg(QFileInfo(file).fileName()), true) !=
        1) {
      return;
    }
  }
  const profiles::ProfileResult exported = list_->Export(toPath(file));
  report(exported);
  if (exported) {
    //% "The profile \"%1\" was exported to %2."
    shell::showMessageText(
        this, qtTrId("profile_exported_text").arg(name, QDir::toNativeSeparators(file)), false);
  }
}

void CDeviceProfileUI::resetProfile() {
  if (list_->SelectedIndex() < 0) {
    return;
  }
  if (shell::showMessage(this, shell::texts::kRestoreDefaults, true) != 1) {
    return;
  }
  const profiles::ProfileResult reset = list_->Reset();
  report(reset);
  fillCombo();
  if (reset && context_.kind == DeviceKind::Keyboard) {
    // Resetting the keyboard brings the music colour groups back to their defaults as well.
    profiles::AudioLightFile music(profiles::userAudioFilePath(),
                                   profiles::defaultAudioFilePath().value_or(profiles::fs::path()));
    if (const profiles::AudioLightFile::Result r = music.Reset(); !r) {
      profiles::ProfileResult failed;
      failed.status = profiles::ProfileStatus::WriteFailed;
      failed.reason = r.error;
      report(failed);
    }
  }
  if (reset) {
    applyTimer_->stop();
    applyToDevice();
  }
}

void CDeviceProfileUI::showMenu(bool shown) {
  if (shown) {
    menu_->adjustSize();
    const QPoint below = spread_->mapToGlobal(QPoint(spread_->width(), spread_->height() + 4));
    menu_->move(below.x() - menu_->width(), below.y());
    menu_->show();
  } else {
    menu_->hide();
  }
  spread_->setChecked(shown);
}

bool CDeviceProfileUI::isMenuShown() const {
  return menu_->isVisible();
}

bool CDeviceProfileUI::eventFilter(QObject* watched, QEvent* event) {
  // A popup closed by a click elsewhere or Escape: the button follows.
  if (watched == menu_ && event->type() == QEvent::Hide) {
    spread_->setChecked(false);
  }
  return QWidget::eventFilter(watched, event);
}

void CDeviceProfileUI::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
  }
  QWidget::changeEvent(event);
}

void CDeviceProfileUI::retranslate() {
  //% "Profile"
  combo_->setAccessibleName(qtTrId("device_profile_combo_name"));
  //% "Profile name"
  nameEdit_->setPlaceholderText(qtTrId("device_profile_name_edit_tip"));
  nameEdit_->setAccessibleName(nameEdit_->placeholderText());
  //% "Rename"
  saveName_->setText(qtTrId("device_profile_edit_save_btn_text"));
  //% "Save the name of the selected profile"
  saveName_->setToolTip(qtTrId("device_profile_edit_save_btn_tip"));
  //% "Profiles"
  spread_->setText(qtTrId("profile_fun_spread_btn_text"));
  //% "Create, copy, delete, import, export or reset profiles"
  spread_->setToolTip(qtTrId("profile_fun_spread_btn_tip"));
  //% "New profile"
  add_->setText(qtTrId("device_add_btn_text"));
  //% "Copy"
  copy_->setText(qtTrId("device_copy_btn_text"));
  //% "Delete"
  remove_->setText(qtTrId("device_sub_btn_text"));
  //% "Import…"
  import_->setText(qtTrId("device_import_btn_text"));
  //% "Export…"
  export_->setText(qtTrId("device_export_btn_text"));
  //% "Reset to defaults"
  reset_->setText(qtTrId("device_reset_btn_text"));
}

}  // namespace zr::pages
