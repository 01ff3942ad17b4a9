/*
 * A widget for editing the game rules: a rule list, a profile choice per device kind for the
 * selected rule, a picker of running programs and a file chooser. Every edit is a function passed
 * to change(), which applies it to the local copy set_ and redraws at once. It then runs the same
 * function again on a one-thread pool against the rule file, and the result comes back on the GUI
 * thread through a queued call. Edit functions find rules by id and check their conditions again,
 * because the file may differ from set_ by the time they run. A failed save shows a message and
 * reloads from the file.
 */
#include "shell/games_section.h"

#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/profiles/data_folders.h"
#include "core/profiles/json_file.h"
#include "core/profiles/profile_list.h"
#include "core/rules/running_programs.h"
#include "shell/desktop_programs.h"
#include "shell/message_window.h"

namespace zr::shell {

namespace {

QString fromStd(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string toStd(const QString& text) {
  return text.toUtf8().toStdString();
}

// The default chooser opens in /usr/bin; chooseFile_ can be swapped for another function.
QString defaultChooseFile(QWidget* parent) {
  return QFileDialog::getOpenFileName(parent, QString(), QStringLiteral("/usr/bin"));
}

// The kind's profiles as its list file names them now (read without the folder's lock).
std::vector<profiles::ProfileEntry> profilesOf(DeviceKind kind) {
  // Reads <user data root>/<kind's folder>/<list file>; it is read again on each fillProfiles().
  const auto file = profiles::userDataRoot() / std::string(folderName(kind)) /
                    profiles::ProfileList::kListFileName;
  return profiles::parseProfileList(profiles::CJsonFile().ReadChecked(file)).entries;
}

// A match kind not listed here gives an empty text.
QString matchText(const rules::Rule& rule) {
  switch (rule.match) {
    case rules::MatchBy::Name:
      //% "program %1"
      return qtTrId("games_match_name_text").arg(fromStd(rule.program));
    case rules::MatchBy::Path:
      //% "file %1"
      return qtTrId("games_match_path_text").arg(fromStd(rule.program));
    case rules::MatchBy::SteamApp:
      //% "Steam game %1"
      return qtTrId("games_match_steam_text").arg(fromStd(rule.program));
  }
  return {};
}

// Role of a running program's item: the rule it would make.
constexpr int kMatchRole = Qt::UserRole;
// These roles carry the rule an item would make; chooseRunning() reads them back.
constexpr int kProgramRole = Qt::UserRole + 1;
constexpr int kTitleRole = Qt::UserRole + 2;

}  // namespace

GamesSection::GamesSection(QWidget* parent) : QWidget(parent), chooseFile_(defaultChooseFile) {
  setObjectName(QStringLiteral("games_section"));
  // With a single thread, queued writes run one at a time in the order they were started.
  writer_.setMaxThreadCount(1);  // changes reach the file in the order they were made

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  intro_ = new QLabel(this);
  intro_->setWordWrap(true);
  intro_->setProperty("role", QStringLiteral("dim"));
  layout->addWidget(intro_);

  auto* switches = new QHBoxLayout;
  pause_ = new QCheckBox(this);
  pause_->setObjectName(QStringLiteral("games_pause_switch"));
  notify_ = new QCheckBox(this);
  notify_->setObjectName(QStringLiteral("games_notify_switch"));
  switches->addWidget(pause_);
  switches->addWidget(notify_);
  switches->addStretch(1);
  layout->addLayout(switches);

  auto* middle = new QHBoxLayout;
  middle->setSpacing(8);
  auto* left = new QVBoxLayout;
  rules_ = new QListWidget(this);
  rules_->setObjectName(QStringLiteral("games_rule_list"));
  left->addWidget(rules_, 1);
  auto* ruleButtons = new QHBoxLayout;
  addRunning_ = new QPushButton(this);
  addRunning_->setObjectName(QStringLiteral("games_add_running_btn"));
  browse_ = new QPushButton(this);
  browse_->setObjectName(QStringLiteral("games_browse_btn"));
  remove_ = new QPushButton(this);
  remove_->setObjectName(QStringLiteral("games_remove_btn"));
  for (QPushButton* b : {addRunning_, browse_, remove_}) {
    b->setAutoDefault(false);
    ruleButtons->addWidget(b);
  }
  left->addLayout(ruleButtons);
  middle->addLayout(left, 3);

  auto* right = new QVBoxLayout;
  for (std::size_t i = 0; i < kAllDeviceKinds.size(); ++i) {
    kindLabels_[i] = new QLabel(this);
    profiles_[i] = new QComboBox(this);
    profiles_[i]->setObjectName(QStringLiteral("games_profile_") +
                                QString::fromLatin1(commandWord(kAllDeviceKinds[i]).data()));
    kindLabels_[i]->setBuddy(profiles_[i]);
    right->addWidget(kindLabels_[i]);
    right->addWidget(profiles_[i]);
    // activated() fires only on a user choice, not on setCurrentIndex(), so refilling the combos
    // does not write anything.
    connect(profiles_[i], &QComboBox::activated, this, [this, i] { onProfileChosen(i); });
  }
  right->addStretch(1);
  middle->addLayout(right, 2);
  layout->addLayout(middle, 1);

  running_ = new QListWidget(this);
  running_->setObjectName(QStringLiteral("games_running_list"));
  // The running list and its button stay hidden until showRunningPrograms().
  running_->setVisible(false);
  chooseRunning_ = new QPushButton(this);
  chooseRunning_->setObjectName(QStringLiteral("games_running_choose_btn"));
  chooseRunning_->setAutoDefault(false);
  chooseRunning_->setVisible(false);
  layout->addWidget(running_, 1);
  layout->addWidget(chooseRunning_, 0, Qt::AlignRight);

  auto* bottom = new QHBoxLayout;
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("games_status_text"));
  status_->setWordWrap(true);
  status_->setProperty("role", QStringLiteral("dim"));
  back_ = new QPushButton(this);
  back_->setObjectName(QStringLiteral("games_back_btn"));
  back_->setAutoDefault(false);
  bottom->addWidget(status_, 1);
  bottom->addWidget(back_);
  layout->addLayout(bottom);

  // reload() blocks these signals while it sets the boxes, so loading the file does not write it
  // back.
  connect(pause_, &QCheckBox::toggled, this, [this](bool on) {
    change([on](rules::RuleSet& set, std::string*) {
      set.paused = on;
      return true;
    });
  });
  connect(notify_, &QCheckBox::toggled, this, [this](bool on) {
    change([on](rules::RuleSet& set, std::string*) {
      set.notify = on;
      return true;
    });
  });
  connect(rules_, &QListWidget::currentRowChanged, this, &GamesSection::onRuleSelected);
  connect(addRunning_, &QPushButton::clicked, this, &GamesSection::showRunningPrograms);
  connect(chooseRunning_, &QPushButton::clicked, this, &GamesSection::chooseRunning);
  connect(running_, &QListWidget::itemActivated, this, &GamesSection::chooseRunning);
  connect(browse_, &QPushButton::clicked, this, &GamesSection::browse);
  connect(remove_, &QPushButton::clicked, this, &GamesSection::removeSelected);
  connect(back_, &QPushButton::clicked, this, &GamesSection::backRequested);

  retranslate();
  reload();
}

GamesSection::~GamesSection() {
  // The destructor waits for every queued write to finish.
  writer_.waitForDone();  // a change under way is finished, never cut off
}

// Replaces the local copy with the file's current contents.
void GamesSection::reload() {
  const rules::RuleLoad load = rules::loadRuleFile(rules::ruleFilePath());
  set_ = load.set;
  {
    const QSignalBlocker a(pause_);
    const QSignalBlocker b(notify_);
    pause_->setChecked(set_.paused);
    notify_->setChecked(set_.notify);
  }
  fillRules();
}

int GamesSection::selectedRule() const {
  const int row = rules_->currentRow();
  return row >= 0 && row < static_cast<int>(set_.rules.size()) ? row : -1;
}

void GamesSection::fillRules() {
  // The old row is kept, clamped to the new count: removing the third of three rules with row 2
  // selected leaves row 1 selected.
  const int keep = rules_->currentRow();
  {
    // Signals stay blocked while the list is rebuilt; onRuleSelected() runs once, explicitly,
    // afterwards.
    const QSignalBlocker block(rules_);
    rules_->clear();
    for (const rules::Rule& rule : set_.rules) {
      auto* item =
          new QListWidgetItem(fromStd(rule.shownName()) + QStringLiteral(" — ") + matchText(rule));
      item->setToolTip(fromStd(rule.program));
      rules_->addItem(item);
    }
    if (rules_->count() > 0) {
      rules_->setCurrentRow(std::clamp(keep, 0, rules_->count() - 1));
    }
  }
  onRuleSelected();
}

void GamesSection::onRuleSelected() {
  remove_->setEnabled(selectedRule() >= 0);
  fillProfiles();
}

void GamesSection::fillProfiles() {
  const int row = selectedRule();
  for (std::size_t i = 0; i < kAllDeviceKinds.size(); ++i) {
    const DeviceKind kind = kAllDeviceKinds[i];
    QComboBox* combo = profiles_[i];
    const QSignalBlocker block(combo);
    combo->clear();
    //% "No change"
    combo->addItem(qtTrId("games_no_change_text"), QString());
    for (const profiles::ProfileEntry& entry : profilesOf(kind)) {
      combo->addItem(fromStd(entry.name), fromStd(entry.uuid));
    }
    combo->setEnabled(row >= 0);
    if (row < 0) {
      continue;
    }
    const rules::Rule& rule = set_.rules[static_cast<std::size_t>(row)];
    const auto chosen = rule.profiles.find(kind);
    if (chosen == rule.profiles.end()) {
      combo->setCurrentIndex(0);
      continue;
    }
    int index = combo->findData(fromStd(chosen->second));
    // A uuid no longer in the list gets an extra item, so the rule's choice stays shown and is not
    // overwritten.
    if (index < 0) {
      //% "(deleted profile)"
      combo->addItem(qtTrId("games_deleted_profile_text"), fromStd(chosen->second));
      index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
  }
}

void GamesSection::onProfileChosen(std::size_t kindIndex) {
  const int row = selectedRule();
  if (row < 0) {
    return;
  }
  // The id and uuid are copied into the edit because it runs a second time later, on the writer
  // thread, against the file.
  const std::string id = set_.rules[static_cast<std::size_t>(row)].id;
  const std::string uuid = toStd(profiles_[kindIndex]->currentData().toString());
  const DeviceKind kind = kAllDeviceKinds[kindIndex];
  change([id, uuid, kind](rules::RuleSet& set, std::string* refusal) {
    for (rules::Rule& rule : set.rules) {
      if (rule.id == id) {
        if (uuid.empty()) {
          rule.profiles.erase(kind);
        } else {
          rule.profiles[kind] = uuid;
        }
        return true;
      }
    }
    //% "The rule was removed meanwhile."
    *refusal = toStd(qtTrId("games_rule_gone_text"));
    return false;
  });
}

void GamesSection::addRule(rules::Rule rule) {
  for (std::size_t i = 0; i < set_.rules.size(); ++i) {
    const rules::Rule& other = set_.rules[i];
    // A rule with the same match kind and program is selected instead of being added twice.
    if (other.match == rule.match && other.program == rule.program) {
      rules_->setCurrentRow(static_cast<int>(i));  // already there: shown, not doubled
      return;
    }
  }
  // The new id is taken from the local copy of the set.
  rule.id = rules::newRuleId(set_);
  change([rule](rules::RuleSet& set, std::string* refusal) {
    for (const rules::Rule& other : set.rules) {
      if (other.match == rule.match && other.program == rule.program) {
        // Returning true without a change keeps the file as it is and still counts as saved.
        return true;  // another program added it meanwhile
      }
    }
    // Refuses once the set already holds kMaxRules rules.
    if (set.rules.size() >= rules::kMaxRules) {
      //% "There are already %1 rules."
      *refusal = toStd(qtTrId("games_too_many_text").arg(rules::kMaxRules));
      return false;
    }
    set.rules.push_back(rule);
    return true;
  });
  // Selects the last row, where an accepted rule was appended.
  rules_->setCurrentRow(rules_->count() - 1);
}

void GamesSection::showRunningPrograms() {
  running_->clear();
  // The desktop entries are read afresh each time the picker opens.
  const DesktopPrograms desktop;
  for (const rules::RunningProgram& program :
       rules::runningPrograms(procRoot_.toStdString(), ::getuid())) {
    const QString name = fromStd(program.name);
    const auto entry = desktop.find(name);
    const QString title = entry && !entry->name.isEmpty() ? entry->name : name;
    auto* item = new QListWidgetItem(title);
    if (entry) {
      item->setIcon(entry->loadIcon());
    }
    // A program with a Steam app id becomes a SteamApp rule keyed by that id; any other becomes a
    // Name rule keyed by its process name.
    const bool steam = !program.steamAppId.empty();
    item->setData(kMatchRole,
                  static_cast<int>(steam ? rules::MatchBy::SteamApp : rules::MatchBy::Name));
    item->setData(kProgramRole, steam ? fromStd(program.steamAppId) : name);
    item->setData(kTitleRole, title);
    item->setToolTip(fromStd(program.exe.empty() ? program.name : program.exe));
    running_->addItem(item);
  }
  running_->setVisible(true);
  chooseRunning_->setVisible(true);
  if (running_->count() > 0) {
    running_->setCurrentRow(0);
  }
}

void GamesSection::chooseRunning() {
  const QListWidgetItem* item = running_->currentItem();
  if (item == nullptr) {
    return;
  }
  rules::Rule rule;
  rule.match = static_cast<rules::MatchBy>(item->data(kMatchRole).toInt());
  rule.program = toStd(item->data(kProgramRole).toString());
  rule.title = toStd(item->data(kTitleRole).toString());
  // A non-empty result from checkProgram rejects the pick silently, and the picker stays open.
  if (!rules::checkProgram(rule.match, rule.program).empty()) {
    return;
  }
  running_->setVisible(false);
  chooseRunning_->setVisible(false);
  addRule(std::move(rule));
}

void GamesSection::browse() {
  // An unset chooser means no dialog and no rule.
  const QString file = chooseFile_ ? chooseFile_(this) : QString();
  if (file.isEmpty()) {
    return;
  }
  rules::Rule rule;
  rule.match = rules::MatchBy::Path;
  // The rule keeps the absolute path, with the file name as its title.
  rule.program = toStd(QFileInfo(file).absoluteFilePath());
  rule.title = toStd(QFileInfo(file).fileName());
  if (const std::string why = rules::checkProgram(rule.match, rule.program); !why.empty()) {
    showMessageText(this, fromStd(why), false);
    return;
  }
  addRule(std::move(rule));
}

void GamesSection::removeSelected() {
  const int row = selectedRule();
  if (row < 0) {
    return;
  }
  const std::string id = set_.rules[static_cast<std::size_t>(row)].id;
  // Erasing by id does nothing when the rule is already gone.
  change([id](rules::RuleSet& set, std::string*) {
    std::erase_if(set.rules, [&](const rules::Rule& rule) { return rule.id == id; });
    return true;
  });
}

// A refusal from the local edit shows a message and writes nothing; otherwise the list is redrawn
// before the write is queued.
void GamesSection::change(std::function<bool(rules::RuleSet&, std::string*)> edit) {
  std::string refusal;
  if (!edit(set_, &refusal)) {
    showMessageText(this, fromStd(refusal), false);
    return;
  }
  fillRules();
  ++pending_;
  // QPointer turns null if the widget is destroyed before the queued result arrives.
  QPointer<GamesSection> self(this);
  const std::filesystem::path path = rules::ruleFilePath();
  writer_.start([self, path, edit] {
    const rules::RuleWrite written = rules::changeRuleFile(path, edit);
    // Queuing onto qApp runs the result handler on the GUI thread, where the widgets may be
    // touched.
    QMetaObject::invokeMethod(
        qApp,
        [self, written] {
          GamesSection* section = self.data();
          if (section == nullptr) {
            return;
          }
          --section->pending_;
          if (!written) {
            //% "The rules could not be saved: %1"
            showMessageText(section, qtTrId("games_save_failed_text").arg(fromStd(written.error)),
                            false);
            // Reloading drops local edits that did not reach the file.
            section->reload();  // shows the file as it is
            return;
          }
          emit section->rulesChanged();
        },
        Qt::QueuedConnection);
  });
}

// An empty holder hides the status line.
void GamesSection::setFollowedElsewhere(const QString& holder) {
  elsewhere_ = holder;
  retranslate();
}

void GamesSection::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
    // The rule texts come from qtTrId too, so the list is rebuilt.
    fillRules();
  }
  QWidget::changeEvent(event);
}

void GamesSection::retranslate() {
  //% "While a program named here runs, each device takes the profile chosen for it; when the "
  //% "program ends, the profile before comes back."
  intro_->setText(qtTrId("games_intro_text"));
  //% "Pause all rules"
  pause_->setText(qtTrId("games_pause_text"));
  //% "Notify when a rule switches profiles"
  notify_->setText(qtTrId("games_notify_text"));
  //% "Add a running program…"
  addRunning_->setText(qtTrId("games_add_running_text"));
  //% "Choose a program file…"
  browse_->setText(qtTrId("games_browse_text"));
  //% "Remove"
  remove_->setText(qtTrId("games_remove_text"));
  //% "Add this program"
  chooseRunning_->setText(qtTrId("games_running_choose_text"));
  //% "Back"
  back_->setText(qtTrId("update_back_btn_text"));
  // QT_TRID_NOOP only marks the ids for extraction; labels are set by index, so this order has to
  // follow kAllDeviceKinds.
  const char* kindIds[] = {
      //% "Keyboard"
      QT_TRID_NOOP("games_kind_keyboard_text"),
      //% "Mouse"
      QT_TRID_NOOP("games_kind_mouse_text"),
      //% "Mouse pad"
      QT_TRID_NOOP("games_kind_pad_text"),
      //% "Headset"
      QT_TRID_NOOP("games_kind_headset_text"),
  };
  for (std::size_t i = 0; i < kindLabels_.size(); ++i) {
    kindLabels_[i]->setText(qtTrId(kindIds[i]));
  }
  //% "The rules are followed by %1 now; this window leaves them to it."
  status_->setText(elsewhere_.isEmpty() ? QString()
                                        : qtTrId("games_followed_elsewhere_text").arg(elsewhere_));
  status_->setVisible(!elsewhere_.isEmpty());
}

}  // namespace zr::shell
