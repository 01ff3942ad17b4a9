// The music window: its colour groups saved to "AudioFile.json" and read back, an unreadable
// file kept aside, one window at a time, and the spectrum view polled only while shown.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTranslator>
#include <filesystem>
#include <fstream>

#include "app/app_session.h"
#include "app/child_windows.h"
#include "app/device_sections.h"
#include "common/data_home.h"
#include "core/profiles/data_folders.h"
#include "core/profiles/lighting_files.h"
#include "gui_profiles/message_log.h"
#include "gui_support/demo_session.h"
#include "pages/music_window.h"

namespace zr::pages {
namespace {

namespace fs = std::filesystem;

class MusicWindowTest : public ::testing::Test {
 protected:
  MusicWindow* open(MusicWindow::BandsSource source = {}) {
    return app::openMusicWindow(windows_, std::move(source));
  }

  template <typename T>
  static T* child(MusicWindow* w, const char* name) {
    T* found = w->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  static profiles::AudioLightFile storedFile() {
    profiles::AudioLightFile file(profiles::userAudioFilePath(),
                                  profiles::defaultAudioFilePath().value_or(fs::path()));
    EXPECT_TRUE(file.Load());
    return file;
  }

  testing::DataHome home_;
  testing::MessageLog messages_;
  QWidget owner_;
  app::ChildWindows windows_{&owner_};
};

TEST_F(MusicWindowTest, GroupsAreSavedAndReadBack) {
  MusicWindow* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(open(), w) << "one music window at a time";
  // The default copy: first group chosen, names shown.
  EXPECT_TRUE(child<QAbstractButton>(w, "audio_select_tab1")->isChecked());
  EXPECT_EQ(child<QLineEdit>(w, "audio_edit_name1")->text(), QStringLiteral("Fire"));

  // The fourth group shows its own colour on the sliders (255, 0, 200 -> steps 9, 0, 7).
  child<QAbstractButton>(w, "audio_select_tab4")->click();
  auto* red = child<QSlider>(w, "audio_r_slider");
  auto* green = child<QSlider>(w, "audio_g_slider");
  auto* blue = child<QSlider>(w, "audio_b_slider");
  EXPECT_EQ(red->value(), 9);
  EXPECT_EQ(green->value(), 0);
  EXPECT_EQ(blue->value(), 7);
  // Moving the green slider sets green only; red and blue keep their stored values exactly.
  green->setValue(3);
  EXPECT_EQ(w->groups()[3].green, MusicWindow::componentOf(3));
  EXPECT_EQ(w->groups()[3].blue, 200);

  // An emptied name takes the group's default name.
  auto* name3 = child<QLineEdit>(w, "audio_edit_name3");
  name3->setFocus();
  name3->clear();
  emit name3->editingFinished();
  EXPECT_EQ(name3->text(), qtTrId("music_group_name_3"));

  QSignalSpy chosen(w, &MusicWindow::musicColourChosen);
  child<QAbstractButton>(w, "okbtn")->click();
  ASSERT_EQ(chosen.size(), 1);
  EXPECT_EQ(chosen.at(0).at(1).toInt(), MusicWindow::componentOf(3));

  const profiles::AudioLightFile file = storedFile();
  EXPECT_EQ(file.SelectedStyle(), 3);
  EXPECT_EQ(
      file.Styles()[3],
      (profiles::AudioStyle{"Neon", 255, static_cast<uint8_t>(MusicWindow::componentOf(3)), 200}));
  EXPECT_EQ(file.Styles()[2].name, qtTrId("music_group_name_3").toStdString());
  EXPECT_EQ(file.Styles()[0], (profiles::AudioStyle{"Fire", 255, 64, 0}));

  // Opened again: what was saved.
  QPointer<MusicWindow> closed(w);
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed.isNull(); }, 1000));
  MusicWindow* again = open();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(child<QAbstractButton>(again, "audio_select_tab4")->isChecked());
  EXPECT_EQ(child<QSlider>(again, "audio_g_slider")->value(), 3);

  // Closing without OK saves nothing.
  child<QSlider>(again, "audio_r_slider")->setValue(0);
  child<QAbstractButton>(again, "closebtn")->click();
  EXPECT_EQ(storedFile().Styles()[3].red, 255);
}

TEST_F(MusicWindowTest, DefaultGroupNamesShowInTheWindowsLanguageAndAreStoredAsTheyWere) {
  QTranslator chinese;
  ASSERT_TRUE(chinese.load(QStringLiteral(ZR_BUILD_DATA_DIR "/translations/zr_zh_CN.qm")));
  QApplication::installTranslator(&chinese);
  MusicWindow* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(child<QLineEdit>(w, "audio_edit_name1")->text(), QStringLiteral("火焰"));
  EXPECT_EQ(child<QAbstractButton>(w, "audio_select_tab2")->text(), QStringLiteral("海洋"));
  auto* name4 = child<QLineEdit>(w, "audio_edit_name4");
  name4->setFocus();
  name4->setText(QStringLiteral("Party"));
  emit name4->editingFinished();
  child<QAbstractButton>(w, "okbtn")->click();
  QApplication::removeTranslator(&chinese);

  // The file keeps the default names, so English shows them in English again; a name the user
  // gave stays as typed.
  const auto styles = storedFile().Styles();
  EXPECT_EQ(styles[0].name, "Fire");
  EXPECT_EQ(styles[1].name, "Ocean");
  EXPECT_EQ(styles[3].name, "Party");
  QPointer<MusicWindow> closed(w);
  ASSERT_TRUE(QTest::qWaitFor([&] { return closed.isNull(); }, 1000));
  MusicWindow* again = open();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(child<QLineEdit>(again, "audio_edit_name1")->text(), QStringLiteral("Fire"));
  EXPECT_EQ(child<QLineEdit>(again, "audio_edit_name4")->text(), QStringLiteral("Party"));
}

TEST_F(MusicWindowTest, AnUnreadableFileIsKeptAsideAndTheDefaultsUsed) {
  ASSERT_TRUE(profiles::ensureFolder(profiles::userDataRoot()));
  std::ofstream(profiles::userAudioFilePath()) << "{ not json";
  MusicWindow* w = open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(child<QLineEdit>(w, "audio_edit_name2")->text(), QStringLiteral("Ocean"));
  bool kept = false;
  for (const auto& entry : fs::directory_iterator(profiles::userDataRoot())) {
    kept = kept || entry.path().filename().string().starts_with("AudioFile.json.corrupt-");
  }
  EXPECT_TRUE(kept);
  EXPECT_EQ(storedFile().Styles()[1].name, "Ocean");
  EXPECT_TRUE(messages_.take().isEmpty());
}

// The view asks for the bands only while it is shown and they move: silence (empty bars that
// stay empty) stops it until the music session reports sound again (wake).
TEST_F(MusicWindowTest, TheSpectrumIsPolledOnlyWhileShownAndMoving) {
  int asked = 0;
  MusicSpectrumView::Bands bands{};
  MusicWindow* w = open([&]() -> std::optional<MusicSpectrumView::Bands> {
    ++asked;
    return bands;
  });
  ASSERT_NE(w, nullptr);
  MusicSpectrumView* view = w->spectrumView();
  ASSERT_TRUE(QTest::qWaitFor([&] { return asked >= 2; }, 2000));
  // Silent from the start: no more asking, no more painting.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->polling(); }, 2000));
  const int silentAsks = asked;
  const quint64 silentFrames = view->framesPainted();
  QTest::qWait(150);
  EXPECT_EQ(asked, silentAsks);
  EXPECT_EQ(view->framesPainted(), silentFrames);

  bands[4] = 200;
  view->wake();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->shownBands()[4] == 200; }, 2000));
  EXPECT_TRUE(view->polling());
  // Bars that stand still but are not empty keep being asked for (the sound may fade).
  QTest::qWait(150);
  EXPECT_TRUE(view->polling());
  bands[4] = 0;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->polling(); }, 2000));
  EXPECT_EQ(view->shownBands()[4], 0);

  view->wake();
  EXPECT_TRUE(view->polling());
  w->hide();
  EXPECT_FALSE(view->polling());
  view->wake();  // hidden: stays asleep
  EXPECT_FALSE(view->polling());
  const int before = asked;
  QTest::qWait(150);
  EXPECT_EQ(asked, before);
}

// From a device page of the running window: one music window, among the window's children.
class MusicWindowInSessionTest : public testing::DemoSessionTest {};

TEST_F(MusicWindowInSessionTest, OpensOnceFromTheKeyboardPage) {
  start("keyboard");
  app::DevicePage* page = openPage(DeviceKind::Keyboard);
  ASSERT_NE(page, nullptr);
  // The lighting tab's music button opens it; a second click raises the same window.
  auto* button = page->findChild<QAbstractButton*>(QStringLiteral("music_window_btn"));
  ASSERT_NE(button, nullptr);
  button->click();
  auto* w = qobject_cast<MusicWindow*>(session().childWindows().window(QStringLiteral("music")));
  ASSERT_NE(w, nullptr);
  button->click();
  EXPECT_EQ(app::openMusicWindowFrom(*page, {}), w);
  EXPECT_EQ(session().childWindows().window(QStringLiteral("music")), w);
  // Leaving closes it with the other child windows.
  session().childWindows().closeAll();
  EXPECT_FALSE(session().childWindows().isOpen(QStringLiteral("music")));
}

}  // namespace
}  // namespace zr::pages
