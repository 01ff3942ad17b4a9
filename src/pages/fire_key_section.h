#pragma once
// FireKeySection ("Fire keys" on the mouse page): the four fire-key sequences ("guns") of 30
// shots each. A shot is a left click, a pull of the cursor left or right and up or down, and a
// wait. The shots live in the sequence files of the user's mouse folder (FireKeyStore); every
// change of a shot is written to its file at once, and "shootdate_save_btn" sends all four
// sequences to the mouse. Reset, import and export work on the chosen gun's file.
//
// At set-up a missing or unreadable file is replaced by the default one (an unreadable one is
// kept aside first) and the section says so. File and device work runs on the mouse model's
// worker, one task after the other, so what the page shows follows what it wrote.
//
// Control names: "shoot_gun_op_<n>" (n = 0-3), "bullet_op_<n>" (n = 0-29),
// "bullet_select_index", "bullet_selected_prev", "bullet_selected_next", "bullet_edit_layout",
// "bullet_x_check", "bullet_y_check", "bullet_x_eidt", "bullet_y_eidt", "bullet_delay_eidt",
// "shootdate_import_btn", "shootdate_export_btn", "shootdate_save_btn",
// "shootdate_reset_btn", and "fire_key_status" for the notices.

#include <QString>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/macro/fire_key_store.h"
#include "pages/device_section.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zr::pages {

class FireKeySection : public DeviceSection {
  Q_OBJECT
 public:
  // The dialog that picks a file to import (save false) or to export to (save true);
  // suggested is the file name offered. An empty result means cancelled.
  using FileChooser = std::function<QString(QWidget* parent, bool save, const QString& suggested)>;

  explicit FireKeySection(const PageContext& context, QWidget* parent = nullptr);

  // The tab title, known before the section is built.
  static QString title();
  QString sectionTitle() const override { return title(); }

  void selectGun(int gun);
  void selectShot(int shot);
  int gun() const { return gun_; }
  int shot() const { return shot_; }

  // Test seam: replaces the file dialogs (an empty function restores them).
  static void setFileChooser(FileChooser chooser);

 signals:
  // A shot was shown from its file (after set-up, a choice, reset or import).
  void shotShown();
  // A file or device action ended (its notice, if any, is on the page).
  void actionFinished();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // Runs work with the store on the model's worker; done gets its result on the GUI thread.
  template <typename R>
  void withStore(std::function<R(macro::FireKeyStore&)> work, std::function<void(R)> done);
  void ensureFiles();
  void showShot();
  void writeShot();
  void resetGun();
  void importFile();
  void exportFile();
  void saveToMouse();
  // The notice line; text is asked again on a language change.
  void setNotice(std::function<QString()> text, bool problem);
  void retranslate();
  void updateDirectionTexts();

  std::optional<std::filesystem::path> userFolder_;
  std::optional<std::filesystem::path> programData_;
  int gun_ = 0;
  int shot_ = 0;
  // Counts the shot reads asked for: only the latest one's answer is shown.
  unsigned shotReads_ = 0;
  std::function<QString()> noticeText_;

  std::array<QPushButton*, macro::kGunCount> gunButtons_{};
  std::array<QPushButton*, macro::kShotCount> shotButtons_{};
  QButtonGroup* guns_;
  QButtonGroup* shots_;
  QPushButton* previous_;
  QPushButton* next_;
  QLabel* shotIndex_;
  QWidget* editLayout_;
  QLabel* horizontalTitle_;
  QLabel* verticalTitle_;
  QLabel* delayTitle_;
  QLabel* delayUnit_;
  QCheckBox* left_;
  QCheckBox* up_;
  QLineEdit* x_;
  QLineEdit* y_;
  QLineEdit* delay_;
  QPushButton* import_;
  QPushButton* export_;
  QPushButton* reset_;
  QPushButton* save_;
  QLabel* notice_;
};

}  // namespace zr::pages
