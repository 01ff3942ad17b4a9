/*
 * Checks the custom Qt controls by driving them as a user would and reading back their state.
 * Static helpers such as the sweep and fade steps are checked against tables of worked values.
 * Widgets are shown and sent QTest mouse events, and QSignalSpy counts what they emit. The layout
 * and key-name tests read the layouts and translation files built under ZR_BUILD_DATA_DIR. The
 * translators installed in the key-name test are removed again, so tests that run later see
 * untranslated text.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <algorithm>
#include <cstdlib>

#include "controls/circle_progress.h"
#include "controls/device_key_button.h"
#include "controls/device_picture.h"
#include "controls/image_button.h"
#include "controls/key_name_text.h"
#include "controls/keyboard_layout.h"
#include "controls/keyboard_picture.h"
#include "controls/record_button.h"
#include "controls/select_panel.h"

namespace zr::controls {
namespace {

// Each row gives the expected arc for a value in a range. 50 of 0..100 is half, so 180. Values
// outside the range are clamped, so 150 gives 360 and -5 gives 0. 1 of 0..7 is 360/7 = 51.4, which
// gives 51. An empty range such as 7..7 must give 0 rather than divide by zero.
TEST(CircleProgress, SweepIsClampedAndNeverDividesByZero) {
  struct Case {
    int value, minimum, maximum, degrees;
  } cases[] = {{50, 0, 100, 180}, {100, 0, 100, 360}, {150, 0, 100, 360}, {-5, 0, 100, 0},
               {7, 7, 7, 0},      {80, 20, 100, 360}, {1, 0, 7, 51}};
  for (const auto& c : cases) {
    EXPECT_EQ(CircleProgress::sweepDegrees(c.value, c.minimum, c.maximum), c.degrees)
        << c.value << " in " << c.minimum << ".." << c.maximum;
  }
}

// Starting at full brightness and falling, each step moves the value by 20. 95 - 20 would be 75,
// which is held at the floor of 80 and turns the fade upward. 240 + 20 would be 260, which is held
// at 255 and turns it down again. So 18 steps make exactly one full cycle.
TEST(RecordButton, FadeRunsDownToEightyAndBack) {
  std::vector<int> seen;
  RecordButton::Fade fade{255, true};
  for (int i = 0; i < 18; ++i) {
    fade = RecordButton::nextFade(fade);
    seen.push_back(fade.value);
  }
  const std::vector<int> expected{235, 215, 195, 175, 155, 135, 115, 95,  80,
                                  100, 120, 140, 160, 180, 200, 220, 240, 255};
  EXPECT_EQ(seen, expected);
  // After the cycle ends at 255, the next step must be falling again. Otherwise the fade would
  // stay at the top.
  EXPECT_TRUE(RecordButton::nextFade(fade).falling);
}

// The fade wakes the window only while the button shows: hidden (the window in the tray) it
// stops, and it goes on when shown again if the recording still runs.
TEST(RecordButton, FadesOnlyWhileVisible) {
  QWidget window;
  auto* button = new RecordButton(&window);
  // Asking to blink records the wish, but it cannot fade yet because the button is not visible.
  button->setBlinking(true);  // before the window shows
  EXPECT_TRUE(button->isBlinking());
  EXPECT_FALSE(button->fading());
  window.show();
  EXPECT_TRUE(button->fading());
  window.hide();
  EXPECT_FALSE(button->fading());
  // Hiding stops the timer but keeps the wish to blink, so the next show can start the fade again.
  EXPECT_TRUE(button->isBlinking());
  window.show();
  EXPECT_TRUE(button->fading());
  button->setBlinking(false);
  EXPECT_FALSE(button->fading());
  window.hide();
  window.show();
  // Once blinking is off, showing the window again must not restart the fade.
  EXPECT_FALSE(button->fading());
}

// Key a covers 10..50 and lies fully inside the first band from (5,5) to (60,60). Key b starts at
// x 200 and lies outside it.
TEST(SelectPanel, BandSetsSelectedByAreaAndAlwaysReportsTheEnd) {
  SelectPanel panel;
  panel.resize(300, 100);
  auto* a = new DeviceKeyButton(&panel);
  auto* b = new DeviceKeyButton(&panel);
  a->setGeometry(10, 10, 40, 40);
  b->setGeometry(200, 10, 40, 40);
  panel.show();
  QSignalSpy ended(&panel, &SelectPanel::selectEnded);

  QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseMove(&panel, QPoint(60, 60));
  QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(60, 60));
  EXPECT_TRUE(a->selectedByArea());
  EXPECT_FALSE(b->selectedByArea());
  // A band that touches no key clears every key and still ends the selection.
  QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(100, 60));
  QTest::mouseMove(&panel, QPoint(150, 90));
  QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(150, 90));
  EXPECT_FALSE(a->selectedByArea());
  // Both releases count, including the band that selected nothing.
  EXPECT_EQ(ended.count(), 2);
}

TEST(ImageButton, ReleaseOnTheDeleteMarkDeletesUnlessTheMarkIsOff) {
  ImageButton button;
  button.resize(120, 80);
  button.show();
  // The centre of (90,51,20,20) is (99,60). The mark sits 10 px from the right edge and 9 px from
  // the bottom of the 120x80 button.
  const QPoint mark = button.deleteArea().center();
  EXPECT_EQ(button.deleteArea(), QRect(90, 51, 20, 20));
  QSignalSpy deleted(&button, &ImageButton::deleteClicked);
  QSignalSpy clicked(&button, &ImageButton::clicked);
  // A release on the mark emits only deleteClicked, never clicked as well.
  QTest::mouseClick(&button, Qt::LeftButton, {}, mark);
  EXPECT_EQ(deleted.count(), 1);
  EXPECT_EQ(clicked.count(), 0);
  button.setDeleteEnabled(false);
  // With the mark off, the same point counts as an ordinary click.
  QTest::mouseClick(&button, Qt::LeftButton, {}, mark);
  EXPECT_EQ(deleted.count(), 1);
  EXPECT_EQ(clicked.count(), 1);
}

// The view is 100x50 over a 300x200 picture, so the source window can move by at most 200 across
// and 150 down.
TEST(PannableImage, DragPansWithinThePictureAndSmallPicturesStay) {
  PannableImage view;
  view.resize(100, 50);
  view.show();
  view.setImage(QPixmap(300, 200));
  QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(50, 25));
  // Dragging by (-30,-10) moves the window into the picture by (30,10).
  QTest::mouseMove(&view, QPoint(20, 15));
  EXPECT_EQ(view.source(), QRect(30, 10, 100, 50));
  // A drag of (-550,-525) is clamped to the largest offset, (200,150).
  QTest::mouseMove(&view, QPoint(-500, -500));
  EXPECT_EQ(view.source(), QRect(200, 150, 100, 50));
  QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(-500, -500));

  // A 60x40 picture is smaller than the view. Its source stays the whole picture, whatever the
  // drag.
  view.setImage(QPixmap(60, 40));
  QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(50, 25));
  QTest::mouseMove(&view, QPoint(10, 5));
  EXPECT_EQ(view.source(), QRect(0, 0, 60, 40));
}

TEST(KeyboardLayout, RejectsFilesThatWouldMisplaceKeys) {
  // The rejected inputs are position 126, which the other tests also treat as no key, a duplicated
  // position 3, an x of 1.5, a zero width, an empty key list, and a top level that is an array
  // instead of an object.
  const char* bad[] = {
      R"({"width": 2, "height": 1, "keys": [{"position": 126, "x": 0, "y": 0}]})",
      R"({"width": 2, "height": 1, "keys": [{"position": 3, "x": 0, "y": 0}, {"position": 3, "x": 1, "y": 0}]})",
      R"({"width": 2, "height": 1, "keys": [{"position": 3, "x": 1.5, "y": 0}]})",
      R"({"width": 2, "height": 1, "keys": [{"position": 3, "x": 0, "y": 0, "w": 0}]})",
      R"({"width": 2, "height": 1, "keys": []})",
      R"([1, 2])",
  };
  for (const char* json : bad) {
    QString error;
    EXPECT_FALSE(KeyboardLayout::parse(json, &error)) << json;
    // Every rejection must also say why.
    EXPECT_FALSE(error.isEmpty());
  }
  // The same one-key board is accepted with a whole x of 1 inside width 2.
  EXPECT_TRUE(KeyboardLayout::parse(
      R"({"width": 2, "height": 1, "keys": [{"position": 3, "x": 1, "y": 0}]})"));
}

TEST(KeyboardLayout, ShippedLayoutsServeEveryIndexWithDistinctKeys) {
  // Indexes below 0 and above the last shipped layout must still return a layout rather than null.
  for (int index = -1; index <= 9; ++index) {
    const KeyboardLayout* layout = KeyboardLayout::forIndex(index);
    ASSERT_NE(layout, nullptr);
    // Keys never overlap, so each LED colour lands on exactly one cap.
    for (int i = 0; i < layout->keys.size(); ++i) {
      for (int j = i + 1; j < layout->keys.size(); ++j) {
        // Keys may share an edge, because a shared edge gives an empty intersection. Only a shared
        // area fails the check.
        EXPECT_FALSE(layout->keys[i].rect.intersected(layout->keys[j].rect).isValid() &&
                     !layout->keys[i].rect.intersected(layout->keys[j].rect).isEmpty())
            << layout->keys[i].position << " and " << layout->keys[j].position;
      }
    }
  }
  EXPECT_NE(KeyboardLayout::forIndex(0), KeyboardLayout::forIndex(2));  // ANSI and ISO
  EXPECT_EQ(KeyboardLayout::forIndex(9), KeyboardLayout::forIndex(7));  // capped at 7
  // Position 102 exists only in layout 2.
  EXPECT_EQ(KeyboardLayout::forIndex(0)->key(102), nullptr);
  EXPECT_NE(KeyboardLayout::forIndex(2)->key(102), nullptr);
}

TEST(KeyNames, LegendsComeFromTheKeyTablesNeverAsBareIds) {
  EXPECT_EQ(keyPositionLabel(0), QStringLiteral("Esc"));
  EXPECT_EQ(keyPositionLabel(64), QStringLiteral("A"));
  EXPECT_EQ(keyPositionLabel(55), QStringLiteral("\\"));
  EXPECT_EQ(keyPositionLabel(120), QStringLiteral("M1"));
  // Position 18 and the out-of-range 126 give an empty label, not a number.
  EXPECT_EQ(keyPositionLabel(18), QString());  // no key of its own
  EXPECT_EQ(keyPositionLabel(126), QString());
  EXPECT_EQ(keyNameText("keyboard_key_Caplk"), QStringLiteral("Caps Lock"));
}

TEST(KeyNames, AKeyWithoutALegendIsNamedByItsPlaceInTheWindowsLanguage) {
  EXPECT_EQ(keyPositionName(0, 0), QStringLiteral("Esc"));
  EXPECT_EQ(keyPositionName(18, 0), QString()) << "not drawn";
  QTranslator english;
  // This loads the English translation, so untranslated text is not what gets compared.
  ASSERT_TRUE(english.load(QStringLiteral(ZR_BUILD_DATA_DIR "/translations/zr_en.qm")));
  QApplication::installTranslator(&english);
  // Position 17 is the last of the eighteen keys of the top row.
  EXPECT_EQ(keyPositionName(17, 0), QStringLiteral("Unlabelled key, 18 from the left in row 1"));
  QTranslator chinese;
  ASSERT_TRUE(chinese.load(QStringLiteral(ZR_BUILD_DATA_DIR "/translations/zr_zh_CN.qm")));
  // Qt asks the most recently installed translator first, so the Chinese text now wins over the
  // English.
  QApplication::installTranslator(&chinese);
  EXPECT_FALSE(keyPositionName(17, 0).contains(QStringLiteral("key")));
  // Both translators are removed so that later tests see untranslated text.
  QApplication::removeTranslator(&chinese);
  QApplication::removeTranslator(&english);
}

TEST(KeyboardPicture, ClickCtrlClickAndBandSelect) {
  KeyboardPicture picture;
  // The height is taken from heightForWidth so that the layout fills the picture without
  // distortion.
  picture.resize(760, picture.heightForWidth(760));
  picture.show();
  QSignalSpy clicked(&picture, &KeyboardPicture::keyClicked);
  QSignalSpy changed(&picture, &KeyboardPicture::selectionChanged);
  const QPoint a = picture.keyRect(64).center().toPoint();
  const QPoint s = picture.keyRect(65).center().toPoint();
  EXPECT_EQ(picture.keyAt(a), 64);

  QTest::mouseClick(&picture, Qt::LeftButton, {}, a);
  QTest::mouseClick(&picture, Qt::LeftButton, Qt::ControlModifier, s);
  // A plain click selects A alone. Ctrl-click adds S.
  EXPECT_EQ(picture.selection(), (QList<int>{64, 65}));
  QTest::mouseClick(&picture, Qt::LeftButton, Qt::ControlModifier, a);
  // Ctrl-click on a key that is already selected removes it.
  EXPECT_EQ(picture.selection(), (QList<int>{65}));
  // All three clicks emitted keyClicked, whatever their modifier.
  EXPECT_EQ(clicked.count(), 3);

  // A band from Q to D picks the six keys it touches, and no click.
  const QPoint q = picture.keyRect(43).center().toPoint();
  const QPoint d = picture.keyRect(66).center().toPoint();
  QTest::mousePress(&picture, Qt::LeftButton, {}, q);
  QTest::mouseMove(&picture, d);
  QTest::mouseRelease(&picture, Qt::LeftButton, {}, d);
  // Q, W and E are positions 43 to 45, and A, S and D are 64 to 66. The band reports them in
  // ascending order.
  EXPECT_EQ(picture.selection(), (QList<int>{43, 44, 45, 64, 65, 66}));
  // A drag is a band, so it emits no keyClicked.
  EXPECT_EQ(clicked.count(), 3);
  // The last selectionChanged carries the same list that selection() returns.
  EXPECT_EQ(changed.last().at(0).value<QList<int>>(), picture.selection());
}

TEST(KeyboardPicture, ColoursAndMarksStayWithTheirPositions) {
  KeyboardPicture picture;
  picture.setKeyColour(64, Qt::red);
  picture.setKeyColour(126, Qt::red);  // ignored
  // A one-colour list replaces every colour. Position 0 becomes green and the red on 64 is
  // cleared, not kept.
  picture.setAllColours({Qt::green});
  EXPECT_EQ(picture.keyColour(0), QColor(Qt::green));
  EXPECT_FALSE(picture.keyColour(64).isValid());
  picture.setKeyMarked(22, true);
  EXPECT_TRUE(picture.isKeyMarked(22));
  picture.setSelection({55, 102});
  picture.setLayoutIndex(2);  // ISO has 102 but not 55
  // Changing the layout clears the selection.
  EXPECT_EQ(picture.selection(), QList<int>{});
  picture.setSelection({55, 102});
  // Positions the ISO layout lacks are dropped from a new selection.
  EXPECT_EQ(picture.selection(), QList<int>{102});
}

// What the picture shows with the keys' light composed per colour change matches the general
// painter's drawing (a level of rounding per channel apart), at 1x and 2x, for lit, dark and
// uncoloured keys, and for keys drawn the general way among them (selected, marked, dimmed);
// and a repaint composes only the keys whose colour changed.
TEST(KeyboardPicture, ComposedLightLooksAsPainted) {
  // The check is repeated at device pixel ratios 1 and 2, so that scaled drawing is covered too.
  for (const qreal ratio : {1.0, 2.0}) {
    SCOPED_TRACE(ratio);
    KeyboardPicture picture;
    picture.resize(900, 300);
    QList<QColor> colours;
    for (int p = 0; p < KeyboardLayout::kPositions; ++p) {
      // Every fifth position has no colour. The position after it has alpha 0, which draws as a
      // dark key. The rest get opaque colours mixed from the position, for example p = 2 gives
      // (74,182,106).
      switch (p % 5) {
        case 0:
          colours.push_back(QColor());  // no colour
          break;
        case 1:
          colours.push_back(QColor(20, 200, 90, 0));  // dark
          break;
        default:
          colours.push_back(QColor((p * 37) % 256, (p * 91) % 256, (p * 53) % 256));
      }
    }
    picture.setAllColours(colours);
    // Each render sets the drawing mode first, on a fresh black image. So it does not matter which
    // of the two renders runs first inside largestDifference.
    const auto draw = [&](bool composed) {
      picture.setComposedLight(composed);
      QImage image(picture.size() * ratio, QImage::Format_ARGB32_Premultiplied);
      image.setDevicePixelRatio(ratio);
      image.fill(Qt::black);
      picture.render(&image);
      return image;
    };
    // This returns the largest difference in red, green or blue at any pixel. Both images come
    // from the same widget size and ratio, so their sizes match.
    const auto largestDifference = [](const QImage& a, const QImage& b) {
      int worst = 0;
      for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
          worst = std::max({worst, std::abs(qRed(la[x]) - qRed(lb[x])),
                            std::abs(qGreen(la[x]) - qGreen(lb[x])),
                            std::abs(qBlue(la[x]) - qBlue(lb[x]))});
        }
      }
      return worst;
    };
    EXPECT_LE(largestDifference(draw(true), draw(false)), 2);
    // Keys drawn the general way among the composed ones.
    picture.setSelection({10, 11, 40});
    picture.setKeyMarked(60, true);
    // A half-transparent colour, together with the selected and marked keys, must be drawn the
    // general way among the composed ones.
    picture.setKeyColour(70, QColor(255, 0, 0, 120));
    EXPECT_LE(largestDifference(draw(true), draw(false)), 2);
    // A frame where every colour moved: the lit keys change, and look as painted.
    for (QColor& c : colours) {
      // Only opaque colours change, so unlit and dark keys keep their value. For p = 2,
      // (74,182,106) becomes (181,91,149).
      if (c.isValid() && c.alpha() == 255) {
        c = QColor(255 - c.red(), c.green() / 2, 255 - c.blue());
      }
    }
    picture.setAllColours(colours);
    EXPECT_LE(largestDifference(draw(true), draw(false)), 2);
  }
}

// The expected counts are 15 LEDs and 11 buttons for the mouse, 15 LEDs for the pad and 13 for the
// headset. The keyboard has neither.
TEST(DevicePicture, DrawingsHoldTheLedsAndButtonsOfEachDevice) {
  struct Case {
    zr::DeviceKind kind;
    int leds, buttons;
  } cases[] = {{zr::DeviceKind::Mouse, 15, 11},
               {zr::DeviceKind::MousePad, 15, 0},
               {zr::DeviceKind::Headset, 13, 0},
               {zr::DeviceKind::Keyboard, 0, 0}};
  DevicePicture picture;
  picture.resize(300, 300);
  for (const auto& c : cases) {
    picture.setKind(c.kind);
    EXPECT_EQ(picture.ledCount(), c.leds);
    EXPECT_EQ(picture.buttonCount(), c.buttons);
    // Every LED must have a drawn area at this size, so that its colour is visible.
    for (int i = 0; i < c.leds; ++i) {
      EXPECT_FALSE(picture.ledRect(i).isEmpty()) << i;
    }
  }
}

TEST(DevicePicture, ClickingAButtonReportsItsIndex) {
  DevicePicture picture;
  picture.resize(260, 380);
  picture.show();
  QSignalSpy clicked(&picture, &DevicePicture::buttonClicked);
  // The fire button sits on the left button: the smaller one is hit.
  QTest::mouseClick(&picture, Qt::LeftButton, {}, picture.buttonRect(10).center().toPoint());
  QTest::mouseClick(&picture, Qt::LeftButton, {}, picture.buttonRect(2).center().toPoint());
  ASSERT_EQ(clicked.count(), 2);
  EXPECT_EQ(clicked[0].at(0).toInt(), 10);
  EXPECT_EQ(clicked[1].at(0).toInt(), 2);
}

}  // namespace
}  // namespace zr::controls
