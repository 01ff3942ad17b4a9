#pragma once
// CDeviceProfileUI: the profile control in the header of a device page — the drop-down of the
// device's named profiles ("device_profile_combo"), the selected profile's name
// ("device_profile_name_edit", saved with "device_profile_edit_save_btn") and the action menu
// ("profile_menu_layout", opened by "profile_fun_spread_btn") with create, copy, delete, import,
// export and reset.
//
// The core's ProfileList does the work and enforces the rules (names, the 50-profile limit,
// one profile kept); the control shows what it says. Its file operations are short local
// writes and run on the GUI thread; the device is only ever written on the model's worker:
// a change of the drop-down starts a 400 ms timer, and only the selection standing when it
// fires is applied (load, settings, macros, key table), so quick successive picks write the
// device once. After an application the model reports a page refresh, which makes every
// section of the page read the model again.
//
// Another program (zrctl, a second window) may change the list at any time: a file watch on
// the kind's folder re-reads it (after kFollowDelayMs, so a burst of changes is read once). A
// profile shown here that was deleted elsewhere is replaced by the list's selection, which is
// applied to the device; one renamed elsewhere shows its new name; both are told to the user.
// (The core refuses to save a profile whose entry is gone, so nothing brings it back.)
//
// Refusals and failures are shown with the message window: "message_text_5" (name taken),
// "message_text_25" (name blank), "message_text_22" (confirm reset), "message_text_16" (the
// macros do not fit), "message_text_7" (macro image unavailable), and plain-word texts for the
// rest. Successes that change what is shown (a profile created, copied, imported or exported)
// are told the same way.

#include <QComboBox>
#include <QFileSystemWatcher>
#include <QFrame>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>

#include "core/profiles/profile_list.h"
#include "pages/device_operations.h"
#include "pages/page_context.h"

namespace zr::pages {

class CDeviceProfileUI : public QWidget {
  Q_OBJECT
 public:
  // How long a new selection waits before it is applied to the device.
  static constexpr int kApplyDelayMs = 400;
  // How long a change of the folder by another program waits before the list is read again.
  static constexpr int kFollowDelayMs = 150;

  // Chooses a file for import (save false) or export (save true, proposing suggested) among
  // the dialog's filter; an empty path cancels.
  using FileChooser = std::function<QString(QWidget* parent, bool save, const QString& suggested,
                                            const QString& filter)>;

  explicit CDeviceProfileUI(const PageContext& context, QWidget* parent = nullptr);
  ~CDeviceProfileUI() override;

  // Reads the list again from disk and shows it (also done once on construction).
  void loadList();
  const profiles::ProfileList& list() const { return *list_; }

  // Replaces the file dialogs (tests).
  void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

  // Asked before another profile is chosen in the drop-down, with what to do next: the page's
  // changes not yet saved are settled first (DevicePage::settleUnsaved); proceed false keeps
  // the current profile.
  using UnsavedGuard = std::function<void(std::function<void(bool proceed)>)>;
  void setUnsavedGuard(UnsavedGuard guard) { unsavedGuard_ = std::move(guard); }

  // The file dialogs' filter: profile files (*.json), then all files.
  static QString fileFilter();

  // The actions behind the menu's buttons, also callable directly. Create, copy and import
  // select the new profile and say so; export adds ".json" to a name without it.
  void createProfile();
  void copyProfile();
  void deleteProfile();
  void renameProfile();
  void importProfile();
  void exportProfile();
  void resetProfile();

  void showMenu(bool shown);
  bool isMenuShown() const;

  // True while a selection waits for its timer or its application runs on the worker.
  bool applyPending() const { return applyTimer_->isActive() || applying_ > 0; }

 signals:
  // The selected profile was written to the device (result: 1 written, otherwise the failing
  // operation's code).
  void profileApplied(int result);

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void retranslate();
  void fillCombo();
  void onComboChanged(int index);
  // Takes the drop-down's entry index as the new selection (applied after the wait).
  void choose(int index);
  void applySelection();
  // Reads the list again after another program changed the folder, and follows it.
  void followList();
  void watchFolder();
  // Writes the selected profile to the device on the model's worker. unlessTaken: nothing is
  // written when the model has that profile already (a rule that selected it in the list also
  // gave it to the model, and the page only follows).
  void applyToDevice(bool unlessTaken = false);
  // Selects the profile a create, copy or import added and applies it; false (after showing
  // why) when nothing was added.
  bool selectAdded(const profiles::ProfileResult& added);
  // Shows a failed operation's reason (nothing for success).
  void report(const profiles::ProfileResult& result);
  void updateEnabled();
  QToolButton* menuButton(const char* name);

  PageContext context_;
  std::unique_ptr<profiles::ProfileList> list_;
  FileChooser chooseFile_;
  UnsavedGuard unsavedGuard_;
  QComboBox* combo_;
  QLineEdit* nameEdit_;
  QToolButton* saveName_;
  QToolButton* spread_;
  QFrame* menu_;
  QToolButton* add_;
  QToolButton* copy_;
  QToolButton* remove_;
  QToolButton* import_;
  QToolButton* export_;
  QToolButton* reset_;
  QTimer* applyTimer_;
  QTimer* followTimer_;
  QFileSystemWatcher* watcher_;
  bool following_ = false;
  int applying_ = 0;
};

}  // namespace zr::pages
