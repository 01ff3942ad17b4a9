// The message window's answers: 1 for the confirm button (or Enter), 0 for cancel, the close
// button or Escape, with one or two buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "shell/message_window.h"

namespace {

using zr::shell::showMessage;
using zr::shell::showMessageText;

// Runs `act` on the message window once it is shown modally.
void whenShown(std::function<void(QWidget*)> act) {
  // A zero-delay timer fires only once an event loop runs, which is the modal loop the message
  // window enters, so the action runs while it is open.
  QTimer::singleShot(0, [act] {
    QWidget* window = nullptr;
    (void)QTest::qWaitFor([&] { return (window = QApplication::activeModalWidget()) != nullptr; });
    // A failed ASSERT here leaves only the lambda, and the modal call then stays open.
    ASSERT_NE(window, nullptr);
    act(window);
  });
}

void click(QWidget* window, const char* name) {
  auto* button = window->findChild<QAbstractButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  // Requiring visibility keeps a hidden cancel button from being clicked by accident in the
  // one-button cases.
  ASSERT_TRUE(button->isVisible()) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

TEST(MessageWindow, ReturnsOneForConfirmAndZeroOtherwise) {
  struct Case {
    bool twoButtons;
    std::function<void(QWidget*)> act;
    int expected;
    const char* what;
  };
  const Case cases[] = {
      {false, [](QWidget* w) { click(w, "confirm_btn"); }, 1, "one button, confirm"},
      {false, [](QWidget* w) { click(w, "closebtn"); }, 0, "one button, close"},
      {true, [](QWidget* w) { click(w, "confirm_btn"); }, 1, "two buttons, confirm"},
      {true, [](QWidget* w) { click(w, "cancel_btn"); }, 0, "two buttons, cancel"},
      {true, [](QWidget* w) { click(w, "closebtn"); }, 0, "two buttons, close"},
      {true, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, 0, "Escape"},
      {true, [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, 1, "Enter"},
  };
  for (const auto& c : cases) {
    // The action is queued before showMessage blocks; after the call it would run too late.
    whenShown(c.act);
    EXPECT_EQ(showMessage(nullptr, "message_text_22", c.twoButtons), c.expected) << c.what;
  }
}

TEST(MessageWindow, OneButtonHidesCancelAndShowsTheText) {
  bool cancelVisible = true;
  QString text;
  whenShown([&](QWidget* w) {
    cancelVisible = w->findChild<QPushButton*>("cancel_btn")->isVisible();
    text = w->findChild<QLabel*>("MessageText")->text();
    EXPECT_EQ(w->objectName(), QStringLiteral("msgwnd"));
    EXPECT_TRUE(w->isModal());
    click(w, "confirm_btn");
  });
  // Takes ready text rather than a text id, so the label should show it unchanged.
  EXPECT_EQ(showMessageText(nullptr, QStringLiteral("Remove 3 events"), false), 1);
  EXPECT_FALSE(cancelVisible);
  EXPECT_EQ(text, QStringLiteral("Remove 3 events"));
}

}  // namespace
