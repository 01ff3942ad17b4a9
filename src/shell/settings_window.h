#pragma once
// The settings window ("SetWnd"): the language list and the update list.
//
//   - "Language_combox_info" lists the languages of "Language.config" by their own names and
//     switches the whole program at once through the shared Language.
//   - The update list ("device_update_list_info") has one line per checked item: the
//     application and each attached product, with its installed version (the product's
//     firmware version from the USB device) and what the update server said. The check starts
//     when the window is first shown and again with "update_check_btn"; it runs on a worker
//     thread, its reports come back as queued signals, and the ring ("update_status_ring")
//     counts the items answered. The server is the one the core reads from the user's
//     update.json (or the built-in one); with none, every line says so and nothing is sent.
//   - Ticked items are confirmed on a second page ("update_fw_and_ap", then "update_OK_btn"):
//     the application's download page opens in the browser; firmware is left to the desktop's
//     firmware service. Nothing is ever downloaded or run by this window.
//   - Games ("setwnd_games_heading"): "games_open_btn" shows the rules that make profiles follow
//     the programs the user runs (GamesSection, in place of the update list; its "Back" returns).
//   - Closing ("closebtn", "laterbtn", Escape, the window manager) stops a running check first;
//     it is refused only while an update transfer runs. Closing never quits the program.
//
// The attached products come from a provider the program passes in (called on the window's
// thread when a check starts, so it must answer from what the device layer already knows).

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/hid/device_table.h"
#include "core/update/update_check.h"
#include "core/update/update_server.h"
#include "platform/curl/curl_transport.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace zr::controls {
class CircleProgress;
}

namespace zr::shell {

class GamesSection;
class Language;
class StatusMark;
class UpdateCheckRelay;
class UpdateListRow;

class SettingsWindow : public QDialog {
  Q_OBJECT
 public:
  using ProductProvider = std::function<std::vector<update::AttachedProduct>()>;

  static constexpr int kWidth = 630;
  static constexpr int kHeight = 500;

  SettingsWindow(Language& language, ProductProvider products, QWidget* parent = nullptr);
  ~SettingsWindow() override;

  // The model entries the update rows are built from (the built-in table unless the program's
  // device table says otherwise).
  void setModelEntries(std::vector<hid::ModelEntry> entries);

  // Starts a check unless one is running; false when one is.
  bool startCheck();
  bool isChecking() const { return checking_; }
  // True while an update of an item is being transferred; the window cannot be closed then.
  bool transferRunning() const;

  update::CheckStatus status() const { return status_; }
  std::vector<UpdateListRow*> rows() const { return rows_; }

  // The switch that lets other lighting programs control the devices ("sdk_server_switch").
  // The program decides what it means; setSdkSwitch shows its state without a signal.
  void setSdkSwitch(bool on);
  bool sdkSwitch() const;
  // The switch of the desktop notices about low batteries ("low_battery_switch"); shown
  // without a signal.
  void setLowBatterySwitch(bool on);
  bool lowBatterySwitch() const;

  // The games page, and showing it.
  GamesSection& games() { return *games_; }
  void showGames();
  // Who follows the rules when it is not this program (empty: this program does).
  void setRulesFollowedElsewhere(const QString& holder);

  // Refuses while a transfer runs; otherwise ends a running check, then closes.
  void done(int result) override;

 signals:
  // The user turned the SDK switch on or off.
  void sdkSwitchToggled(bool on);
  // The user turned the low battery notices on or off.
  void lowBatterySwitchToggled(bool on);
  // A check ended (all its reports have been applied).
  void checkFinished();
  // The games page changed the rule file.
  void rulesChanged();

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void buildLayout();
  void fillLanguages();
  void retranslate();
  void refreshStatus();
  void refreshButtons();
  void stopCheck();
  void clearRows();
  void fillConfirmation();
  void confirmUpdates();

  void onStatus(int generation, int status);
  void onItem(int generation, int index, const update::UpdateItem& item);
  void onProgress(int generation, int index, qint64 received, qint64 expected);
  void onFinished(int generation, const update::CheckSummary& summary);

  Language& language_;
  ProductProvider products_;
  std::vector<hid::ModelEntry> models_;
  update::UpdateServerConfig config_;

  QLabel* title_ = nullptr;
  QToolButton* close_ = nullptr;
  QLabel* languageHeading_ = nullptr;
  QLabel* languageLabel_ = nullptr;
  QComboBox* languageCombo_ = nullptr;
  QLabel* sdkLabel_ = nullptr;
  QCheckBox* sdkSwitch_ = nullptr;
  QLabel* lowBatteryLabel_ = nullptr;
  QCheckBox* lowBatterySwitch_ = nullptr;
  QLabel* gamesHeading_ = nullptr;
  QLabel* gamesLabel_ = nullptr;
  QPushButton* gamesButton_ = nullptr;
  GamesSection* games_ = nullptr;
  QLabel* updatesHeading_ = nullptr;
  controls::CircleProgress* ring_ = nullptr;
  StatusMark* mark_ = nullptr;
  QLabel* statusText_ = nullptr;
  QLabel* serverText_ = nullptr;
  QPushButton* checkButton_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QLabel* nameHeader_ = nullptr;
  QLabel* installedHeader_ = nullptr;
  QLabel* availableHeader_ = nullptr;
  QLabel* stateHeader_ = nullptr;
  QWidget* list_ = nullptr;
  QVBoxLayout* listLayout_ = nullptr;
  QLabel* emptyText_ = nullptr;
  QLabel* confirmTitle_ = nullptr;
  QLabel* confirmText_ = nullptr;
  QLabel* confirmItems_ = nullptr;
  QPushButton* confirmOk_ = nullptr;
  QPushButton* confirmBack_ = nullptr;
  QPushButton* updateButton_ = nullptr;
  QPushButton* laterButton_ = nullptr;

  std::vector<UpdateListRow*> rows_;
  update::CheckStatus status_ = update::CheckStatus::Checking;
  std::optional<std::string> lastCheckDate_;
  bool checking_ = false;
  bool started_ = false;
  int generation_ = 0;
  int answered_ = 0;
  int unchecked_ = 0;  // items of the last check that could not be checked

  platform::CurlTransport transport_;
  UpdateCheckRelay* relay_ = nullptr;
  // Last: joined (after a stop request) before the transport and the relay go.
  std::jthread worker_;
};

}  // namespace zr::shell
