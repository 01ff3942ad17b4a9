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

#include <QStringList>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "controls/placeholder_list.h"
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

  QString sectionTitle() const override;
  void deviceRefreshed() override;

  QStringList macroNames() const { return names_; }
  int selectedMacro() const;
  void selectMacro(int index);
  bool isRecording() const { return recorder_->recording(); }
  // The fixed delay in milliseconds (50 until the user sets another).
  int fixedDelay() const { return fixedDelay_; }

  // Test seam: replaces the file dialogs (an empty function restores them).
  static void setFileChooser(FileChooser chooser);

 signals:
  // The macro names changed (added, renamed, deleted, imported, or read again); their order is
  // the macro numbers key assignments use.
  void macroNamesChanged(QStringList names);
  // Recording started (true) or ended (false).
  void recordingChanged(bool recording);

 protected:
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Below this width the recording controls go under the lists instead of beside them.
  static constexpr int kWideWidth = 640;

  void buildMenu();
  void arrange(bool wide);
  void loadList(std::optional<std::string> selectGuid = std::nullopt);
  void loadMacro();
  void save();
  void addMacro();
  void renameMacro();
  void deleteMacro();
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
  std::optional<macro::MacroStore> store_;
  std::vector<macro::MacroEntry> entries_;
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
