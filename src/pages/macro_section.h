#pragma once
// MacroSection ("Macros" on the keyboard and mouse pages): the device's macros and the events
// of the selected one. Macros belong to the device kind's user folder, not to a profile; the
// core's MacroStore keeps "macro.config" and one ".mac" file per macro, and every change made
// here (recording, insertion, move, deletion, delay edit) is written at once.
//
// Controls: the macro list "macro_name_list" in "macro_name_tab" with "macro_btn_name_add",
// "macro_btn_name_sub", "macro_btn_import", "macro_btn_export", the name edit
// "macro_edit_macroname" and "macro_btn_name_edit"; the events "macro_action_list" in
// "macro_action_layout" with "macro_btn_up", "macro_btn_down", "macro_btn_uptop",
// "macro_btn_downbottom", "macro_btn_delete", "macro_btn_deleteall"; recording with
// "macro_btn_starredio" / "macro_btn_stopredio" and the delay options
// "macro_check_record_time", "macro_check_time" (fixed, "macro_fixed_time_edit"),
// "macro_check_ignore_time"; mouse moves in "mouse_move_layout" ("mouse_x_left_edit", ...,
// "macro_inset_moveleftkey_btn", ...); the event menu "macro_action_menu" (double-click or
// right-click on an event) with the button items ("left_down", ..., "back_click"), the
// recording items ("redio_previous_record_time", ..., "macro_action_edit"); and the notice
// line "macro_status".
//
// While recording, the macro list, the event editing, the device selector and the page's
// profile control are locked; recording ends with the stop button, when the window loses
// focus or when the section is hidden.
//
// The files are read and written on the device model's worker, one task after the other, so
// the window never waits for the folder's lock (which zrctl takes too) and what it shows
// follows what it wrote. Edits wait until the selected macro's file has been read.

#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "controls/placeholder_list.h"
#include "core/macro/macro_deletion.h"
#include "core/macro/macro_store.h"
#include "pages/device_section.h"
#include "pages/key_capture.h"
#include "pages/macro_recorder.h"

class QAction;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace zr::devices {
class CTarvixUSBDevice;
}  // namespace zr::devices

namespace zr::pages {

class MacroEventList;

class MacroSection : public DeviceSection {
  Q_OBJECT
 public:
  // The dialog that picks a file to import (save false) or to export to (save true);
  // suggested is the file name offered. An empty result means cancelled.
  using FileChooser = std::function<QString(QWidget* parent, bool save, const QString& suggested)>;

  explicit MacroSection(const PageContext& context, QWidget* parent = nullptr);
  ~MacroSection() override;

  // The tab title, known before the section is built.
  static QString title();
  QString sectionTitle() const override { return title(); }
  // Macros are not keys of the drawing: the section takes the drawing's room.
  bool usesDrawing() const override { return false; }
  void deviceRefreshed() override;

  QStringList macroNames() const { return names_; }
  int selectedMacro() const;
  void selectMacro(int index);
  bool isRecording() const { return recorder_->recording(); }
  // The fixed delay in milliseconds (50 until the user sets another).
  int fixedDelay() const { return fixedDelay_; }
  // File work posted to the model's worker whose result has not come back yet.
  bool fileWorkPending() const { return pendingWork_ > 0; }

  // Test seam: replaces the file dialogs (an empty function restores them).
  static void setFileChooser(FileChooser chooser);

 signals:
  // The macro names changed (added, renamed, deleted, imported, or read again); their order is
  // the macro numbers key assignments use.
  void macroNamesChanged(QStringList names);
  // Recording started (true) or ended (false).
  void recordingChanged(bool recording);
  // The file work the section posted has all come back (its notices are on the section).
  void fileWorkFinished();

 protected:
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The event list's least width beside the two fixed columns; below the width of all three
  // the recording controls go under the lists instead of beside them.
  static constexpr int kEventListWidth = 240;
  int wideWidth() const;

  void buildMenu();
  void arrange(bool wide);
  // Runs work with the macro store on the model's worker (the folder lock is a blocking
  // flock that zrctl takes too); done gets its result on the GUI thread.
  template <typename R>
  void withStore(std::function<R(macro::MacroStore&, devices::CTarvixUSBDevice&)> work,
                 std::function<void(R)> done);
  // Reads the list and selects selectGuid (nothing when not given).
  void loadList(std::optional<std::string> selectGuid = std::nullopt);
  // Reads the list again, keeping the macro selected when it arrives.
  void reloadList();
  void showList(macro::MacroListRead read, std::optional<std::string> selectGuid);
  void loadMacro();
  void showMacro(std::vector<macro::MacroEvent> events, const std::string& unusable,
                 const std::string& ioError, const std::filesystem::path& path);
  void save();
  void addMacro();
  void renameMacro();
  void deleteMacro();
  void runDeletion(const macro::MacroDeletionRequest& request);
  void deletionFinished(const macro::MacroDeletionRequest& request,
                        const macro::MacroDeletionReport& report, const std::string& writeProblem);
  void importMacro();
  void exportMacro();
  void moveSelected(int to);
  void deleteSelected();
  void deleteAll();
  void insertMouseEvents(std::vector<macro::MacroEvent> events);
  void insertMove(int type, bool down, const QLineEdit* distance);
  void startRecording(CaptureMode mode, DelayMode delay);
  void stopRecording();
  void recordingFinished();
  void lockForRecording(bool locked);
  std::uint16_t readFixedDelay();
  void showMenu(const QPoint& globalPos);
  void updateEnabled();
  // The notice line; text is asked again on a language change.
  void setNotice(std::function<QString()> text, bool problem);
  void retranslate();

  std::optional<std::filesystem::path> folder_;
  std::vector<macro::MacroEntry> entries_;
  // The macro whose events the list shows (or is reading: loadingEvents_).
  std::string shownGuid_;
  bool loadingEvents_ = false;
  // Saves of the events so far: a read posted before the last save is older than the screen.
  int edits_ = 0;
  int pendingWork_ = 0;
  QStringList names_;
  int fixedDelay_ = 50;
  std::function<QString()> noticeText_;
  // Widgets outside the section locked while recording, with their earlier state.
  std::vector<std::pair<QPointer<QWidget>, bool>> lockedOutside_;

  MacroRecorder* recorder_;
  QGridLayout* grid_;
  QWidget* sidePanel_;
  bool arranged_ = false;
  bool wide_ = true;
  QWidget* nameTab_;
  QLabel* listTitle_;
  controls::PlaceholderList* macroList_;
  QToolButton* add_;
  QToolButton* remove_;
  QToolButton* import_;
  QToolButton* export_;
  QLineEdit* nameEdit_;
  QPushButton* rename_;
  QWidget* actionLayout_;
  QLabel* eventsTitle_;
  MacroEventList* events_;
  QToolButton* up_;
  QToolButton* down_;
  QToolButton* top_;
  QToolButton* bottom_;
  QToolButton* deleteEvent_;
  QPushButton* deleteAll_;
  QWidget* recordBox_;
  QLabel* recordTitle_;
  QPushButton* start_;
  QPushButton* stop_;
  QButtonGroup* delayModes_;
  QRadioButton* measured_;
  QRadioButton* fixed_;
  QRadioButton* ignore_;
  QLineEdit* fixedEdit_;
  QLabel* fixedUnit_;
  QWidget* moveLayout_;
  QLabel* moveTitle_;
  QLineEdit* leftEdit_;
  QLineEdit* rightEdit_;
  QLineEdit* upEdit_;
  QLineEdit* downEdit_;
  QToolButton* moveLeft_;
  QToolButton* moveRight_;
  QToolButton* moveUp_;
  QToolButton* moveDown_;
  QLabel* notice_;
  QMenu* menu_;
};

}  // namespace zr::pages
