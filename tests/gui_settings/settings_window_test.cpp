// The settings window end to end: the update list against the local HTTPS server (rows,
// states, texts, ticks, confirming), no server configured, the language switch, and the
// close paths (a running check is ended; the program never quits with the window).

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QImage>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "common/eventually.h"
#include "core/update/last_check_file.h"
#include "gui_settings/settings_fixture.h"
#include "gui_settings/url_catcher.h"

namespace zr::testing {
namespace {

using shell::SettingsWindow;
using shell::UpdateListRow;
using update::CheckStatus;
using update::UpdateItemState;

template <typename T>
T* child(const QWidget& parent, const char* name) {
  auto* widget = parent.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

TEST_F(SettingsWindowTest, ListsEachItemWithItsVersionsAndStateAndConfirmsWithoutDownloading) {
  // A keyboard on its cable, a mouse through its receiver; the server knows a newer keyboard
  // firmware and a newer application, and fails for the mouse.
  products_ = {{DeviceKind::Keyboard, 0x0105, false}, {DeviceKind::Mouse, 0x0200, true}};
  server().reply("mixed", kKeyboardKey, 200, replyWith("0106"));
  server().reply("mixed", "BRIMO_1_MX7001_MS_-1", 500, "<html>oops</html>");
  server().reply("mixed", kApplicationKey, 200,
                 replyWith("1003", "https://example.net/zr/download", "1.0.0.3"));
  useServer("mixed");
  UrlCatcher browser;

  auto window = makeWindow();
  QSignalSpy finished(window.get(), &SettingsWindow::checkFinished);
  window->show();
  // While the check runs: the ring counts, the update button waits, the check button stops.
  EXPECT_TRUE(window->isChecking());
  EXPECT_TRUE(child<QWidget>(*window, "update_status_ring")->isVisible());
  EXPECT_TRUE(child<QPushButton>(*window, "update_check_btn")->isEnabled());
  EXPECT_EQ(child<QPushButton>(*window, "update_check_btn")->text(), "Stop");
  EXPECT_EQ(text(*window, "Update_Status_text"), "Checking for updates");
  ASSERT_TRUE(finished.wait(20000));

  const auto rows = window->rows();
  ASSERT_EQ(rows.size(), 3u);  // table order: mouse, keyboard, application
  struct Expected {
    const char* name;
    const char* installed;
    const char* available;
    const char* state;
    bool tickable;
  };
  const Expected expected[] = {
      {"Mouse", "V0200", "\u2014", "The update server answered with an error", false},
      {"Keyboard", "V0105", "\u2192 V0106", "A newer version is available", true},
      {"Application", "V1.0.0.0", "\u2192 V1.0.0.3", "A newer version is available", true},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const UpdateListRow& row = *rows[i];
    const Expected& e = expected[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(row.tickBox()->text(), e.name);
    EXPECT_EQ(text(row, "OldRev"), e.installed);
    EXPECT_EQ(text(row, "updateRev"), e.available);
    EXPECT_EQ(text(row, "update_status_text"), e.state);
    EXPECT_EQ(row.tickBox()->isEnabled(), e.tickable);
    EXPECT_EQ(row.isTicked(), e.tickable);  // what can be updated starts ticked
  }
  // A failure carries its plain-words reason.
  EXPECT_FALSE(rows[0]->findChild<QLabel*>("update_status_text")->toolTip().isEmpty());
  EXPECT_EQ(window->status(), CheckStatus::HaveUpdate);
  // The mouse could not be checked: said beside the status.
  EXPECT_EQ(text(*window, "Update_Status_text"),
            "Updates are available. 1 of 3 items could not be checked.");
  EXPECT_FALSE(child<QWidget>(*window, "update_status_ring")->isVisible());
  EXPECT_TRUE(child<QPushButton>(*window, "update_check_btn")->isEnabled());
  auto* update = child<QPushButton>(*window, "update_fw_and_ap");
  EXPECT_TRUE(update->isEnabled());
  ASSERT_EQ(server().requests().size(), 3u);

  // Unticking everything disables the update button; ticking one enables it again.
  rows[1]->tickBox()->click();
  rows[2]->tickBox()->click();
  EXPECT_FALSE(update->isEnabled());
  rows[1]->tickBox()->click();
  rows[2]->tickBox()->click();
  ASSERT_TRUE(update->isEnabled());

  // Confirming: the application's page goes to the browser, firmware to the firmware service.
  update->click();
  auto* pages = child<QStackedWidget>(*window, "get_update_tab_layout");
  EXPECT_EQ(pages->currentIndex(), 1);
  child<QPushButton>(*window, "update_OK_btn")->click();
  EXPECT_EQ(pages->currentIndex(), 0);
  ASSERT_EQ(browser.opened.size(), 1u);
  EXPECT_EQ(browser.opened[0], QUrl("https://example.net/zr/download"));
  EXPECT_EQ(text(*rows[1], "update_status_text"),
            "Firmware updates come through the desktop's firmware service");
  EXPECT_EQ(text(*rows[2], "update_status_text"), "The download page was opened in your browser");
  EXPECT_FALSE(update->isEnabled());
  EXPECT_FALSE(window->transferRunning());
  EXPECT_EQ(server().requests().size(), 3u);  // nothing fetched from the server's path

  // "Check again" asks once more about every item.
  child<QPushButton>(*window, "update_check_btn")->click();
  ASSERT_TRUE(finished.wait(20000));
  EXPECT_EQ(server().requests().size(), 6u);
  EXPECT_EQ(text(*window->rows()[1], "update_status_text"), "A newer version is available");
}

TEST_F(SettingsWindowTest, WithoutAServerOneLineSaysSoInPlaceOfTheListAndNothingIsSent) {
  products_ = {{DeviceKind::Headset, 0x0011, false}};
  auto window = makeWindow();
  ASSERT_TRUE(showAndWait(*window));
  ASSERT_EQ(window->rows().size(), 2u);
  for (const UpdateListRow* row : window->rows()) {
    EXPECT_EQ(text(*row, "update_status_text"), "No update server is configured");
    EXPECT_FALSE(row->tickBox()->isEnabled());
  }
  // One line where the status and the list would be: no rows that only repeat it.
  auto* serverLine = child<QLabel>(*window, "update_server_text");
  EXPECT_TRUE(serverLine->isVisible());
  EXPECT_TRUE(serverLine->text().startsWith("No update server is set"));
  EXPECT_TRUE(serverLine->text().contains("update.json"));
  EXPECT_FALSE(child<QWidget>(*window, "get_update_tab_layout")->isVisible());
  EXPECT_FALSE(child<QWidget>(*window, "Update_Status_text")->isVisible());
  EXPECT_FALSE(child<QWidget>(*window, "update_status_image")->isVisible());
  auto* update = child<QPushButton>(*window, "update_fw_and_ap");
  EXPECT_FALSE(update->isEnabled());
  // ... and looks it: the primary button's colours gave way to the disabled look.
  const QImage disabledLook = update->grab().toImage();
  update->setEnabled(true);
  EXPECT_NE(update->grab().toImage(), disabledLook);
  update->setEnabled(false);
  EXPECT_EQ(child<QPushButton>(*window, "update_check_btn")->text(), "Check again");
  EXPECT_TRUE(server().requests().empty());
  EXPECT_FALSE(
      std::filesystem::exists(temp_.path() / "data" / "ZR Keyboard" / update::kLastCheckFileName));
}

TEST_F(SettingsWindowTest, TheLanguageListSwitchesEveryTextAtOnce) {
  server().reply("same", kApplicationKey, 200, replyWith("1000"));
  useServer("same");
  auto window = makeWindow();
  ASSERT_TRUE(showAndWait(*window));
  ASSERT_EQ(window->status(), CheckStatus::UpToDate);
  const auto date = update::readLastCheckDate(temp_.path() / "data" / "ZR Keyboard");
  ASSERT_TRUE(date.has_value());
  EXPECT_EQ(text(*window, "Update_Status_text"),
            "Everything is up to date. Last check: " + QString::fromStdString(*date));

  auto* combo = child<QComboBox>(*window, "Language_combox_info");
  ASSERT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_EQ(combo->itemText(1), "简体中文");
  combo->setCurrentIndex(1);
  emit combo->activated(1);
  QApplication::processEvents();

  EXPECT_EQ(language_->appliedIndex(), 1);
  EXPECT_EQ(window->windowTitle(), "设置");
  // The up-to-date status is rebuilt in the new language, its date kept.
  const QString status = text(*window, "Update_Status_text");
  EXPECT_TRUE(status.endsWith(QString::fromStdString(*date)));
  EXPECT_NE(status, "Everything is up to date. Last check: " + QString::fromStdString(*date));
  EXPECT_EQ(text(*window->rows()[0], "update_status_text"), qtTrId("UpdateOkText"));
  EXPECT_NE(qtTrId("UpdateOkText"), "Up to date");
  EXPECT_EQ(window->rows()[0]->tickBox()->text(), qtTrId("update_application_text"));

  // A switch made elsewhere (the main window) shows in the list too.
  language_->apply(0);
  QApplication::processEvents();
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_EQ(window->windowTitle(), "Settings");
}

TEST_F(SettingsWindowTest, ClosingWhileACheckRunsEndsTheTransfer) {
  // The server takes the first query and never answers it.
  products_ = {{DeviceKind::Keyboard, 0x0105, false}};
  useServer("hang");
  auto window = makeWindow();
  window->show();
  ASSERT_TRUE(eventually([&] { return server().requests().size() == 1; }));
  ASSERT_TRUE(window->isChecking());
  // Only the line on the wire shows the transfer bar; the application's waits its turn.
  const auto bar = [&](std::size_t row) {
    return window->rows()[row]->findChild<QWidget*>("update_status_ing")->isVisible();
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar(0); }));
  EXPECT_FALSE(bar(1));

  child<QPushButton>(*window, "laterbtn")->click();
  EXPECT_FALSE(window->isVisible());
  // The hanging query was ended and the application's row never sent.
  QApplication::processEvents();
  EXPECT_EQ(server().requests().size(), 1u);
  for (const UpdateListRow* row : window->rows()) {
    EXPECT_EQ(row->item().failure, update::CheckFailure::Cancelled);
  }
}

TEST_F(SettingsWindowTest, TheCheckButtonStopsARunningCheckWithoutWaiting) {
  products_ = {{DeviceKind::Keyboard, 0x0105, false}};
  useServer("hang");
  auto window = makeWindow();
  QSignalSpy finished(window.get(), &SettingsWindow::checkFinished);
  window->show();
  ASSERT_TRUE(eventually([&] { return server().requests().size() == 1; }));
  auto* button = child<QPushButton>(*window, "update_check_btn");
  ASSERT_EQ(button->text(), "Stop");
  button->click();
  // The window stays open; the summary arrives as for any check.
  ASSERT_TRUE(finished.wait(10000));
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isChecking());
  EXPECT_EQ(button->text(), "Check again");
  EXPECT_EQ(server().requests().size(), 1u);
  for (const UpdateListRow* row : window->rows()) {
    EXPECT_EQ(row->item().failure, update::CheckFailure::Cancelled);
  }
  EXPECT_EQ(window->status(), CheckStatus::NoUpdateInfo);
}

TEST_F(SettingsWindowTest, ClosingTheWindowNeverQuitsTheProgram) {
  const bool quitOnLast = QApplication::quitOnLastWindowClosed();
  QApplication::setQuitOnLastWindowClosed(true);
  auto window = makeWindow();
  ASSERT_TRUE(showAndWait(*window));

  // The window is the only one shown; closing it with the title-bar button or the window
  // manager must leave the event loop running.
  for (int way = 0; way < 2; ++way) {
    window->show();
    QEventLoop loop;
    QTimer::singleShot(0, window.get(), [&] {
      if (way == 0) {
        child<QToolButton>(*window, "closebtn")->click();
      } else {
        window->close();
      }
    });
    QTimer::singleShot(200, &loop, [&] { loop.exit(7); });
    EXPECT_EQ(loop.exec(), 7) << "way " << way;
    EXPECT_FALSE(window->isVisible());
  }
  QApplication::setQuitOnLastWindowClosed(quitOnLast);
}

}  // namespace
}  // namespace zr::testing
