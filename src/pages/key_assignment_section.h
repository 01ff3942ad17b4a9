#pragma once
// KeyAssignmentSection ("Keys" on the keyboard page, "Buttons" on the mouse page): the function
// of one key or button. A click on a key of the drawing (or a row of the mouse's button list)
// shows its function as a category ("keyset_function_combo", one tab of
// "function_switch_tablayout" per category) and that category's choices and numbers. Every
// change is applied at once: the model keeps the key's new code and its profile in memory;
// "key_butt_prosave" then writes the macros the keys play, the key table, and saves the
// profile, in that order, on the model's worker. When the macros do not fit the device, the
// message window says by how many events and nothing further is written.
//
// While the section is shown the drawing carries the key page's marks: every key's function as
// its label, a corner mark on keys whose function differs from their default, an outline on
// the key being edited and on keys changed since the last save. Hidden, it leaves the drawing
// as it found it (plain legends, no marks).
//
// Control names: "keyset_layout" (the panel, shown while a key is chosen), "keyset_key_name",
// "keyset_function_combo", "function_switch_tablayout", "keyset_mousekey_combo",
// "keyset_mouseswing_combo", "keyset_mouseswing_num_edit", "keyset_mouseswing_delay_edit",
// "keyset_mouseswing_speed_edit", "keyset_mousewheel_combo", "keyset_mousewheel_num_edit",
// "keyset_mousewheel_delay_edit", "keyset_mousewheel_speed_edit", "keyset_mousedpi_combo",
// "keyset_mousefire_interval_edit", "keyset_mousefire_num_edit", "keyset_keyboard_text_edit",
// "key_ComBox_check_<0-4>", "keyset_media_combo", "keyset_system_combo", "keyset_macro_combo",
// "keyset_macro_over_combo", "keyset_macro_cycle_layout", "keyset_macro_cycle_edit",
// "keyset_gunkey_combo", "keyset_combokey_combo", "key_butt_keydefalut", "key_butt_keysave",
// "key_butt_keycancel", "key_butt_prosave", "keyset_status" (notices) and, on the mouse page,
// "device_setkeyinfo_list" (one row per button: its name and function).
//
// The key field "keyset_keyboard_text_edit" is never typed into: while it has focus, the next
// key pressed on the real keyboard is taken by its physical position and becomes the key (a
// modifier key picks its modifier option instead).

#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/devices/profile_application.h"
#include "core/profiles/records.h"
#include "pages/device_section.h"
#include "pages/key_assignment_form.h"
#include "pages/key_capture.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;

namespace zr::controls {
class DevicePicture;
class KeyboardPicture;
}  // namespace zr::controls

namespace zr::pages {

class KeyAssignmentSection : public DeviceSection {
  Q_OBJECT
 public:
  explicit KeyAssignmentSection(const PageContext& context, QWidget* parent = nullptr);

  // The tab title on a page of that kind, known before the section is built.
  static QString title(DeviceKind kind);
  QString sectionTitle() const override { return title(context().kind); }
  void deviceRefreshed() override;
  void deviceLeft() override;
  // Key changes applied (in the model) but not yet written to the device: asks to save them to
  // the device, discard them (the model and the profile file get the keys the device has) or
  // go back.
  void settleUnsaved(std::function<void(bool proceed)> then) override;
  // Whether applied key changes are not yet on the device.
  bool hasUnsavedChanges() const { return unsaved_; }

  // Chooses a key (keyboard position or mouse button) to edit. A mouse's last left-button
  // function cannot be moved: choosing that button says so and is ignored.
  void selectKey(int position);
  int selectedKey() const { return selected_; }
  // The edited key's record as the page holds it (current half, default half).
  profiles::KeyAssignmentRecord workingRecord() const { return working_; }
  // The keys as the page last read or applied them.
  const profiles::KeyList& assignments() const { return keys_; }

 public slots:
  // The macro names, in macro-number order (the macro editor announces every change).
  void setMacroNames(const QStringList& names);
  // A profile was applied: the page reads the model's keys and starts afresh (no key chosen,
  // no marks), also when their codes are those it showed.
  void restart();

 signals:
  // The model's keys and the macro names were read and shown.
  void modelShown();
  // A change reached the model (its worker stored it).
  void applied();
  // "key_butt_prosave" finished; status is the writes' devices::ApplyStatus.
  void saveFinished(int status);

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  struct Snapshot {
    profiles::KeyList keys;
    std::vector<std::string> macroNames;
    bool ready = false;  // the device's start-up (which loads its profile anew) has run
  };
  void buildTabs();
  // A snapshot whose codes are those the page shows changes nothing there (refreshes come for
  // many reasons, and answers may come late); other codes, or restart, start the page afresh.
  void readModel(bool restart = false);
  void showSnapshot(const Snapshot& snapshot, bool restart);

  // The form to and from the widgets.
  void formToWidgets();
  void widgetsToForm();
  void showWorkingCode(keys::KeyFunctionCode code);
  void selectModifier(int option);
  int findCategoryItem(KeyCategory category) const;

  // What the page's controls do.
  void apply();
  void showDefault();
  void cancel();
  void saveToDevice();
  // Puts the keys the device has back into the model (and the profile file); done runs on the
  // GUI thread once the model holds them.
  void discardChanges(std::function<void()> done);
  void functionChosen();
  void macroModeChosen();
  void modifierChosen(int option);
  // A key pressed while the key field has focus becomes the key's keyboard key.
  void keyCaptured(const CapturedKey& key);
  void setSettled(bool settled);
  void updateButtons();
  void setNotice(std::function<QString()> text, bool problem);
  // The hint shown while no key is chosen.
  void showChooseHint();
  void updateMacroPlaceholder();

  // The drawing and the mouse's button list.
  void rebuildKeyLabels();
  void showMarks();
  void clearPictureMarks();
  void markChangedKeys();
  void fillButtonList();
  bool isChanged(std::size_t position) const;

  void retranslate();
  void fillChoiceTexts();

  bool keyboard() const;
  // The page's drawing as what it is (null for the other kind, or once it is gone).
  controls::KeyboardPicture* keyboardPicture() const;
  controls::DevicePicture* devicePicture() const;

  profiles::KeyList keys_;
  // The keys as the device has them: as read, or as last saved to it.
  profiles::KeyList savedKeys_;
  // Runs once the save to the device under way ends (true: written and saved).
  std::function<void(bool)> afterSave_;
  std::vector<std::string> macroNames_;
  KeyAssignmentForm form_;
  profiles::KeyAssignmentRecord working_;
  int selected_ = -1;
  bool settled_ = true;   // the page shows what is applied
  bool unsaved_ = false;  // applied changes not yet on the device
  // Until the device's start-up has loaded its profile, an applied key would be dropped by that
  // load: Apply waits for it.
  bool ready_ = false;
  bool saving_ = false;
  std::vector<bool> visited_;
  std::vector<bool> editing_;
  std::function<QString()> noticeText_;

  QLabel* hint_;
  QWidget* panel_;
  QLabel* keyName_;
  QLabel* functionTitle_;
  QComboBox* function_;
  QStackedWidget* tabs_;
  QComboBox* mouseButton_;
  QComboBox* pointerDirection_;
  QLineEdit* pointerCount_;
  QLineEdit* pointerDelay_;
  QLineEdit* pointerSpeed_;
  QComboBox* wheelDirection_;
  QLineEdit* wheelCount_;
  QLineEdit* wheelDelay_;
  QLineEdit* wheelSpeed_;
  QComboBox* dpi_;
  QLineEdit* fireInterval_;
  QLineEdit* fireCount_;
  QLineEdit* keyText_;
  std::array<QRadioButton*, kModifierOptionCount> modifiers_{};
  QButtonGroup* modifierGroup_;
  QComboBox* media_;
  QComboBox* system_;
  QComboBox* macro_;
  QComboBox* macroMode_;
  QWidget* repeatLayout_;
  QLineEdit* repeat_;
  QComboBox* gunKey_;
  QComboBox* combination_;
  QPushButton* default_;
  QPushButton* apply_;
  QPushButton* cancel_;
  QPushButton* save_;
  QLabel* notice_;
  QTreeWidget* buttonList_ = nullptr;
  KeyCapture* capture_;
  QPointer<QWidget> picture_;
  // Texts of the tabs' field titles, asked again on a language change.
  std::vector<std::pair<QLabel*, std::function<QString()>>> titles_;
};

}  // namespace zr::pages
