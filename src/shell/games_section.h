#pragma once
// GamesSection ("games_section"): the settings window's page of rules that make profiles follow
// the programs the user runs (the core's rule file, rules.json).
//
//   "games_rule_list"            the rules, by title (or program) and how they match
//   "games_add_running_btn"      shows the running programs ("games_running_list", with the
//                                desktop's name and icon where an entry names the program);
//                                "games_running_choose_btn" makes a rule of the chosen one (by
//                                Steam app id when Steam started it, else by name)
//   "games_browse_btn"           a rule for an executable chosen in a file dialog (by path)
//   "games_remove_btn"           removes the selected rule
//   "games_profile_<kind>"       per kind (keyboard, mouse, pad, headset) the selected rule's
//                                profile, or "No change"; a profile deleted since shows so
//   "games_pause_switch"         pauses every rule
//   "games_notify_switch"        a desktop notification when a rule switches profiles
//   "games_status_text"          who follows the rules when it is not this window
//   "games_back_btn"             back to the settings (backRequested)
//
// The section shows the file as read (plainly, no lock) and changes it through the core's
// changeRuleFile, which takes the folder's lock: that runs on a thread of the section's own,
// one change after the other, and the GUI thread only gets the result (rulesChanged, or the
// reason shown). Profile names come from each kind's list file, read without a lock.

#include <QString>
#include <QThreadPool>
#include <QWidget>
#include <array>
#include <functional>

#include "core/rules/rule_set.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace zr::shell {

class GamesSection : public QWidget {
  Q_OBJECT
 public:
  // Chooses an executable; an empty path cancels (tests replace the dialog).
  using FileChooser = std::function<QString(QWidget* parent)>;

  explicit GamesSection(QWidget* parent = nullptr);
  ~GamesSection() override;

  void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
  // Where the running programs are read ("/proc"; tests give a tree of their own).
  void setProcRoot(const QString& root) { procRoot_ = root; }

  // Reads the rule file and the profile lists again and shows them.
  void reload();
  const rules::RuleSet& shownRules() const { return set_; }
  // Changes handed to the writer and not yet reported back.
  int pendingWrites() const { return pending_; }

  // Shows who follows the rules instead of the window (empty: the window does).
  void setFollowedElsewhere(const QString& holder);

  // Fills and shows the running programs.
  void showRunningPrograms();

 signals:
  // A change reached the rule file.
  void rulesChanged();
  void backRequested();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();
  void fillRules();
  void fillProfiles();
  void onRuleSelected();
  void addRule(rules::Rule rule);
  void chooseRunning();
  void browse();
  void removeSelected();
  void onProfileChosen(std::size_t kindIndex);
  // Applies change to the shown set now and to the file on the writer thread.
  void change(std::function<bool(rules::RuleSet&, std::string*)> edit);
  int selectedRule() const;

  rules::RuleSet set_;
  FileChooser chooseFile_;
  QString procRoot_ = QStringLiteral("/proc");
  QString elsewhere_;
  int pending_ = 0;
  QThreadPool writer_;

  QLabel* intro_;
  QCheckBox* pause_;
  QCheckBox* notify_;
  QListWidget* rules_;
  QPushButton* addRunning_;
  QPushButton* browse_;
  QPushButton* remove_;
  QListWidget* running_;
  QPushButton* chooseRunning_;
  std::array<QLabel*, 4> kindLabels_{};
  std::array<QComboBox*, 4> profiles_{};
  QLabel* status_;
  QPushButton* back_;
};

}  // namespace zr::shell
