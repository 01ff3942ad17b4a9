// Room for every page: the window at its least size shows every page, section and lighting
// state of every device kind without a cut text, in English and in Chinese (the same tests run
// at twice the scale under the "2x." prefix).

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/child_windows.h"
#include "app/demo_devices.h"
#include "app/device_page.h"
#include "app/window_size_record.h"
#include "controls/keyboard_picture.h"
#include "gui_support/demo_session.h"
#include "gui_support/text_fit.h"
#include "pages/key_assignment_section.h"
#include "pages/lighting_section.h"
#include "pages/macro_event_list.h"
#include "shell/language.h"
#include "shell/settings_file.h"
#include "shell/settings_window.h"

namespace zr::testing {
namespace {

class TextFitTest : public DemoSessionTest {
 protected:
  // Applies the language whose file name holds tag ("zh") or the first other one ("").
  void useLanguage(const char* tag) {
    shell::Language& language = session().language();
    const auto languages = language.languages();
    for (std::size_t i = 0; i < languages.size(); ++i) {
      const bool chinese = languages[i].file.find("zh") != std::string::npos;
      if (chinese == (std::string_view(tag) == "zh")) {
        ASSERT_TRUE(language.apply(static_cast<int>(i)));
        return;
      }
    }
    FAIL() << "no language " << tag;
  }

  // Lets the layouts settle after a change.
  static void settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      QTest::qWait(5);
    }
  }

  // Every cut text of the window now, with where it was seen.
  void expectNothingCut(const QString& where) {
    settle();
    if (const QByteArray shots = qgetenv("ZR_LAYOUT_SHOTS"); !shots.isEmpty()) {
      window().grab().save(QString::fromUtf8(shots) + QLatin1Char('/') +
                           QString(where).replace(QLatin1Char(' '), QLatin1Char('-')) +
                           QStringLiteral(".png"));
    }
    for (const CutText& cut : cutTexts(window())) {
      ADD_FAILURE() << where.toStdString() << ": " << describe(cut);
    }
    for (auto* keyboard : window().findChildren<controls::KeyboardPicture*>()) {
      if (!keyboard->isVisibleTo(&window())) {
        continue;
      }
      for (int position : keyboard->cutLegends()) {
        ADD_FAILURE() << where.toStdString() << ": key " << position << " \""
                      << keyboard->keyLabel(position).toStdString() << "\" is cut";
      }
    }
  }

  // The lighting tab in each mode the device offers.
  void walkLightingModes(app::DevicePage& page, const QString& where) {
    auto* lighting = page.findChild<pages::LightingSection*>();
    ASSERT_NE(lighting, nullptr);
    page.selectSection(lighting->objectName());
    auto* modes = lighting->findChild<QComboBox*>(QStringLiteral("light_combo_modeSelect"));
    ASSERT_NE(modes, nullptr);
    const int first = modes->currentIndex();
    for (int mode = 0; mode < modes->count(); ++mode) {
      if (!(modes->model()->flags(modes->model()->index(mode, 0)) & Qt::ItemIsEnabled)) {
        continue;
      }
      modes->setCurrentIndex(mode);
      emit modes->activated(mode);
      ASSERT_TRUE(QTest::qWaitFor([&] { return lighting->shownRecord().mode == mode; }, 3000))
          << where.toStdString() << " mode " << mode;
      expectNothingCut(
          QStringLiteral("%1 lighting %2").arg(where, modes->itemData(mode).toString()));
    }
    modes->setCurrentIndex(first);
    emit modes->activated(first);
  }

  // The key tab with a key chosen, in each category of function.
  void walkKeyCategories(app::DevicePage& page, const QString& where) {
    auto* keys = page.findChild<pages::KeyAssignmentSection*>(QStringLiteral("KeySetControlItem"));
    if (keys == nullptr) {
      return;
    }
    page.selectSection(keys->objectName());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !keys->assignments().empty(); }, 5000))
        << where.toStdString();
    // A letter key and a macro key of the keyboard (M1, where a macro's name goes), a button of
    // the mouse; every function shown on the drawing as the key's label.
    QList<int> chosen{3};
    if (auto* keyboard = page.findChild<controls::KeyboardPicture*>()) {
      chosen = {40};
      for (int p = 0; p < controls::KeyboardLayout::kPositions; ++p) {
        chosen += keyboard->keyLabel(p) == QLatin1String("M1") ? QList<int>{p} : QList<int>{};
      }
    }
    auto* function = keys->findChild<QComboBox*>(QStringLiteral("keyset_function_combo"));
    auto* macro = keys->findChild<QComboBox*>(QStringLiteral("keyset_macro_combo"));
    ASSERT_NE(function, nullptr);
    ASSERT_NE(macro, nullptr);
    for (int key : chosen) {
      keys->selectKey(key);
      for (int i = 0; i < function->count(); ++i) {
        function->setCurrentIndex(i);
        if (macro->isVisibleTo(keys) && macro->count() > 0) {
          macro->setCurrentIndex(0);
        }
        expectNothingCut(
            QStringLiteral("%1 key %2 %3").arg(where).arg(key).arg(function->itemText(i)));
      }
    }
    // The walk changed the key: its changes are dropped (the question answered "Don't save").
    QTimer::singleShot(0, [] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QLatin1String("msgwnd") && top->isVisible()) {
          top->findChild<QPushButton*>(QStringLiteral("discard_btn"))->click();
        }
      }
    });
    bool settled = false;
    keys->settleUnsaved([&settled](bool) { settled = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled; }, 3000));
  }

  void walkEveryPage(const QString& language) {
    for (devices::CTarvixUSBDevice* model : window().models()) {
      const auto kind = kindFromDeviceType(model->deviceType());
      ASSERT_TRUE(kind);
      app::DevicePage* page = openPage(*kind);
      ASSERT_NE(page, nullptr);
      const QString where = QStringLiteral("%1 %2").arg(language, page->objectName());
      for (const QString& section : page->sectionNames()) {
        page->selectSection(section);
        expectNothingCut(QStringLiteral("%1 %2").arg(where, section));
      }
      // A macro to assign ("macro_1"), so its name shows on a key.
      if (auto* add = page->findChild<QToolButton*>(QStringLiteral("macro_btn_name_add"))) {
        page->selectSection(QStringLiteral("macro_section"));
        add->click();
        auto* keys = page->findChild<pages::KeyAssignmentSection*>();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
              auto* combo = keys->findChild<QComboBox*>(QStringLiteral("keyset_macro_combo"));
              return combo->count() > 0;
            },
            3000));
        expectNothingCut(where + QStringLiteral(" macro_section with a macro"));
        auto* events = page->findChild<pages::MacroEventList*>();
        ASSERT_NE(events, nullptr);
        EXPECT_GE(events->viewport()->height(),
                  pages::MacroEventList::kLeastRows * pages::MacroEventList::kRowHeight)
            << where.toStdString();
      }
      walkLightingModes(*page, where);
      walkKeyCategories(*page, where);
      if (auto* pointer =
              page->findChild<QPushButton*>(QStringLiteral("mouse_performance_option_1"))) {
        page->selectSection(QStringLiteral("mouse_performance_section"));
        pointer->click();
        expectNothingCut(where + QStringLiteral(" pointer"));
        page->findChild<QPushButton*>(QStringLiteral("mouse_performance_option_0"))->click();
      }
      page->selectSection(page->sectionNames().front());
    }
  }
};

TEST_F(TextFitTest, TheWindowOpensAtItsBaseSizeAndShrinksNoFurtherThanItsMinimum) {
  start(sim::kDefaultSimSpec);
  EXPECT_EQ(window().size(), QSize(1000, 640));
  window().resize(100, 100);
  settle();
  EXPECT_EQ(window().size(), app::MainWindow::kMinimumSize);
  EXPECT_LE(window().minimumWidth(), 1000);
  EXPECT_LE(window().minimumHeight(), 640);
}

TEST_F(TextFitTest, TheWindowComesBackAtTheSizeTheUserLeftIt) {
  start(sim::kDefaultSimSpec);
  const QString settingsFile = session().language().paths().settingsFile;
  window().resize(1100, 700);
  // Written a moment after the resize, into the window's settings file.
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return session().windowSize().stored() == QSize(1100, 700); }, 3000));
  const shell::IniFile settings(settingsFile);
  EXPECT_EQ(settings.value(QStringLiteral("WINDOW/WIDTH")), QStringLiteral("1100"));
  EXPECT_EQ(settings.value(QStringLiteral("WINDOW/HEIGHT")), QStringLiteral("700"));

  session_->stop();
  session_.reset();
  start(sim::kDefaultSimSpec);
  EXPECT_EQ(window().size(), QSize(1100, 700));

  // A size below the least one (an edited file) opens at the least one.
  shell::IniFile edited(settingsFile);
  edited.setValue(QStringLiteral("WINDOW/WIDTH"), 300);
  ASSERT_TRUE(edited.save());
  session_->stop();
  session_.reset();
  start(sim::kDefaultSimSpec);
  EXPECT_EQ(window().size(), QSize(app::MainWindow::kMinimumSize.width(), 700));
}

class TextFitLanguageTest : public TextFitTest,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(TextFitLanguageTest, AtTheLeastSizeNoPageCutsAText) {
  start(sim::kDefaultSimSpec);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window().selector().shownCount() == 4; }, 5000));
  useLanguage(GetParam());
  window().resize(window().minimumSize());
  settle();
  ASSERT_EQ(window().size(), app::MainWindow::kMinimumSize);
  walkEveryPage(QString::fromLatin1(GetParam()));
  // The settings window, at its one size, once its check has ended.
  session().openSettings();
  auto* settings = qobject_cast<shell::SettingsWindow*>(
      session().childWindows().window(QStringLiteral("settings")));
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !settings->isChecking(); }, 10000));
  settle();
  for (const CutText& cut : cutTexts(*settings)) {
    ADD_FAILURE() << GetParam() << " settings: " << describe(cut);
  }
  session().childWindows().closeAll();
  // The notice with nothing attached.
  for (auto product : {sim::SimProduct::Keyboard, sim::SimProduct::Mouse, sim::SimProduct::Pad,
                       sim::SimProduct::Headset}) {
    session().demo()->setAttached(product, false);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window().selector().anyShown(); }, 5000));
  expectNothingCut(QStringLiteral("%1 no device").arg(QString::fromLatin1(GetParam())));
}

std::string languageName(const ::testing::TestParamInfo<const char*>& param) {
  return param.param;
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFitLanguageTest, ::testing::Values("en", "zh"),
                         languageName);

}  // namespace
}  // namespace zr::testing
