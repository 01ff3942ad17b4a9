/*
 * Tests KeyCapture against key and mouse events sent straight to a small active window holding a
 * line edit and a button. Each test starts the capture on that window in one mode and sends
 * events, which the helpers give the text "x", so a non-empty edit means a key got through as
 * typing. The fixture records every keyCaptured and buttonCaptured signal in order, and each test
 * compares the recorded list with the expected scan codes, extended flags and press or release
 * states. It covers typing being held back and restored, releases for keys still held at stop,
 * single-key mode, an excluded button, focus loss and other windows.
 */
#include "pages/key_capture.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "gui_macros/key_events.h"

namespace zr::pages {
namespace {

using zr::testing::sendKey;
using zr::testing::tapKey;

// A flattened CapturedKey that can be compared with a defaulted equality.
struct Seen {
  std::uint16_t scan;
  bool extended;
  bool down;
  friend bool operator==(const Seen&, const Seen&) = default;
};

class KeyCaptureTest : public ::testing::Test {
 protected:
  // The window must be active before any test runs, because losing activation ends a capture. An
  // assertion failure here leaves SetUp early.
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    edit_ = new QLineEdit(window_.get());
    button_ = new QPushButton(QStringLiteral("stop"), window_.get());
    layout->addWidget(edit_);
    layout->addWidget(button_);
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    edit_->setFocus();
    // Both connections record every signal in the order it arrives, which the tests compare
    // against their expected lists.
    QObject::connect(&capture_, &KeyCapture::keyCaptured, [this](CapturedKey key) {
      keys_.push_back(Seen{key.scanCode, key.extended, key.down});
    });
    QObject::connect(
        &capture_, &KeyCapture::buttonCaptured,
        [this](CapturedButton button, bool down) { buttons_.emplace_back(button, down); });
  }
  void TearDown() override { capture_.stop(); }

  // The window owns the edit and the button through Qt parenting, so these raw pointers stay valid
  // until the window is destroyed.
  std::unique_ptr<QWidget> window_;
  QLineEdit* edit_ = nullptr;
  QPushButton* button_ = nullptr;
  KeyCapture capture_;
  std::vector<Seen> keys_;
  std::vector<std::pair<CapturedButton, bool>> buttons_;
};

TEST_F(KeyCaptureTest, RecordingTakesPressesAndReleasesAndTypesNothing) {
  capture_.start(CaptureMode::Append, window_.get());
  sendKey(edit_, KEY_RIGHTCTRL, true);
  sendKey(edit_, KEY_A, true);
  sendKey(edit_, KEY_A, true, true);  // auto-repeat
  // Neither the marked nor the unmarked repeat is reported; only one press of A appears below.
  sendKey(edit_, KEY_A, true);        // a repeat the desktop did not mark
  sendKey(edit_, KEY_A, false);
  sendKey(edit_, KEY_RIGHTCTRL, false);
  sendKey(edit_, KEY_F13, true);  // no row: dropped, still not typed
  sendKey(edit_, KEY_B, false);   // released without a press seen: dropped
  // Right Ctrl comes out as 0x1D with the extended flag set, and A as 0x1E without it.
  const std::vector<Seen> expected = {
      {0x1D, true, true}, {0x1E, false, true}, {0x1E, false, false}, {0x1D, true, false}};
  EXPECT_EQ(keys_, expected);
  EXPECT_TRUE(edit_->text().isEmpty());
  EXPECT_EQ(capture_.mode(), CaptureMode::Append);

  // After stop, the same key reaches the edit again and types the event's "x".
  capture_.stop();
  tapKey(edit_, KEY_A);
  EXPECT_EQ(keys_.size(), expected.size());
  EXPECT_EQ(edit_->text(), QStringLiteral("x"));  // typing works again
}

// Stop sends releases for the held keys in the reverse order of their presses: keypad Enter,
// pressed last, is released first. It then emits ended once and sets the mode to Off.
TEST_F(KeyCaptureTest, StopReleasesWhatIsStillHeld) {
  QSignalSpy ended(&capture_, &KeyCapture::ended);
  capture_.start(CaptureMode::InsertAfter, window_.get());
  sendKey(edit_, KEY_LEFTSHIFT, true);
  sendKey(edit_, KEY_KPENTER, true);
  capture_.stop();
  const std::vector<Seen> expected = {
      {0x2A, false, true}, {0x1C, true, true}, {0x1C, true, false}, {0x2A, false, false}};
  EXPECT_EQ(keys_, expected);
  EXPECT_EQ(ended.count(), 1);
  EXPECT_EQ(capture_.mode(), CaptureMode::Off);
}

// Only the first press is reported. The repeat and the release are swallowed, and a mouse click in
// this mode produces no button signal.
TEST_F(KeyCaptureTest, SingleKeyReportsOnePressAndConsumesIt) {
  capture_.start(CaptureMode::SingleKey, window_.get());
  sendKey(edit_, KEY_PAUSE, true);
  sendKey(edit_, KEY_PAUSE, true, true);
  sendKey(edit_, KEY_PAUSE, false);
  const std::vector<Seen> expected = {{0x45, false, true}};
  EXPECT_EQ(keys_, expected);
  EXPECT_TRUE(edit_->text().isEmpty());
  QTest::mouseClick(button_, Qt::LeftButton);
  EXPECT_TRUE(buttons_.empty());
  capture_.stop();
  EXPECT_EQ(keys_.size(), 1U);  // no release for single keys
}

// The excluded button's click is still delivered and is not reported. The right click is reported
// as a press and a release, and the held Back button gets its release from stop.
TEST_F(KeyCaptureTest, MouseButtonsAreReportedButStillWork) {
  QSignalSpy clicked(button_, &QPushButton::clicked);
  capture_.setExcludedWidget(button_);
  capture_.start(CaptureMode::Append, window_.get());
  QTest::mouseClick(edit_, Qt::RightButton);
  QTest::mousePress(edit_, Qt::BackButton);
  QTest::mouseClick(button_, Qt::LeftButton);  // the excluded (stop) button
  EXPECT_EQ(clicked.count(), 1);
  capture_.stop();  // the back button is still down
  const std::vector<std::pair<CapturedButton, bool>> expected = {{CapturedButton::Right, true},
                                                                 {CapturedButton::Right, false},
                                                                 {CapturedButton::Back, true},
                                                                 {CapturedButton::Back, false}};
  EXPECT_EQ(buttons_, expected);
}

// Activating another window ends the capture, which sends the release for the Alt key still held.
TEST_F(KeyCaptureTest, LosingFocusEndsCapture) {
  QSignalSpy ended(&capture_, &KeyCapture::ended);
  capture_.start(CaptureMode::Append, window_.get());
  sendKey(edit_, KEY_LEFTALT, true);
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_EQ(ended.count(), 1);
  EXPECT_EQ(capture_.mode(), CaptureMode::Off);
  const std::vector<Seen> expected = {{0x38, false, true}, {0x38, false, false}};
  EXPECT_EQ(keys_, expected);
}

// A capture started on the fixture's window neither reports nor swallows keys sent to another
// top-level window, so that window still gets "x".
TEST_F(KeyCaptureTest, OtherWindowsAreNotCaptured) {
  QLineEdit other;
  other.show();
  capture_.start(CaptureMode::Append, window_.get());
  tapKey(&other, KEY_A);
  EXPECT_TRUE(keys_.empty());
  EXPECT_EQ(other.text(), QStringLiteral("x"));
}

}  // namespace
}  // namespace zr::pages
