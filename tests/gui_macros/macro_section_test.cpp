// The Macros section of the keyboard page, end to end: keys pressed in the window → recorded
// events → the macro files in the user's keyboard folder; the editor's insert, replace, move
// and delete; deleting a macro through the message window.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_registry.h"
#include "common/scoped_env.h"
#include "controls/placeholder_list.h"
#include "core/macro/macro_store.h"
#include "core/profiles/data_folders.h"
#include "core/profiles/folder_lock.h"
#include "core/profiles/json_file.h"
#include "gui_macros/key_events.h"
#include "gui_support/demo_session.h"
#include "pages/macro_event_list.h"
#include "pages/macro_recorder.h"
#include "pages/macro_section.h"
#include "shell/message_window.h"

namespace zr::testing {
namespace {

namespace fs = std::filesystem;

// An event as the test writes it: action, type, button, delay.
struct Ev {
  std::string action;
  std::int64_t type;
  std::int64_t button;
  std::string delay;
  friend bool operator==(const Ev&, const Ev&) = default;
};

std::vector<Ev> asEvs(const std::vector<macro::MacroEvent>& events) {
  std::vector<Ev> out;
  for (const auto& e : events) {
    out.push_back(Ev{e.action, e.type, e.button, e.delay});
  }
  return out;
}

std::ostream& operator<<(std::ostream& os, const Ev& e) {
  return os << "{" << e.action << " " << e.type << " " << e.button << " " << e.delay << "}";
}

class MacroSectionTest : public DemoSessionTest {
 protected:
  void TearDown() override {
    pages::MacroRecorder::setClockForTesting({});
    pages::MacroSection::setFileChooser({});
    shell::setMessageInterceptor({});
    DemoSessionTest::TearDown();
  }

  pages::MacroSection* openSection() {
    start(sim::kDefaultSimSpec);
    page_ = openPage(DeviceKind::Keyboard);
    if (page_ == nullptr || !page_->selectSection(QStringLiteral("macro_section"))) {
      return nullptr;
    }
    window().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
    section_ = page_->findChild<pages::MacroSection*>(QStringLiteral("macro_section"));
    settle();
    return section_;
  }
  // Waits until the file work the section posted to the model's worker has come back.
  void settle() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !section_->fileWorkPending(); }, 5000));
  }
  void select(int index) {
    section_->selectMacro(index);
    settle();
  }
  template <typename T = QWidget>
  T* get(const char* name) {
    return page_->findChild<T*>(QString::fromLatin1(name));
  }
  void click(const char* name) {
    auto* button = get<QAbstractButton>(name);
    ASSERT_NE(button, nullptr) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    button->click();
    settle();
  }
  void trigger(const char* name) {
    auto* action = page_->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
    settle();
  }
  pages::MacroEventList* events() { return get<pages::MacroEventList>("macro_action_list"); }
  macro::MacroStore store() {
    return macro::MacroStore(*profiles::userDeviceFolder(DeviceKind::Keyboard));
  }
  std::vector<Ev> stored(std::size_t index = 0) {
    settle();
    return asEvs(store().loadEvents(index));
  }
  // Keys reach the widget that has focus in the window, as the desktop delivers them.
  void key(std::uint32_t code, bool down) {
    QWidget* target =
        QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : section_;
    sendKey(target, code, down);
  }
  void tap(std::uint32_t code) {
    key(code, true);
    key(code, false);
  }
  // A new macro holding these events, selected in the section.
  void macroWith(const std::vector<Ev>& evs) {
    click("macro_btn_name_add");
    const int index = section_->selectedMacro();
    ASSERT_GE(index, 0);
    std::vector<macro::MacroEvent> events;
    for (const Ev& e : evs) {
      events.push_back(macro::MacroEvent{e.action, e.type, e.button, e.delay});
    }
    ASSERT_TRUE(store().saveEvents(static_cast<std::size_t>(index), events));
    select(-1);
    select(index);
    ASSERT_EQ(this->events()->count(), static_cast<int>(evs.size()));
  }

  app::DevicePage* page_ = nullptr;
  pages::MacroSection* section_ = nullptr;
};

TEST_F(MacroSectionTest, RecordingCtrlAStoresModifierAndUsageWithMeasuredDelays) {
  ASSERT_NE(openSection(), nullptr);
  QSignalSpy names(section_, &pages::MacroSection::macroNamesChanged);
  click("macro_btn_name_add");
  ASSERT_EQ(names.count(), 1);
  EXPECT_EQ(names.last().at(0).toStringList(), QStringList{QStringLiteral("macro_1")});

  // Start at 1000 ms, then Ctrl down at 1120, A down 1200, A up 1290, Ctrl up 1400.
  std::deque<qint64> ticks = {1000, 1120, 1200, 1290, 1400};
  pages::MacroRecorder::setClockForTesting([&ticks] {
    const qint64 t = ticks.front();
    if (ticks.size() > 1) {
      ticks.pop_front();
    }
    return t;
  });
  click("macro_btn_starredio");
  ASSERT_TRUE(section_->isRecording());
  EXPECT_TRUE(get("macro_btn_stopredio")->isVisibleTo(section_));
  EXPECT_FALSE(get("macro_btn_starredio")->isVisibleTo(section_));
  EXPECT_FALSE(get("macro_name_tab")->isEnabled());
  EXPECT_FALSE(window().findChild<QWidget*>(QStringLiteral("device_select_layout"))->isEnabled());

  key(KEY_LEFTCTRL, true);
  key(KEY_A, true);
  key(KEY_A, true);  // held: the repeat is not recorded
  key(KEY_A, false);
  key(KEY_LEFTCTRL, false);
  click("macro_btn_stopredio");
  EXPECT_FALSE(section_->isRecording());
  EXPECT_TRUE(get("macro_name_tab")->isEnabled());
  EXPECT_TRUE(window().findChild<QWidget*>(QStringLiteral("device_select_layout"))->isEnabled());

  const std::vector<Ev> expected = {{"down", 9, 0x01, "80"},
                                    {"down", 10, 0x04, "90"},
                                    {"up", 10, 0x04, "110"},
                                    {"up", 9, 0x01, "0"}};
  EXPECT_EQ(stored(), expected);
  // The file holds every delay as text and version 64.
  QFile file(QString::fromStdString(store().macroFilePath(store().list()[0].guid)->string()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::string text = file.readAll().toStdString();
  EXPECT_NE(text.find("\"Delay\" : \"80\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"Version\" : 64"), std::string::npos) << text;
}

TEST_F(MacroSectionTest, AKeyHeldWhenRecordingStopsGetsItsRelease) {
  ASSERT_NE(openSection(), nullptr);
  click("macro_btn_name_add");
  get<QRadioButton>("macro_check_ignore_time")->click();
  click("macro_btn_starredio");
  key(KEY_RIGHTSHIFT, true);
  tap(KEY_KPENTER);
  click("macro_btn_stopredio");
  const std::vector<Ev> expected = {
      {"down", 9, 0x20, "0"}, {"down", 10, 0x58, "0"}, {"up", 10, 0x58, "0"}, {"up", 9, 0x20, "0"}};
  EXPECT_EQ(stored(), expected);
}

TEST_F(MacroSectionTest, LosingFocusEndsTheRecordingAndSaves) {
  ASSERT_NE(openSection(), nullptr);
  click("macro_btn_name_add");
  click("macro_btn_starredio");
  key(KEY_B, true);
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_FALSE(section_->isRecording());
  ASSERT_EQ(stored().size(), 2U);
  EXPECT_EQ(stored()[1].action, "up");
}

TEST_F(MacroSectionTest, RecordingInsertsBeforeAndAfterAndReplaces) {
  ASSERT_NE(openSection(), nullptr);
  macroWith({{"down", 10, 0x04, "10"},
             {"up", 10, 0x04, "20"},
             {"down", 10, 0x05, "30"},
             {"up", 10, 0x05, "40"}});
  get<QLineEdit>("macro_fixed_time_edit")->setText(QStringLiteral("25"));

  // After row 1 (A up), delays ignored: C down, C up. The row before the first keeps its delay,
  // the row before the second gets 0.
  events()->selectRow(1);
  trigger("redio_later_ignore_time");
  ASSERT_TRUE(section_->isRecording());
  tap(KEY_C);
  click("macro_btn_stopredio");
  std::vector<Ev> expected = {{"down", 10, 0x04, "10"}, {"up", 10, 0x04, "20"},
                              {"down", 10, 0x06, "0"},  {"up", 10, 0x06, "0"},
                              {"down", 10, 0x05, "30"}, {"up", 10, 0x05, "40"}};
  EXPECT_EQ(stored(), expected);
  EXPECT_EQ(events()->selectedRow(), 3);

  // Before row 4 (B down), fixed delay 25: D down, D up go in front of it.
  events()->selectRow(4);
  trigger("redio_previous_constant_time");
  tap(KEY_D);
  click("macro_btn_stopredio");
  expected = {{"down", 10, 0x04, "10"}, {"up", 10, 0x04, "20"},   {"down", 10, 0x06, "0"},
              {"up", 10, 0x06, "0"},    {"down", 10, 0x07, "25"}, {"up", 10, 0x07, "25"},
              {"down", 10, 0x05, "30"}, {"up", 10, 0x05, "40"}};
  EXPECT_EQ(stored(), expected);
  EXPECT_EQ(events()->selectedRow(), 6);

  // Replace row 1 (A up) by Z: the row stays a release with its delay; recording ends.
  events()->selectRow(1);
  trigger("macro_action_edit");
  tap(KEY_Z);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !section_->isRecording(); }, 2000));
  expected[1] = {"up", 10, 0x1D, "20"};
  EXPECT_EQ(stored(), expected);
}

TEST_F(MacroSectionTest, EditorMovesDeletesAndInsertsMouseActions) {
  ASSERT_NE(openSection(), nullptr);
  macroWith({{"down", 10, 0x04, "1"},
             {"up", 10, 0x04, "2"},
             {"down", 10, 0x05, "3"},
             {"up", 10, 0x05, "4"},
             {"down", 10, 0x06, "5"}});
  const Ev a{"down", 10, 0x04, "1"}, b{"up", 10, 0x04, "2"}, c{"down", 10, 0x05, "3"},
      d{"up", 10, 0x05, "4"}, e{"down", 10, 0x06, "5"};

  events()->selectRow(0);
  click("macro_btn_downbottom");
  EXPECT_EQ(stored(), (std::vector<Ev>{b, c, d, e, a}));
  click("macro_btn_up");
  EXPECT_EQ(stored(), (std::vector<Ev>{b, c, d, a, e}));
  EXPECT_EQ(events()->selectedRow(), 3);
  click("macro_btn_uptop");
  EXPECT_EQ(stored(), (std::vector<Ev>{a, b, c, d, e}));
  click("macro_btn_delete");
  EXPECT_EQ(stored(), (std::vector<Ev>{b, c, d, e}));

  // A left click after row 1: press and release with the fixed delay, the release selected.
  events()->selectRow(1);
  trigger("left_click");
  const Ev press{"down", 1, 0x01, "50"}, release{"up", 1, 0x01, "50"};
  EXPECT_EQ(stored(), (std::vector<Ev>{b, c, press, release, d, e}));
  EXPECT_EQ(events()->selectedRow(), 3);

  // A move left of 300 keeps its low byte.
  auto* distance = get<QLineEdit>("mouse_x_left_edit");
  distance->setText(QStringLiteral("300"));
  click("macro_inset_moveleftkey_btn");
  EXPECT_EQ(stored()[4], (Ev{"down", 4, 44, "50"}));

  // A delay typed beyond the range is clamped when the field is left, saved, and the user told.
  QLineEdit* delay =
      events()->itemWidget(events()->item(0))->findChild<QLineEdit*>(QStringLiteral("macro_delay"));
  delay->setFocus();
  delay->selectAll();
  QTest::keyClicks(delay, QStringLiteral("70000"));
  QTest::keyClick(delay, Qt::Key_Return);
  EXPECT_EQ(stored()[0].delay, "65535");
  EXPECT_TRUE(get<QLabel>("macro_status")->isVisibleTo(section_));
  EXPECT_FALSE(get<QLabel>("macro_status")->text().isEmpty());

  click("macro_btn_deleteall");
  EXPECT_TRUE(stored().empty());
}

TEST_F(MacroSectionTest, DeletingAMacroAsksFirstAndRenamingRefusesATakenName) {
  ASSERT_NE(openSection(), nullptr);
  click("macro_btn_name_add");
  click("macro_btn_name_add");
  QSignalSpy names(section_, &pages::MacroSection::macroNamesChanged);
  std::vector<QString> asked;
  int answer = 0;
  shell::setMessageInterceptor([&](const QString& text, bool, bool) {
    asked.push_back(text);
    return answer;
  });

  // A taken name (any case) is refused with the message.
  get<QLineEdit>("macro_edit_macroname")->setText(QStringLiteral("MACRO_1"));
  click("macro_btn_name_edit");
  ASSERT_EQ(asked.size(), 1U);
  EXPECT_EQ(asked.back(), QStringLiteral("message_text_5"));
  get<QLineEdit>("macro_edit_macroname")->setText(QStringLiteral("Combo"));
  click("macro_btn_name_edit");
  ASSERT_EQ(names.count(), 1);
  EXPECT_EQ(names.last().at(0).toStringList(),
            (QStringList{QStringLiteral("macro_1"), QStringLiteral("Combo")}));

  select(0);
  click("macro_btn_name_sub");  // declined
  EXPECT_EQ(asked.back(), QStringLiteral("message_text_4"));
  EXPECT_EQ(store().list().size(), 2U);
  answer = 1;
  click("macro_btn_name_sub");
  ASSERT_EQ(store().list().size(), 1U);
  EXPECT_EQ(store().list()[0].name, "Combo");
  EXPECT_EQ(names.last().at(0).toStringList(), QStringList{QStringLiteral("Combo")});
}

TEST_F(MacroSectionTest, AnUnreadableMacroFileIsShownEmptyAndKeptAsideOnSave) {
  ASSERT_NE(openSection(), nullptr);
  click("macro_btn_name_add");
  const fs::path path = *store().macroFilePath(store().list()[0].guid);
  std::ofstream(path) << "{ not json";
  select(-1);
  select(0);
  EXPECT_EQ(events()->count(), 0);
  // The user is told (the tests run without translations: the text is its id).
  EXPECT_TRUE(get<QLabel>("macro_status")->isVisibleTo(section_));
  EXPECT_TRUE(
      get<QLabel>("macro_status")->text().startsWith(QStringLiteral("macro_file_unreadable")));
  trigger("middle_down");
  // The unreadable file was kept aside, not overwritten.
  bool kept = false;
  for (const auto& entry : fs::directory_iterator(path.parent_path())) {
    kept = kept || entry.path().filename().string().find(".corrupt-") != std::string::npos;
  }
  EXPECT_TRUE(kept);
  EXPECT_EQ(stored(), (std::vector<Ev>{{"down", 1, 0x04, "50"}}));
}

TEST_F(MacroSectionTest, ExportThenImportThroughTheFileDialogAndAFailedImportIsShown) {
  ASSERT_NE(openSection(), nullptr);
  const std::vector<Ev> evs{{"down", 1, 0x04, "30"}, {"up", 1, 0x04, "0"}};
  macroWith(evs);
  QTemporaryDir outside;
  QString answer;
  std::vector<std::pair<bool, QString>> asked;  // save?, suggested name
  pages::MacroSection::setFileChooser([&](QWidget*, bool save, const QString& suggested) {
    asked.emplace_back(save, suggested);
    return answer;
  });

  // Cancelled dialogs change nothing.
  click("macro_btn_export");
  click("macro_btn_import");
  ASSERT_EQ(asked.size(), 2U);
  EXPECT_EQ(asked[0], std::make_pair(true, QStringLiteral("macro_1.mac")));
  EXPECT_FALSE(asked[1].first);
  EXPECT_EQ(store().list().size(), 1U);

  answer = outside.filePath(QStringLiteral("mine.mac"));
  click("macro_btn_export");
  ASSERT_TRUE(QFile::exists(answer));
  click("macro_btn_import");
  // The imported copy is a second macro with the same events, selected in the list.
  ASSERT_EQ(store().list().size(), 2U);
  EXPECT_NE(store().list()[1].guid, store().list()[0].guid);
  EXPECT_EQ(stored(1), evs);
  EXPECT_EQ(section_->selectedMacro(), 1);
  EXPECT_EQ(events()->count(), 2);

  // A file that is not a macro is refused, said on the section, and adds nothing.
  answer = outside.filePath(QStringLiteral("broken.mac"));
  std::ofstream(answer.toStdString()) << "{ not json";
  click("macro_btn_import");
  EXPECT_EQ(store().list().size(), 2U);
  EXPECT_TRUE(get<QLabel>("macro_status")->isVisibleTo(section_));
  EXPECT_TRUE(
      get<QLabel>("macro_status")->text().startsWith(QStringLiteral("macro_import_failed_text")));
}

// Another program (zrctl) holding a folder's lock: a thread of its own takes it and keeps it
// until release() (or, should the test fail to release it, a few seconds).
class LockHolder {
 public:
  explicit LockHolder(const fs::path& folder)
      : thread_([this, folder, until = release_.get_future()] {
          const profiles::FolderLock lock(folder);
          held_ = true;
          until.wait_for(std::chrono::seconds(5));
        }) {
    while (!held_) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ~LockHolder() {
    release();
    thread_.join();
  }
  void release() {
    if (!released_) {
      released_ = true;
      release_.set_value();
    }
  }

 private:
  std::promise<void> release_;
  std::atomic<bool> held_{false};
  bool released_ = false;
  std::thread thread_;
};

// The event loop runs: a queued timer fires.
bool eventLoopRuns() {
  bool fired = false;
  QTimer::singleShot(0, [&fired] { fired = true; });
  return QTest::qWaitFor([&fired] { return fired; }, 2000);
}

TEST_F(MacroSectionTest, TheWindowDoesNotWaitWhileAnotherProgramHoldsTheFolderLock) {
  ASSERT_NE(openSection(), nullptr);
  click("macro_btn_name_add");
  const fs::path folder = *profiles::userDeviceFolder(DeviceKind::Keyboard);
  const fs::path file = *store().macroFilePath(store().list()[0].guid);
  shell::setMessageInterceptor([](const QString&, bool, bool) { return 1; });

  // A change of the events is saved once the lock is free; meanwhile the window runs on.
  {
    LockHolder zrctl(folder);
    page_->findChild<QAction*>(QStringLiteral("left_click"))->trigger();
    EXPECT_TRUE(eventLoopRuns());
    EXPECT_TRUE(section_->fileWorkPending());
    EXPECT_FALSE(fs::exists(file));
    zrctl.release();
    settle();
  }
  EXPECT_EQ(stored().size(), 2U);

  // So is a deletion.
  {
    LockHolder zrctl(folder);
    get<QAbstractButton>("macro_btn_name_sub")->click();
    EXPECT_TRUE(eventLoopRuns());
    EXPECT_TRUE(section_->fileWorkPending());
    EXPECT_TRUE(fs::exists(file));
    zrctl.release();
    settle();
  }
  EXPECT_TRUE(store().list().empty());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(section_->macroNames().isEmpty());
}

// Two profiles of the default keyboard profile whose first key plays a macro: the selected one
// macro number 1 (the second), the other macro number 2; and three macros.
void writeProfilesAndMacros(const fs::path& folder) {
  fs::create_directories(folder);
  std::ofstream(folder / "ProfileList.ini") << R"({"profilelist": [
      {"profilename": "profile1", "profileUUID": "2024_01_01_00_00_00_001"},
      {"profilename": "game", "profileUUID": "2024_01_01_00_00_00_002"}],
      "profileselect": 0})";
  const profiles::CJsonFile json;
  Json::Value profile = json.Read(*profiles::defaultProfilePath(DeviceKind::Keyboard));
  Json::Value& key = profile["Device"][0]["KeyList"][0];
  key["Assignment"] = 0x700100;
  ASSERT_TRUE(json.Write(folder / "2024_01_01_00_00_00_001.Json", profile));
  key["Assignment"] = 0x710203;
  ASSERT_TRUE(json.Write(folder / "2024_01_01_00_00_00_002.Json", profile));
  std::ofstream(folder / "macro.config") << R"({"MacroInfo": [
      {"MacroName": "one", "Guid": "2024_01_01_00_00_00_101"},
      {"MacroName": "two", "Guid": "2024_01_01_00_00_00_102"},
      {"MacroName": "three", "Guid": "2024_01_01_00_00_00_103"}]})";
}

// The first keys of both profiles and the macro names after a deletion.
std::vector<std::string> afterDeletion(const fs::path& folder) {
  const profiles::CJsonFile json;
  std::vector<std::string> seen;
  for (const char* id : {"2024_01_01_00_00_00_001", "2024_01_01_00_00_00_002"}) {
    const Json::Value keys =
        json.Read(folder / (std::string(id) + ".Json"))["Device"][0]["KeyList"];
    for (Json::ArrayIndex i = 0; i < 3; ++i) {
      seen.push_back(std::to_string(keys[i]["Assignment"].asInt()));
    }
  }
  for (const auto& entry : macro::MacroStore(folder).list()) {
    seen.push_back(entry.name);
  }
  return seen;
}

TEST_F(MacroSectionTest, DeletionFromTheWindowAndFromZrctlRepairsTheSameProfiles) {
  std::vector<std::string> byZrctl;
  {
    const TempFolder other;
    const ScopedEnv data("XDG_DATA_HOME", other.path().string());
    const ScopedEnv memory("ZR_SIM_STATE_DIR", (other.path() / "simulator").string());
    const fs::path folder = *profiles::userDeviceFolder(DeviceKind::Keyboard);
    writeProfilesAndMacros(folder);
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(cli::runZrctl({"--simulate=keyboard", "macro", "delete", "keyboard", "2", "--yes"},
                            out, err),
              cli::kExitOk)
        << err.str();
    byZrctl = afterDeletion(folder);
  }
  // The selected profile's key got its default back, the other one's the new macro number.
  ASSERT_EQ(byZrctl.size(), 8U);
  EXPECT_NE(byZrctl[0], std::to_string(0x700100));
  EXPECT_EQ(byZrctl[3], std::to_string(0x710103));
  EXPECT_EQ(byZrctl[6], "one");
  EXPECT_EQ(byZrctl[7], "three");

  writeProfilesAndMacros(*profiles::userDeviceFolder(DeviceKind::Keyboard));
  ASSERT_NE(openSection(), nullptr);
  std::vector<QString> asked;
  shell::setMessageInterceptor([&](const QString& text, bool, bool) {
    asked.push_back(text);
    return 1;
  });
  select(1);
  click("macro_btn_name_sub");
  // Asked to delete, then told that the selected profile uses the macro.
  EXPECT_EQ(asked, (std::vector<QString>{QStringLiteral("message_text_4"),
                                         QStringLiteral("message_text_2")}));
  EXPECT_EQ(afterDeletion(*profiles::userDeviceFolder(DeviceKind::Keyboard)), byZrctl);
  EXPECT_EQ(section_->macroNames(), (QStringList{QStringLiteral("one"), QStringLiteral("three")}));
}

// Whether the list draws its hint now: its picture changes when the hint is taken away.
bool drawsPlaceholder(controls::PlaceholderList* list) {
  const QString text = list->placeholderText();
  const QImage with = list->viewport()->grab().toImage();
  list->setPlaceholderText(QString());
  const QImage without = list->viewport()->grab().toImage();
  list->setPlaceholderText(text);
  return with != without;
}

TEST_F(MacroSectionTest, EmptyListsSayHowToFillThem) {
  ASSERT_NE(openSection(), nullptr);
  auto* macros = get<controls::PlaceholderList>("macro_name_list");
  ASSERT_NE(macros, nullptr);
  ASSERT_EQ(macros->count(), 0);
  EXPECT_EQ(macros->placeholderText(), QStringLiteral("macro_list_empty_text"));
  EXPECT_TRUE(drawsPlaceholder(macros));

  click("macro_btn_name_add");
  settle();
  ASSERT_EQ(macros->count(), 1);
  EXPECT_FALSE(drawsPlaceholder(macros)) << "the hint goes with the first macro";
  ASSERT_EQ(events()->count(), 0);
  EXPECT_EQ(events()->placeholderText(), QStringLiteral("macro_events_empty_text"));
  EXPECT_TRUE(drawsPlaceholder(events()));
  events()->insertEvent(0, macro::MacroEvent{"down", 1, 4, "10"});
  EXPECT_FALSE(drawsPlaceholder(events()));
}

}  // namespace
}  // namespace zr::testing
