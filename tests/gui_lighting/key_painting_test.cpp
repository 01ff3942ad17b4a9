// Painting the keyboard's custom colours on the lighting page: the paint panel's brush and
// eraser, a drag over the drawing, Ctrl-click selections, the key cursor. Each checked in the
// profile's custom colours and in the per-key light map the simulated keyboard received.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "controls/keyboard_picture.h"
#include "core/devices/keyboard_key_maps.h"
#include "gui_lighting/lighting_page_fixture.h"
#include "pages/colour_window.h"
#include "pages/key_paint_panel.h"

namespace zr::testing {
namespace {

constexpr int kCustomMode = 21;
using Colour = profiles::CustomLightColor;
constexpr Colour kOff{0, 0, 0, 0};

class KeyPaintingTest : public LightingPageTest {
 protected:
  // The keyboard's page in the custom mode with every key of the group put out.
  void SetUp() override {
    LightingPageTest::SetUp();
    start(sim::kDefaultSimSpec);
    section_ = openLighting(DeviceKind::Keyboard);
    ASSERT_NE(section_, nullptr);
    picture_ = qobject_cast<controls::KeyboardPicture*>(
        window().pageFor(modelOf(DeviceKind::Keyboard))->picture());
    ASSERT_NE(picture_, nullptr);
    auto* modes = section_->findChild<QComboBox*>("light_combo_modeSelect");
    ASSERT_EQ(waitChange(section_, [&] { emit modes->activated(kCustomMode); }), 1);
    panel_ = section_->findChild<pages::KeyPaintPanel*>("key_paint_panel");
    ASSERT_NE(panel_, nullptr);
    ASSERT_TRUE(panel_->isVisible());
    ASSERT_TRUE(picture_->painting());
    // Ctrl+A gathers every key; the eraser then puts them all out.
    ASSERT_EQ(waitChange(section_,
                         [&] {
                           QTest::keyClick(picture_, Qt::Key_A, Qt::ControlModifier);
                           click("key_paint_eraser");
                         }),
              1);
    const QList<int> drawn = picture_->selection();
    ASSERT_GT(drawn.size(), 80);
    picture_->clearSelection();
    // Every drawn key is out; positions the drawing does not show (not on this layout) keep
    // their colour and their bit in the map.
    unlit_ = lightMap();
    const auto colours = keyboard()->customLightColours();
    for (int p : drawn) {
      EXPECT_EQ(colours[static_cast<std::size_t>(p)], kOff) << p;
    }
  }

  devices::CTarvixKeyboardDevice* keyboard() {
    return dynamic_cast<devices::CTarvixKeyboardDevice*>(modelOf(DeviceKind::Keyboard));
  }
  void click(const char* name) {
    auto* button = section_->findChild<QToolButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    button->click();
  }
  // The per-key light map the simulated keyboard holds.
  std::vector<uint8_t> lightMap() {
    auto data =
        simulator().find(sim::SimProduct::Keyboard)->withFirmware([](sim::CommandFirmware& f) {
          return f.indexedData();
        });
    data.resize(devices::keyboard::kLightMapBytes);
    return data;
  }
  // The map with these positions lit besides the keys the drawing does not show: bit q / 21
  // of byte q % 21.
  std::vector<uint8_t> mapOf(std::initializer_list<int> positions) {
    std::vector<uint8_t> bytes = unlit_;
    const auto maps = keyboard()->keyMaps();
    for (int p : positions) {
      EXPECT_NE(maps.lightMap[static_cast<std::size_t>(p)], devices::keyboard::kNoSlot) << p;
      const std::size_t q = devices::keyboard::lightMapPosition(static_cast<std::size_t>(p));
      bytes[q % devices::keyboard::kLightMapBytes] |=
          static_cast<uint8_t>(1U << (q / devices::keyboard::kLightMapBytes));
    }
    return bytes;
  }
  std::size_t lightMapWrites() {
    std::size_t n = 0;
    for (const auto& r : simulator().find(sim::SimProduct::Keyboard)->commandRequests()) {
      if (r.bytes.size() > protocol::kCommandByte &&
          r.bytes[protocol::kCommandByte] ==
              static_cast<uint8_t>(protocol::Command::WriteIndexedData)) {
        ++n;
      }
    }
    return n;
  }
  // The key's colour in the profile file, in the selected custom group.
  QJsonObject savedColour(int position) {
    const QJsonObject device =
        QJsonDocument::fromJson(QByteArray::fromStdString(profileFile(DeviceKind::Keyboard)))
            .object()["Device"]
            .toArray()
            .at(0)
            .toObject();
    const int group = device["LightInfo"].toObject()["CustomGroup"].toInt();
    return device["CustomLightMode"]
        .toObject()["LightColorInfo"]
        .toArray()
        .at(group)
        .toArray()
        .at(position)
        .toObject();
  }
  // The position of the drawing's first key from the index-th on that has a place in the
  // keyboard's light map.
  int drawnKey(int index) {
    const auto maps = keyboard()->keyMaps();
    const auto& keys = picture_->layout()->keys;
    for (auto i = static_cast<qsizetype>(index); i < keys.size(); ++i) {
      if (maps.lightMap[static_cast<std::size_t>(keys[i].position)] != devices::keyboard::kNoSlot) {
        return keys[i].position;
      }
    }
    return -1;
  }
  QPoint centre(int position) { return picture_->keyRect(position).center().toPoint(); }
  // Three keys side by side in the middle row of the drawing, from its left quarter (found by
  // walking right).
  std::array<int, 3> threeInARow() {
    std::array<int, 3> keys{-1, -1, -1};
    QPointF at(picture_->width() / 4.0, picture_->height() / 2.0);
    for (std::size_t k = 0; k < keys.size() && at.x() < picture_->width(); ++k) {
      while (at.x() < picture_->width() &&
             (picture_->keyAt(at) < 0 || (k > 0 && picture_->keyAt(at) == keys[k - 1]))) {
        at.rx() += 1;
      }
      keys[k] = picture_->keyAt(at);
    }
    return keys;
  }

  pages::LightingSection* section_ = nullptr;
  controls::KeyboardPicture* picture_ = nullptr;
  pages::KeyPaintPanel* panel_ = nullptr;
  std::vector<uint8_t> unlit_;  // the map once every drawn key is out
};

// A drag across three keys paints them with the brush: one edit, one light-map write, the keys'
// colours in the profile (and its file) and their bits in the keyboard's map; no window opens.
TEST_F(KeyPaintingTest, ADragPaintsTheKeysItCrossesInOneWrite) {
  click("key_paint_swatch_3");  // green, nothing gathered: nothing painted yet
  EXPECT_EQ(panel_->paintColour(), QColor(0, 255, 0));
  const std::array<int, 3> keys = threeInARow();
  ASSERT_GE(keys[2], 0);
  ASSERT_NE(keys[0], keys[1]);
  ASSERT_NE(keys[1], keys[2]);
  const std::size_t writesBefore = lightMapWrites();
  const int result = waitChange(section_, [&] {
    QTest::mousePress(picture_, Qt::LeftButton, Qt::NoModifier, centre(keys[0]));
    // One move straight to the third key: the key between is painted too.
    QMouseEvent move(QEvent::MouseMove, QPointF(centre(keys[2])),
                     picture_->mapToGlobal(QPointF(centre(keys[2]))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(picture_, &move);
    EXPECT_EQ(pages::ColourWindow::current(), nullptr);
    EXPECT_EQ(lightMapWrites(), writesBefore);  // nothing goes out before the button is let go
    QTest::mouseRelease(picture_, Qt::LeftButton, Qt::NoModifier, centre(keys[2]));
  });
  EXPECT_EQ(result, 1);
  QTest::qWait(100);
  EXPECT_EQ(lightMapWrites(), writesBefore + 1);
  EXPECT_EQ(lightMap(), mapOf({keys[0], keys[1], keys[2]}));
  const auto colours = keyboard()->customLightColours();
  for (int k : keys) {
    EXPECT_EQ(colours[static_cast<std::size_t>(k)], (Colour{0, 255, 0, 0xFF})) << k;
  }
  // The profile file holds them too.
  const QJsonObject saved = savedColour(keys[1]);
  EXPECT_EQ(saved["Green"].toInt(), 255);
  EXPECT_EQ(saved["Red"].toInt(), 0);
  EXPECT_EQ(messages_, 0);
}

// Ctrl-click gathers keys without painting them; a colour typed into the R/G/B fields then paints
// them all, and the eraser puts the gathered keys out again.
TEST_F(KeyPaintingTest, CtrlClickGathersKeysThatAColourOrTheEraserPaints) {
  const int a = drawnKey(10);
  const int b = drawnKey(30);
  const int c = drawnKey(50);
  const std::size_t writesBefore = lightMapWrites();
  for (int k : {a, b, c}) {
    QTest::mouseClick(picture_, Qt::LeftButton, Qt::ControlModifier, centre(k));
  }
  QList<int> gathered{a, b, c};
  std::sort(gathered.begin(), gathered.end());
  EXPECT_EQ(picture_->selection(), gathered);
  QTest::qWait(100);
  EXPECT_EQ(lightMapWrites(), writesBefore);

  // Each component typed and left paints the gathered keys with the colour so far.
  const std::array<std::pair<const char*, const char*>, 3> typed{
      {{"key_paint_edit_R", "18"}, {"key_paint_edit_G", "171"}, {"key_paint_edit_B", "52"}}};
  for (const auto& [name, text] : typed) {
    auto* edit = section_->findChild<QLineEdit*>(name);
    ASSERT_NE(edit, nullptr) << name;
    ASSERT_EQ(waitChange(section_,
                         [&] {
                           edit->setText(text);
                           emit edit->editingFinished();
                         }),
              1)
        << name;
  }
  auto colours = keyboard()->customLightColours();
  for (int k : {a, b, c}) {
    EXPECT_EQ(colours[static_cast<std::size_t>(k)], (Colour{18, 171, 52, 0xFF})) << k;
  }
  EXPECT_EQ(lightMap(), mapOf({a, b, c}));

  // The eraser puts the gathered keys out; the selection stays for another choice.
  picture_->setSelection({b, c});
  ASSERT_EQ(waitChange(section_, [&] { click("key_paint_eraser"); }), 1);
  colours = keyboard()->customLightColours();
  EXPECT_EQ(colours[static_cast<std::size_t>(b)], kOff);
  EXPECT_EQ(colours[static_cast<std::size_t>(c)], kOff);
  EXPECT_EQ(colours[static_cast<std::size_t>(a)], (Colour{18, 171, 52, 0xFF}));
  EXPECT_EQ(lightMap(), mapOf({a}));
  EXPECT_TRUE(panel_->erasing());
}

// The drawing works from the keyboard: the arrow keys move the key cursor, Space paints its key,
// Ctrl+Space gathers it.
TEST_F(KeyPaintingTest, ArrowKeysAndSpacePaintTheCursorsKey) {
  click("key_paint_swatch_0");  // red
  picture_->setFocus();
  QTest::keyClick(picture_, Qt::Key_Right);  // the first key
  const int first = picture_->cursorKey();
  ASSERT_GE(first, 0);
  QTest::keyClick(picture_, Qt::Key_Right);
  const int second = picture_->cursorKey();
  ASSERT_GE(second, 0);
  ASSERT_NE(second, first);
  ASSERT_EQ(waitChange(section_, [&] { QTest::keyClick(picture_, Qt::Key_Space); }), 1);
  auto colours = keyboard()->customLightColours();
  EXPECT_EQ(colours[static_cast<std::size_t>(second)], (Colour{255, 0, 0, 0xFF}));
  EXPECT_EQ(colours[static_cast<std::size_t>(first)], kOff);
  EXPECT_EQ(lightMap(), mapOf({second}));

  QTest::keyClick(picture_, Qt::Key_Down);
  const int below = picture_->cursorKey();
  QTest::keyClick(picture_, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(picture_->selection(), QList<int>{below});
  ASSERT_EQ(waitChange(section_, [&] { click("key_paint_swatch_1"); }), 1);  // orange
  colours = keyboard()->customLightColours();
  EXPECT_EQ(colours[static_cast<std::size_t>(below)], (Colour{255, 128, 0, 0xFF}));
  EXPECT_EQ(lightMap(), mapOf({second, below}));
}

}  // namespace
}  // namespace zr::testing
