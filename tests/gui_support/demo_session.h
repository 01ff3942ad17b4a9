#pragma once
// A fixture for end-to-end window tests: an AppSession on simulated devices (the real device
// manager, models, workers and simulator firmware) in a scratch data and config home, driven
// through the widgets by their object names. Header only; every window test folder includes it.
//
//   class LightingPageTest : public zr::testing::DemoSessionTest {};
//   TEST_F(LightingPageTest, ...) { start(sim::kDefaultSimSpec); auto* page = pageOf(kind); ... }

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <string_view>

#include "app/app_session.h"
#include "app/device_option_ui.h"
#include "app/device_page.h"
#include "app/main_window.h"
#include "common/data_home.h"
#include "sim/sim_transport.h"

namespace zr::testing {

class DemoSessionTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (session_) {
      session_->stop();
    }
    session_.reset();
  }

  // Starts the session on the simulated products of spec (sim::kDefaultSimSpec: all four) and
  // waits until the window shows them all.
  app::AppSession& start(std::string_view spec,
                         const std::function<void(sim::SimTransport&)>& beforeStart = {}) {
    app::SessionOptions options;
    std::string problem;
    options.runtime.simulate = sim::parseSimSpec(spec, problem);
    EXPECT_TRUE(options.runtime.simulate) << problem;
    options.demo = true;
    options.busServices = false;
    options.sdk.lockFolder = sdkLocks_.path().toStdString();
    // The rules' one-runner lock too, and the test's choice of scan interval.
    options.rules = ruleOptions_;
    options.rules.lockFolder = sdkLocks_.path().toStdString();
    options.skinRecordPath = sdkLocks_.filePath(QStringLiteral("main.ini"));
    session_ = std::make_unique<app::AppSession>(std::move(options));
    if (beforeStart) {
      beforeStart(*session_->runtime().simulator());
    }
    session_->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window().isVisible(); }, 5000));
    return *session_;
  }

  app::AppSession& session() { return *session_; }
  app::MainWindow& window() { return session_->window(); }
  sim::SimTransport& simulator() { return *session_->runtime().simulator(); }

  devices::CTarvixUSBDevice* modelOf(DeviceKind kind) {
    for (auto* m : window().models()) {
      if (kindFromDeviceType(m->deviceType()) == kind) {
        return m;
      }
    }
    return nullptr;
  }
  // Waits until the product of kind is shown in the selector, selects it and returns its page
  // once its first summary arrived (the device is open and read); null on time-out.
  app::DevicePage* openPage(DeviceKind kind, int ms = 5000) {
    devices::CTarvixUSBDevice* model = nullptr;
    if (!QTest::qWaitFor(
            [&] {
              return (model = modelOf(kind)) != nullptr &&
                     window().entryFor(model)->isVisibleTo(&window());
            },
            ms)) {
      return nullptr;
    }
    window().entryFor(model)->selectButton()->click();
    app::DevicePage* page = window().pageFor(model);
    if (!QTest::qWaitFor([&] { return page->summary().opened; }, ms)) {
      return nullptr;
    }
    return page;
  }

  // Opens the page of kind and shows its section of that object name. The window makes a
  // section on its first showing, so a test reaches a section's widgets through this (or
  // DevicePage::selectSection / ensureSection), as a user reaches them through its tab. Null
  // when the page or the section is missing.
  app::DevicePage* openSection(DeviceKind kind, const QString& section, int ms = 5000) {
    app::DevicePage* page = openPage(kind, ms);
    return page != nullptr && page->selectSection(section) ? page : nullptr;
  }

  // A widget by object name, in the window or any other top-level window (dialogs).
  template <typename T>
  T* child(const QString& name) {
    if (auto* w = window().findChild<T*>(name)) {
      return w;
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* w = qobject_cast<T*>(top); w != nullptr && top->objectName() == name) {
        return w;
      }
      if (auto* w = top->findChild<T*>(name)) {
        return w;
      }
    }
    return nullptr;
  }

  DataHome home_;
  QTemporaryDir sdkLocks_;
  app::RuleFollowerOptions ruleOptions_;
  std::unique_ptr<app::AppSession> session_;
};

}  // namespace zr::testing
