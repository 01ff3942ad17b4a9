// The key assignment section end to end: a click on the drawing, the page's controls, "save to
// device" → the simulated keyboard's or mouse's key table and the profile file; the mouse's
// left-button guard; macros too large for the device; the drawing's labels in both languages.

#include <linux/input-event-codes.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTranslator>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "controls/device_picture.h"
#include "controls/keyboard_picture.h"
#include "core/devices/keyboard_device.h"
#include "core/devices/model_files.h"
#include "core/devices/mouse_device.h"
#include "core/keys/key_code.h"
#include "core/macro/macro_store.h"
#include "core/profiles/data_folders.h"
#include "core/profiles/profile_data.h"
#include "gui_macros/key_events.h"
#include "gui_support/demo_session.h"
#include "pages/key_assignment_section.h"
#include "pages/lighting_section.h"
#include "pages/macro_section.h"
#include "pages/profile_control.h"
#include "shell/message_window.h"
#include "sim/firmware.h"
#include "sim/firmware_tables.h"

namespace zr::testing {
namespace {

using keys::KeyFunctionCode;
using pages::KeyCategory;

class KeyPageTest : public DemoSessionTest {
 protected:
  void TearDown() override {
    shell::setMessageInterceptor({});
    DemoSessionTest::TearDown();
  }

 public:  // the case tables drive the page through these
  // Opens the kind's page on its key section and waits until the model's keys are shown.
  pages::KeyAssignmentSection* openSection(DeviceKind kind) {
    page_ = openPage(kind);
    if (page_ == nullptr || !page_->selectSection(QStringLiteral("KeySetControlItem"))) {
      return nullptr;
    }
    auto* section =
        page_->findChild<pages::KeyAssignmentSection*>(QStringLiteral("KeySetControlItem"));
    if (section == nullptr ||
        !QTest::qWaitFor([&] { return !section->assignments().empty(); }, 5000)) {
      return nullptr;
    }
    section_ = section;
    // The editor opens for changes once the device's start-up has loaded its profile.
    if (!QTest::qWaitFor([&] { return control<QWidget>("keyset_layout")->isEnabled(); }, 5000)) {
      return nullptr;
    }
    return section;
  }

  template <typename T>
  T* control(const char* name) {
    return section_->findChild<T*>(QString::fromLatin1(name));
  }
  QComboBox* box(const char* name) { return control<QComboBox>(name); }

  // Clicks a key on the keyboard drawing or a button on the mouse drawing.
  void clickKey(int position) {
    QWidget* picture = page_->picture();
    QRectF rect;
    if (auto* kb = qobject_cast<controls::KeyboardPicture*>(picture)) {
      rect = kb->keyRect(position);
    } else if (auto* device = qobject_cast<controls::DevicePicture*>(picture)) {
      rect = device->buttonRect(position);
    }
    ASSERT_FALSE(rect.isEmpty()) << position;
    QTest::mouseClick(picture, Qt::LeftButton, {}, rect.center().toPoint());
  }
  void chooseCategory(KeyCategory category) {
    QComboBox* function = box("keyset_function_combo");
    const int item = function->findData(static_cast<int>(category));
    ASSERT_GE(item, 0);
    function->setCurrentIndex(item);
  }
  void type(const char* name, const char* text) {
    QLineEdit* edit = control<QLineEdit>(name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(text));
    QTest::keyClick(edit, Qt::Key_Return);
  }
  // Clicks "key_butt_prosave" and waits for the writes' outcome.
  devices::ApplyStatus save() {
    QSignalSpy finished(section_, &pages::KeyAssignmentSection::saveFinished);
    QPushButton* button = control<QPushButton>("key_butt_prosave");
    EXPECT_TRUE(button->isEnabled());
    button->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 5000));
    return finished.isEmpty() ? devices::ApplyStatus::KeyTableFailed
                              : static_cast<devices::ApplyStatus>(finished[0][0].toInt());
  }

  sim::SimDevice& simulated(sim::SimProduct product) { return *simulator().find(product); }
  // The 3 bytes the simulated device holds for a key position or mouse button.
  KeyFunctionCode storedCode(DeviceKind kind, int position) {
    int slot = -1;
    if (kind == DeviceKind::Keyboard) {
      auto* kb = dynamic_cast<devices::CTarvixKeyboardDevice*>(modelOf(kind));
      slot = kb->keyMaps().keyMap[static_cast<std::size_t>(position)];
    } else {
      auto* mouse = dynamic_cast<devices::CTarvixMouseDevice*>(modelOf(kind));
      slot = mouse->buttonSlotMap()[static_cast<std::size_t>(position)];
    }
    EXPECT_GE(slot, 0);
    const auto product =
        kind == DeviceKind::Keyboard ? sim::SimProduct::Keyboard : sim::SimProduct::Mouse;
    const auto table =
        simulated(product).withFirmware([](sim::CommandFirmware& f) { return f.keyTable(); });
    const auto at = static_cast<std::size_t>(3 * std::max(slot, 0));
    return at + 2 < table.size() ? KeyFunctionCode(table[at], table[at + 1], table[at + 2])
                                 : KeyFunctionCode();
  }
  // The current code of a key in the profile file on disk.
  KeyFunctionCode savedCode(DeviceKind kind, int position) {
    std::string error;
    const auto paths = devices::resolveModelPaths(*modelOf(kind), &error);
    EXPECT_TRUE(paths.has_value()) << error;
    profiles::CBasicProfiledata data(paths->defaults);
    EXPECT_TRUE(data.LoadProfile(paths->profile));
    const profiles::KeyList keys = data.GetKeyList();
    return static_cast<std::size_t>(position) < keys.size()
               ? KeyFunctionCode::fromInteger(
                     keys[static_cast<std::size_t>(position)].currentCode())
               : KeyFunctionCode();
  }
  // Macros with the given numbers of events in the kind's user folder (before the start).
  static void addMacros(DeviceKind kind, std::initializer_list<std::size_t> eventCounts) {
    const auto folder = profiles::userDeviceFolder(kind);
    ASSERT_TRUE(folder.has_value());
    macro::MacroStore store(*folder);
    for (std::size_t events : eventCounts) {
      const macro::Outcome added = store.add();
      ASSERT_TRUE(added.ok) << added.error;
      std::vector<macro::MacroEvent> list(events, macro::MacroEvent{"down", 10, 4, "5"});
      ASSERT_TRUE(store.saveEvents(added.index, list).ok);
    }
  }
  // The keyboard position whose own key is A.
  static int positionOfA() {
    const auto& codes = sim::keyboardPositionCodes();
    for (std::size_t p = 0; p < codes.size(); ++p) {
      if (codes[p] == sim::KeyCode{0x20, 0x00, 0x04}) {
        return static_cast<int>(p);
      }
    }
    return -1;
  }

  app::DevicePage* page_ = nullptr;
  pages::KeyAssignmentSection* section_ = nullptr;
};

struct Assignment {
  const char* what;
  std::function<void(KeyPageTest&)> choose;
  KeyFunctionCode expected;
};

TEST_F(KeyPageTest, EachCategoryReachesTheKeyboardAndTheProfile) {
  addMacros(DeviceKind::Keyboard, {2, 3});
  start("keyboard");
  ASSERT_NE(openSection(DeviceKind::Keyboard), nullptr);
  const int key = positionOfA();
  ASSERT_GE(key, 0);
  ASSERT_NO_FATAL_FAILURE(clickKey(key));
  ASSERT_EQ(section_->selectedKey(), key);
  EXPECT_TRUE(control<QWidget>("keyset_layout")->isVisible());
  EXPECT_EQ(box("keyset_function_combo")->currentData().toInt(),
            static_cast<int>(KeyCategory::Default));
  // The keyboard has no DPI steps and no fire keys.
  EXPECT_EQ(box("keyset_function_combo")->findData(static_cast<int>(KeyCategory::DpiStep)), -1);
  EXPECT_EQ(box("keyset_function_combo")->findData(static_cast<int>(KeyCategory::GunKey)), -1);

  const Assignment cases[] = {
      {"mouse button",
       [](KeyPageTest& t) {
         t.chooseCategory(KeyCategory::MouseButton);
         t.box("keyset_mousekey_combo")->setCurrentIndex(2);
       },
       {0x10, 0x02, 0x00}},
      {"pointer",
       [](KeyPageTest& t) {
         t.chooseCategory(KeyCategory::PointerMove);
         t.box("keyset_mouseswing_combo")->setCurrentIndex(1);
         t.type("keyset_mouseswing_num_edit", "10");
         t.type("keyset_mouseswing_delay_edit", "3");
         t.type("keyset_mouseswing_speed_edit", "7");
       },
       {0x11, 0x37, 0x8A}},
      {"wheel",
       [](KeyPageTest& t) {
         t.chooseCategory(KeyCategory::WheelMove);
         t.box("keyset_mousewheel_combo")->setCurrentIndex(1);
         t.type("keyset_mousewheel_num_edit", "5");
         t.type("keyset_mousewheel_delay_edit", "2");
         t.type("keyset_mousewheel_speed_edit", "9");
       },
       {0x12, 0x29, 0xFB}},
      {"fire",
       [](KeyPageTest& t) {
         t.chooseCategory(KeyCategory::Fire);
         t.type("keyset_mousefire_interval_edit", "80");
         t.type("keyset_mousefire_num_edit", "2");
       },
       {0x14, 0x50, 0x02}},
      {"keyboard key: a modifier without key",
       [](KeyPageTest& t) {
         t.chooseCategory(KeyCategory::KeyboardKey);
         t.control<QRadioButton>("key_ComBox_check_2")->click();
       },
       {0x20, 0x02, 0x00}},
      {"media",
       [](KeyPageTest& t) {
         t.chooseCategory(KeyCategory::Media);
         t.box("keyset_media_combo")->setCurrentIndex(6);
       },
       {0x30, 0xE9, 0x00}},
      {"system",
       [](KeyPageTest& t) {
         t.chooseCategory(KeyCategory::System);
         t.box("keyset_system_combo")->setCurrentIndex(1);
       },
       {0x40, 0x02, 0x00}},
      {"macro played a number of times",
       [](KeyPageTest& t) {
         t.chooseCategory(KeyCategory::Macro);
         t.box("keyset_macro_combo")->setCurrentIndex(1);
         t.box("keyset_macro_over_combo")->setCurrentIndex(pages::kRepeatMacroMode);
         EXPECT_TRUE(t.control<QWidget>("keyset_macro_cycle_layout")->isVisible());
         t.type("keyset_macro_cycle_edit", "3");
       },
       // The key table holds the macro's place in the image written (the only macro: 0).
       {0x71, 0x00, 0x03}},
      {"combination",
       [](KeyPageTest& t) {
         t.chooseCategory(KeyCategory::Combination);
         t.box("keyset_combokey_combo")->setCurrentIndex(4);
       },
       {0x20, 0x01, 0x06}},
      {"disabled: a keyboard key without key",
       [](KeyPageTest& t) { t.chooseCategory(KeyCategory::KeyboardKey); },
       {0x20, 0x00, 0x00}},
      {"default",
       [](KeyPageTest& t) { t.chooseCategory(KeyCategory::Default); },
       {0x20, 0x00, 0x04}},
  };
  for (const Assignment& c : cases) {
    SCOPED_TRACE(c.what);
    c.choose(*this);
    ASSERT_EQ(save(), devices::ApplyStatus::Done);
    EXPECT_EQ(storedCode(DeviceKind::Keyboard, key), c.expected);
    // The profile keeps the macro's own number (1), the device its place in the image.
    const KeyFunctionCode inProfile = c.expected.is(keys::KeyCodeType::RepeatMacro)
                                          ? KeyFunctionCode(0x71, 0x01, 0x03)
                                          : c.expected;
    EXPECT_EQ(savedCode(DeviceKind::Keyboard, key), inProfile);
  }
}

// A key changed as soon as the page lets the user, right after the keyboard came back with its
// page open, is kept: the device's start-up loads its profile anew, and a change made before
// that load would be dropped by it, so the editor waits for it.
TEST_F(KeyPageTest, AKeyChangedRightAfterTheKeyboardCameBackIsKept) {
  start("keyboard");
  ASSERT_NE(openSection(DeviceKind::Keyboard), nullptr);
  devices::CTarvixUSBDevice* model = modelOf(DeviceKind::Keyboard);
  simulated(sim::SimProduct::Keyboard).unplug();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !model->commandLink().opened(); }, 5000));
  simulated(sim::SimProduct::Keyboard).plug();
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->commandLink().opened(); }, 5000));
  const int key = positionOfA();
  ASSERT_TRUE(QTest::qWaitFor([&] { return page_->picture()->isVisible(); }, 5000));
  ASSERT_NO_FATAL_FAILURE(clickKey(key));
  QWidget* editor = control<QWidget>("keyset_layout");
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor->isEnabled() && editor->isVisible(); }, 5000));
  chooseCategory(KeyCategory::MouseButton);
  box("keyset_mousekey_combo")->setCurrentIndex(2);
  QTest::qWait(1000);  // the start-up and every answer on its way have come back
  const KeyFunctionCode chosen(0x10, 0x02, 0x00);
  ASSERT_EQ(section_->assignments().at(static_cast<std::size_t>(key)).currentCode(),
            chosen.toInteger());
  ASSERT_EQ(save(), devices::ApplyStatus::Done);
  EXPECT_EQ(storedCode(DeviceKind::Keyboard, key), chosen);
  EXPECT_EQ(savedCode(DeviceKind::Keyboard, key), chosen);
}

TEST_F(KeyPageTest, MarksAndLabelsFollowTheKeysAndTheLanguage) {
  start("keyboard");
  ASSERT_NE(openSection(DeviceKind::Keyboard), nullptr);
  auto* picture = qobject_cast<controls::KeyboardPicture*>(page_->picture());
  const int key = positionOfA();
  ASSERT_NO_FATAL_FAILURE(clickKey(key));
  EXPECT_TRUE(picture->isKeyEditing(key));
  // A second click on a key that still does its default takes the outline away.
  ASSERT_NO_FATAL_FAILURE(clickKey(key));
  EXPECT_FALSE(picture->isKeyEditing(key));

  chooseCategory(KeyCategory::Media);
  box("keyset_media_combo")->setCurrentIndex(6);
  EXPECT_EQ(picture->keyLabel(key), QStringLiteral("Volume up"));
  EXPECT_TRUE(picture->isKeyMarked(key));
  EXPECT_TRUE(picture->isKeyEditing(key));
  // "Default" then "Cancel" stores nothing.
  control<QPushButton>("key_butt_keydefalut")->click();
  EXPECT_EQ(box("keyset_function_combo")->currentData().toInt(),
            static_cast<int>(KeyCategory::Default));
  control<QPushButton>("key_butt_keycancel")->click();
  EXPECT_EQ(box("keyset_function_combo")->currentData().toInt(),
            static_cast<int>(KeyCategory::Media));
  EXPECT_EQ(section_->assignments()[static_cast<std::size_t>(key)].currentCode(), 0x30E900U);
  ASSERT_EQ(save(), devices::ApplyStatus::Done);
  EXPECT_FALSE(picture->isKeyEditing(key));  // the series of edits ended
  EXPECT_TRUE(picture->isKeyMarked(key));

  QTranslator chinese;
  ASSERT_TRUE(chinese.load(QStringLiteral(ZR_BUILD_DATA_DIR "/translations/zr_zh_CN.qm")));
  QApplication::installTranslator(&chinese);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return picture->keyLabel(key) == QStringLiteral("音量加"); }, 2000))
      << picture->keyLabel(key).toStdString();
  QApplication::removeTranslator(&chinese);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return picture->keyLabel(key) == QStringLiteral("Volume up"); }, 2000));

  // Another tab leaves the drawing plain (the key's own legend); coming back brings the marks.
  ASSERT_TRUE(page_->selectSection(page_->sectionNames().first()));
  EXPECT_EQ(picture->keyLabel(key), QStringLiteral("A"));
  EXPECT_FALSE(picture->isKeyMarked(key));
  ASSERT_TRUE(page_->selectSection(QStringLiteral("KeySetControlItem")));
  EXPECT_EQ(picture->keyLabel(key), QStringLiteral("Volume up"));
}

TEST_F(KeyPageTest, MacrosTooLargeForTheKeyboardWriteNothing) {
  addMacros(DeviceKind::Keyboard, {30});
  start("keyboard", [](sim::SimTransport& transport) {
    // 128 bytes of macro memory: a macro of 30 events does not fit.
    ASSERT_TRUE(
        transport.find(sim::SimProduct::Keyboard)->setDeviceInfoByte(sim::kInfoMacroUnits, 1));
  });
  ASSERT_NE(openSection(DeviceKind::Keyboard), nullptr);
  QString message;
  shell::setMessageInterceptor([&](const QString& text, bool textIsId, bool) {
    message = textIsId ? qtTrId(text.toUtf8().constData()) : text;
    return 1;
  });
  const int key = positionOfA();
  const KeyFunctionCode before = storedCode(DeviceKind::Keyboard, key);
  ASSERT_NO_FATAL_FAILURE(clickKey(key));
  chooseCategory(KeyCategory::Macro);
  box("keyset_macro_combo")->setCurrentIndex(0);
  box("keyset_macro_over_combo")->setCurrentIndex(0);
  EXPECT_EQ(save(), devices::ApplyStatus::MacrosDoNotFit);
  // 16 + 2 + 4 + 120 bytes in 128: 14 bytes too many, (14 / 4) + 1 = 4 events.
  EXPECT_TRUE(message.contains(QStringLiteral("4"))) << message.toStdString();
  EXPECT_TRUE(message.startsWith(QStringLiteral("The macros do not fit"))) << message.toStdString();
  EXPECT_EQ(storedCode(DeviceKind::Keyboard, key), before);
  EXPECT_EQ(savedCode(DeviceKind::Keyboard, key), before);
  // The assignment stays applied and can be saved once the macro is smaller.
  EXPECT_EQ(section_->assignments()[static_cast<std::size_t>(key)].currentCode(), 0x700000U);
  EXPECT_TRUE(control<QPushButton>("key_butt_prosave")->isEnabled());
}

// A key as the desktop delivers it: the native scan code is the xkb key code (Linux key
// code + 8).
void pressKey(QWidget* receiver, std::uint32_t evdevCode) {
  for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, evdevCode + 8, 0, 0,
                    QStringLiteral("x"));
    QApplication::sendEvent(receiver, &event);
  }
}

TEST_F(KeyPageTest, APressedKeyFillsTheKeyFieldAndTheCode) {
  start("keyboard");
  ASSERT_NE(openSection(DeviceKind::Keyboard), nullptr);
  window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  const int key = positionOfA();
  ASSERT_NO_FATAL_FAILURE(clickKey(key));
  chooseCategory(KeyCategory::KeyboardKey);
  auto* field = control<QLineEdit>("keyset_keyboard_text_edit");
  field->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 2000));

  struct Press {
    std::uint32_t evdev;
    const char* modifierBefore;  // option clicked first, or null
    QString field;
    KeyFunctionCode expected;
  };
  const Press presses[] = {
      {30, nullptr, QStringLiteral("A"), {0x20, 0x00, 0x04}},  // 'A'
      // Right Ctrl: the Ctrl option, no key; stored as the left-hand Ctrl.
      {97, nullptr, QString(), {0x20, 0x01, 0x00}},
      // A key pressed with the Shift option chosen keeps it.
      {48, "key_ComBox_check_2", QStringLiteral("B"), {0x20, 0x02, 0x05}},
      // A key the key table cannot name: nothing changes.
      {0x2B + 200, nullptr, QStringLiteral("B"), {0x20, 0x02, 0x05}},
  };
  for (const Press& p : presses) {
    SCOPED_TRACE(keys::formatKeyCode(p.expected));
    if (p.modifierBefore != nullptr) {
      control<QRadioButton>(p.modifierBefore)->click();
      field->setFocus();
    }
    pressKey(field, p.evdev);
    EXPECT_EQ(field->text(), p.field);
    EXPECT_EQ(KeyFunctionCode::fromInteger(
                  section_->assignments()[static_cast<std::size_t>(key)].currentCode()),
              p.expected);
  }
  EXPECT_TRUE(control<QRadioButton>("key_ComBox_check_2")->isChecked());
  ASSERT_EQ(save(), devices::ApplyStatus::Done);
  EXPECT_EQ(storedCode(DeviceKind::Keyboard, key), (KeyFunctionCode{0x20, 0x02, 0x05}));
  // Elsewhere keys are typed as usual again.
  control<QPushButton>("key_butt_keydefalut")->setFocus();
  pressKey(field, 30);
  EXPECT_EQ(field->text(), QStringLiteral("B"));
}

TEST_F(KeyPageTest, MouseButtonsReachTheMouseAndTheLeftButtonStays) {
  start("mouse");
  ASSERT_NE(openSection(DeviceKind::Mouse), nullptr);
  QStringList messages;
  shell::setMessageInterceptor([&](const QString& text, bool, bool) {
    messages << text;
    return 1;
  });
  // The only left button cannot be chosen.
  ASSERT_NO_FATAL_FAILURE(clickKey(0));
  EXPECT_EQ(messages, QStringList{QStringLiteral("message_text_6")});
  EXPECT_EQ(section_->selectedKey(), -1);

  const Assignment cases[] = {
      {"left click on the rear side button",
       [](KeyPageTest& t) {
         t.clickKey(4);
         t.chooseCategory(KeyCategory::MouseButton);
         t.box("keyset_mousekey_combo")->setCurrentIndex(0);
       },
       {0x10, 0x01, 0x00}},
      {"DPI cycle on the front side button",
       [](KeyPageTest& t) {
         t.clickKey(3);
         t.chooseCategory(KeyCategory::DpiStep);
         t.box("keyset_mousedpi_combo")->setCurrentIndex(2);
       },
       {0x13, 0x03, 0x00}},
      {"fire key on the wheel button",
       [](KeyPageTest& t) {
         t.control<QTreeWidget>("device_setkeyinfo_list")
             ->itemClicked(t.control<QTreeWidget>("device_setkeyinfo_list")->topLevelItem(2), 0);
         t.chooseCategory(KeyCategory::GunKey);
         t.box("keyset_gunkey_combo")->setCurrentIndex(1);
       },
       {0x72, 0x01, 0x00}},
  };
  const int buttons[] = {4, 3, 2};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    cases[i].choose(*this);
    ASSERT_EQ(section_->selectedKey(), buttons[i]);
    ASSERT_EQ(save(), devices::ApplyStatus::Done);
    EXPECT_EQ(storedCode(DeviceKind::Mouse, buttons[i]), cases[i].expected);
    EXPECT_EQ(savedCode(DeviceKind::Mouse, buttons[i]), cases[i].expected);
  }
  // With a second left button, the first may now be changed.
  messages.clear();
  ASSERT_NO_FATAL_FAILURE(clickKey(0));
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(section_->selectedKey(), 0);
  auto* list = control<QTreeWidget>("device_setkeyinfo_list");
  EXPECT_EQ(list->topLevelItem(4)->text(1), QStringLiteral("Left click"));
  // The drawing marks exactly the changed buttons.
  auto* drawing = qobject_cast<controls::DevicePicture*>(page_->picture());
  for (int b = 0; b < drawing->buttonCount(); ++b) {
    EXPECT_EQ(drawing->isButtonMarked(b), b == 2 || b == 3 || b == 4) << b;
  }
  EXPECT_EQ(drawing->selectedButton(), 0);
}

// The whole way a new user goes: record a macro on the macro tab, assign it to a key on the key
// tab (whose list follows the macro tab at once), save, and find the macro in the keyboard's
// macro memory, the code in its key table and the mark on the drawing.
TEST_F(KeyPageTest, AMacroJustRecordedIsAssignedAndReachesTheKeyboard) {
  start(sim::kDefaultSimSpec);
  page_ = openPage(DeviceKind::Keyboard);
  ASSERT_NE(page_, nullptr);
  ASSERT_TRUE(page_->selectSection(QStringLiteral("macro_section")));
  window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  auto* section = page_->findChild<pages::MacroSection*>(QStringLiteral("macro_section"));
  ASSERT_NE(section, nullptr);
  // The section's file work runs on the model's worker: each click waits for it to come back.
  const auto click = [&](const char* name) {
    auto* button = page_->findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !section->fileWorkPending(); }, 5000));
  };
  click("macro_btn_name_add");
  click("macro_check_ignore_time");
  click("macro_btn_starredio");
  QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : page_;
  tapKey(focus, KEY_B);
  click("macro_btn_stopredio");

  ASSERT_NE(openSection(DeviceKind::Keyboard), nullptr);
  QComboBox* macros = box("keyset_macro_combo");
  ASSERT_EQ(macros->count(), 1);
  const int key = positionOfA();
  clickKey(key);
  chooseCategory(KeyCategory::Macro);
  macros->setCurrentIndex(0);
  box("keyset_macro_over_combo")->setCurrentIndex(1);
  ASSERT_EQ(save(), devices::ApplyStatus::Done);

  EXPECT_EQ(storedCode(DeviceKind::Keyboard, key), KeyFunctionCode(0x70, 0x00, 0x01));
  // B pressed and released with no delay: 00 00 8A 05, 00 00 0A 05.
  const std::vector<std::uint8_t> memory =
      simulated(sim::SimProduct::Keyboard).withFirmware([](sim::CommandFirmware& f) {
        return f.macroMemory();
      });
  const std::vector<std::uint8_t> events = {0, 0, 0x8A, 0x05, 0, 0, 0x0A, 0x05};
  EXPECT_NE(std::search(memory.begin(), memory.end(), events.begin(), events.end()), memory.end());
  auto* drawing = qobject_cast<controls::KeyboardPicture*>(page_->picture());
  ASSERT_NE(drawing, nullptr);
  EXPECT_TRUE(drawing->isKeyMarked(key));
}

}  // namespace
}  // namespace zr::testing

namespace zr::testing {
namespace {

// Keys applied but not yet on the keyboard are never dropped without asking: another device,
// another profile and Exit ask to save, discard or stay. Staying changes nothing; "Don't save"
// puts the keyboard's keys back into the model and the profile file; "Save" writes them first.
// The green note of a save goes with the next change.
TEST_F(KeyPageTest, AppliedKeysAreNotDroppedWithoutAsking) {
  start("keyboard,mouse");
  ASSERT_NE(openSection(DeviceKind::Keyboard), nullptr);
  devices::CTarvixUSBDevice* keyboard = modelOf(DeviceKind::Keyboard);
  devices::CTarvixUSBDevice* mouse = modelOf(DeviceKind::Mouse);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return window().entryFor(mouse)->isVisibleTo(&window()); }, 5000));
  int asked = 0;
  int answer = 0;  // 0 stay, 1 save, 2 don't save
  shell::setMessageInterceptor([&](const QString& text, bool textIsId, bool) {
    if (!textIsId && text == qtTrId("keyset_unsaved_keyboard_text")) {
      ++asked;
      return answer;
    }
    return 1;
  });
  const int key = positionOfA();
  ASSERT_GE(key, 0);
  const KeyFunctionCode original = storedCode(DeviceKind::Keyboard, key);
  const KeyFunctionCode media{0x30, 0xE9, 0x00};
  const auto modelCode = [&] {
    auto* kb = dynamic_cast<devices::CTarvixKeyboardDevice*>(keyboard);
    return KeyFunctionCode::fromInteger(
        kb->assignments()[static_cast<std::size_t>(key)].currentCode());
  };
  const auto applyMedia = [&] {
    clickKey(key);
    chooseCategory(KeyCategory::Media);
    box("keyset_media_combo")->setCurrentIndex(6);
    EXPECT_TRUE(QTest::qWaitFor([&] { return modelCode() == media; }, 5000));
  };
  applyMedia();
  ASSERT_TRUE(section_->hasUnsavedChanges());

  // Staying: another device, Exit.
  window().entryFor(mouse)->selectButton()->click();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(window().currentDevice(), keyboard);
  window().requestExit();
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(window().exiting());
  EXPECT_TRUE(section_->hasUnsavedChanges());
  EXPECT_EQ(storedCode(DeviceKind::Keyboard, key), original);

  // Another change saves the profile with the applied key in it; "Don't save" on the way to
  // the mouse puts the keyboard's own key back, in the model and in the file.
  keyboard->run([](devices::CTarvixUSBDevice& m) { m.saveProfile(); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return savedCode(DeviceKind::Keyboard, key) == media; }, 5000));
  answer = 2;
  window().entryFor(mouse)->selectButton()->click();
  EXPECT_EQ(asked, 3);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window().currentDevice() == mouse; }, 5000));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return savedCode(DeviceKind::Keyboard, key) == original; }, 5000));
  EXPECT_EQ(modelCode(), original);
  EXPECT_EQ(storedCode(DeviceKind::Keyboard, key), original);
  EXPECT_FALSE(section_->hasUnsavedChanges());

  // Back on the keyboard: "Save" on another profile writes the key first.
  window().entryFor(keyboard)->selectButton()->click();
  ASSERT_EQ(window().currentDevice(), keyboard);
  applyMedia();
  auto* profiles = page_->findChild<QComboBox*>(QStringLiteral("device_profile_combo"));
  ASSERT_NE(profiles, nullptr);
  page_->findChild<pages::CDeviceProfileUI*>()->createProfile();
  ASSERT_GE(profiles->count(), 2);
  const int before = profiles->currentIndex();
  answer = 0;  // first: stay, the drop-down goes back
  profiles->setCurrentIndex(before == 0 ? 1 : 0);
  EXPECT_EQ(asked, 4);
  EXPECT_EQ(profiles->currentIndex(), before);
  answer = 1;
  QSignalSpy saved(section_, &pages::KeyAssignmentSection::saveFinished);
  profiles->setCurrentIndex(before == 0 ? 1 : 0);
  EXPECT_EQ(asked, 5);
  ASSERT_TRUE(saved.wait(5000));
  EXPECT_EQ(storedCode(DeviceKind::Keyboard, key), media);
  // The note of the save shows until the next change.
  auto* note = control<QLabel>("keyset_status");
  EXPECT_EQ(note->text(), qtTrId("keyset_saved_keyboard_text"));
  clickKey(key);
  chooseCategory(KeyCategory::System);
  EXPECT_TRUE(note->text().isEmpty());
}

}  // namespace
}  // namespace zr::testing

namespace zr::testing {
namespace {

// Light modes changed in a row right after a page first opened, before the device's start-up
// has loaded its profile: every change is kept and saved with the whole profile (a change saved
// before the load would have written the light alone over the profile file, which the load then
// took as a profile with no keys), and the key tab lists the device's own keys.
class EarlyLightModesTest : public KeyPageTest, public ::testing::WithParamInterface<DeviceKind> {
 protected:
  // The members of the profile's section in its file, and those of the default profile's.
  std::pair<std::vector<std::string>, std::vector<std::string>> storedAndDefaultMembers(
      DeviceKind kind) {
    std::string error;
    const auto paths = devices::resolveModelPaths(*modelOf(kind), &error);
    EXPECT_TRUE(paths.has_value()) << error;
    if (!paths) {
      return {};
    }
    profiles::CBasicProfiledata data(paths->defaults);
    EXPECT_TRUE(data.LoadProfile(paths->profile));
    EXPECT_TRUE(data.LoadOtherProfile(paths->defaults));
    std::vector<std::string> stored = data.Section().getMemberNames();
    std::vector<std::string> defaults = data.OtherSection().getMemberNames();
    std::sort(stored.begin(), stored.end());
    std::sort(defaults.begin(), defaults.end());
    return {stored, defaults};
  }
};

TEST_P(EarlyLightModesTest, AreKeptWithTheWholeProfileAndTheKeyTabShowsTheKeys) {
  const DeviceKind kind = GetParam();
  QStringList messages;
  shell::setMessageInterceptor([&](const QString& text, bool, bool) {
    messages << text;
    return 1;
  });
  const std::map<DeviceKind, const char*> specs = {{DeviceKind::Keyboard, "keyboard"},
                                                   {DeviceKind::Mouse, "mouse"},
                                                   {DeviceKind::MousePad, "pad"},
                                                   {DeviceKind::Headset, "headset"}};
  start(specs.at(kind));
  page_ = openPage(kind);
  ASSERT_NE(page_, nullptr);
  auto* lighting = page_->findChild<pages::LightingSection*>();
  ASSERT_NE(lighting, nullptr);
  ASSERT_TRUE(page_->selectSection(lighting->objectName()));
  auto* modes = lighting->findChild<QComboBox*>(QStringLiteral("light_combo_modeSelect"));
  ASSERT_NE(modes, nullptr);
  int changes = 0;
  for (int mode = modes->count() - 1; mode >= 0 && changes < 4; --mode) {
    if (modes->model()->flags(modes->model()->index(mode, 0)) & Qt::ItemIsEnabled) {
      modes->setCurrentIndex(mode);
      emit modes->activated(mode);
      ++changes;
    }
  }
  ASSERT_GE(changes, 2);
  const int chosen = modes->currentIndex();
  devices::CTarvixUSBDevice* model = modelOf(kind);
  ASSERT_TRUE(QTest::qWaitFor([&] { return model->attached(); }, 5000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return model->lightInfo().mode == chosen; }, 5000))
      << "the model holds mode " << int{model->lightInfo().mode} << ", not " << chosen;

  // The key tab, on the kinds that have one (made on its first showing).
  if (page_->selectSection(QStringLiteral("KeySetControlItem"))) {
    auto* section =
        page_->findChild<pages::KeyAssignmentSection*>(QStringLiteral("KeySetControlItem"));
    ASSERT_NE(section, nullptr);
    section_ = section;
    const auto keyCount = static_cast<std::size_t>(model->keyCount());
    ASSERT_TRUE(QTest::qWaitFor([&] { return section_->assignments().size() == keyCount; }, 5000))
        << section_->assignments().size() << " keys shown of " << keyCount;
    for (std::size_t k = 0; k < keyCount; ++k) {
      EXPECT_EQ(KeyFunctionCode::fromInteger(section_->assignments()[k].currentCode()),
                savedCode(kind, static_cast<int>(k)))
          << "key " << k;
    }
    if (auto* list = control<QTreeWidget>("device_setkeyinfo_list")) {
      ASSERT_EQ(list->topLevelItemCount(), static_cast<int>(keyCount));
      EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("Left click"));
      for (int row = 0; row < list->topLevelItemCount(); ++row) {
        EXPECT_FALSE(list->topLevelItem(row)->text(1).isEmpty()) << "button " << row;
      }
    }
  }
  // Nothing of the profile was lost, and the light saved is the last one chosen.
  const auto [stored, defaults] = storedAndDefaultMembers(kind);
  EXPECT_TRUE(std::includes(stored.begin(), stored.end(), defaults.begin(), defaults.end()))
      << stored.size() << " members stored of the default profile's " << defaults.size();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        std::string error;
        const auto paths = devices::resolveModelPaths(*model, &error);
        profiles::CBasicProfiledata data(paths->defaults);
        return data.LoadProfile(paths->profile) && data.GetLightInfo().mode == chosen;
      },
      5000));
  EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryKind, EarlyLightModesTest,
                         ::testing::Values(DeviceKind::Keyboard, DeviceKind::Mouse,
                                           DeviceKind::MousePad, DeviceKind::Headset),
                         [](const ::testing::TestParamInfo<DeviceKind>& param) {
                           switch (param.param) {
                             case DeviceKind::Keyboard:
                               return std::string("Keyboard");
                             case DeviceKind::Mouse:
                               return std::string("Mouse");
                             case DeviceKind::MousePad:
                               return std::string("Pad");
                             case DeviceKind::Headset:
                               return std::string("Headset");
                           }
                           return std::string("Other");
                         });

}  // namespace
}  // namespace zr::testing
