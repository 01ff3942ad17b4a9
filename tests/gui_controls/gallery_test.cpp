// Draws every control and picture to PNG at 1x and 2x (build/screenshots/controls/).
#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>

#include "controls/device_picture.h"
#include "controls/keyboard_picture.h"
#include "controls/palette.h"
#include "gui_controls/gallery.h"

namespace zr::controls {
namespace {

// The hue wraps at 1, so t = 1.25 gives hue 0.25. Saturation and value are fixed, and only the
// alpha varies.
QColor wheel(double t, int alpha) {
  QColor c = QColor::fromHsvF(std::fmod(t, 1.0), 0.85, 1.0);
  c.setAlpha(alpha);
  return c;
}

TEST(Gallery, KeyboardPictures) {
  // The two layouts rendered are 0 and 2, the ANSI and ISO boards.
  for (int index : {0, 2}) {
    KeyboardPicture picture;
    picture.setLayoutIndex(index);
    QList<QColor> colours;
    for (int p = 0; p < KeyboardLayout::kPositions; ++p) {
      // Positions without a key get an empty rectangle, which gives hue 0.
      const QRectF r = picture.layout()->key(p) ? picture.layout()->key(p)->rect : QRectF();
      // The hue moves with x over 24 and y over 40, so the colours run diagonally across the
      // board. Every ninth position has alpha 0 and shows as an unlit key.
      colours << wheel(r.x() / 24.0 + r.y() / 40.0, p % 9 == 0 ? 0 : 255);
    }
    // The size is set from heightForWidth, as in the widget tests, so the board keeps its
    // proportions.
    picture.resize(760, picture.heightForWidth(760));
    picture.setAllColours(colours);
    picture.setSelection({43, 44, 45, 64, 65, 66});
    picture.setKeyMarked(22, true);
    picture.setKeyMarked(108, true);
    picture.setKeyEditing(75, true);
    picture.setKeyLabel(120, QStringLiteral("Macro 1"));
    // The files are named keyboard-layout0 and keyboard-layout2, one pair per board.
    EXPECT_TRUE(test::saveRenders(picture, QStringLiteral("keyboard-layout%1").arg(index)));
  }
}

}  // namespace
}  // namespace zr::controls

namespace zr::controls {
namespace {

TEST(Gallery, DevicePictures) {
  const std::pair<zr::DeviceKind, const char*> kinds[] = {{zr::DeviceKind::Mouse, "mouse"},
                                                          {zr::DeviceKind::MousePad, "pad"},
                                                          {zr::DeviceKind::Headset, "headset"}};
  for (const auto& [kind, name] : kinds) {
    DevicePicture picture;
    picture.setKind(kind);
    // The mouse drawing is upright, while the pad and headset are wide.
    picture.resize(kind == zr::DeviceKind::Mouse ? QSize(260, 380) : QSize(440, 300));
    for (int i = 0; i < picture.ledCount(); ++i) {
      // The hues are spread evenly over the LEDs. Every fifth LED has alpha 0 so the dark state
      // shows too.
      picture.setLedColour(i, wheel(i / double(picture.ledCount()), i % 5 == 4 ? 0 : 255));
    }
    picture.setSelectedButton(2);
    EXPECT_TRUE(test::saveRenders(picture, QString::fromLatin1(name)));
  }
}

}  // namespace
}  // namespace zr::controls

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "controls/audio_record_view.h"
#include "controls/chart_view.h"
#include "controls/circle_progress.h"
#include "controls/combo_edit_row.h"
#include "controls/device_key_button.h"
#include "controls/image_button.h"
#include "controls/list_item.h"
#include "controls/record_button.h"

namespace zr::controls {
namespace {

// All controls go on one 760x470 sheet in a grid. Each widget added to the grid becomes a child of
// the sheet and is drawn in the single render.
TEST(Gallery, Controls) {
  QWidget sheet;
  sheet.resize(760, 470);
  auto* grid = new QGridLayout(&sheet);
  grid->setContentsMargins(16, 16, 16, 16);
  grid->setSpacing(16);

  auto* keys = new QWidget;
  auto* keyRow = new QHBoxLayout(keys);
  keyRow->setSpacing(8);
  const char* names[] = {"Esc", "W", "A", "S", "D"};
  for (int i = 0; i < 5; ++i) {
    auto* key = new DeviceKeyButton;
    key->setText(QString::fromLatin1(names[i]));
    key->setFixedSize(44, 44);
    // Only the first key is unlit. The second argument runs from 60 to 240 over the five keys.
    key->setLit(i != 0);
    key->setLightColour(wheel(i / 6.0, 255), 60 + i * 45);
    // The marks are spread over the keys so that each state appears once. Key 2 shows the unset
    // mark, key 3 the set mark, and key 4 the area selection.
    key->setKeyUnsetHidden(i != 2);
    key->setKeySetHidden(i != 3);
    key->setSelectedByArea(i == 4);
    keyRow->addWidget(key);
  }
  grid->addWidget(keys, 0, 0, 1, 2);

  auto* ring = new CircleProgress;
  ring->setValue(68);
  ring->setFixedSize(88, 88);
  grid->addWidget(ring, 0, 2, 2, 1, Qt::AlignCenter);

  auto* record = new RecordButton;
  record->setText(QStringLiteral("    Record"));
  record->setBlinking(true);
  // The fade is advanced four steps so the render shows the button part way through a fade.
  for (int i = 0; i < 4; ++i) {
    record->stepFade();
  }
  auto* primary = new QPushButton(QStringLiteral("Apply"));
  primary->setProperty("role", QStringLiteral("primary"));
  auto* buttons = new QWidget;
  auto* buttonRow = new QHBoxLayout(buttons);
  buttonRow->setContentsMargins(0, 0, 0, 0);
  buttonRow->addWidget(record);
  buttonRow->addWidget(primary);
  buttonRow->addWidget(new QPushButton(QStringLiteral("Cancel")));
  grid->addWidget(buttons, 1, 0, 1, 2);

  auto* pie = new ChartView;
  for (auto [n, v] : {std::pair{"Left", 42.0}, {"Right", 21.0}, {"Wheel", 9.0}, {"Side", 5.0}}) {
    pie->addItem(QString::fromLatin1(n), v);
  }
  grid->addWidget(pie, 2, 0);
  auto* bars = new ChartView;
  bars->setView(ChartView::View::Histogram);
  for (auto [n, v] :
       {std::pair{"Mon", 3.0}, {"Tue", 7.0}, {"Wed", 5.0}, {"Thu", 9.0}, {"Fri", 4.0}}) {
    bars->addItem(QString::fromLatin1(n), v);
  }
  grid->addWidget(bars, 2, 1, 1, 2);

  auto* audio = new AudioRecordView;
  QList<int> samples;
  for (int i = 0; i < 500; ++i) {
    // The samples centre on 4096 with a swing of at most 3900, so they stay within 196..7996.
    samples << static_cast<int>(4096 + 3900 * std::sin(i / 9.0) * std::cos(i / 37.0));
  }
  audio->setSamples(samples);
  audio->setFixedHeight(56);
  grid->addWidget(audio, 3, 0, 1, 3);

  auto* rows = new QWidget;
  auto* rowList = new QVBoxLayout(rows);
  rowList->setContentsMargins(0, 0, 0, 0);
  rowList->setSpacing(4);
  for (int i = 0; i < 2; ++i) {
    auto* row = new ComboEditRow;
    row->text1()->setText(i == 0 ? QStringLiteral("A  down") : QStringLiteral("A  up"));
    row->text2()->setText(QStringLiteral("delay (ms)"));
    row->delayEdit()->setText(QString::number(30 + i * 20));
    row->setSelected(i == 0);
    rowList->addWidget(row);
  }
  auto* item = new ListItem(true);
  item->title()->setText(QStringLiteral("Keyboard firmware 1.0.7"));
  item->detail()->setText(QStringLiteral("Released 2026-11-02"));
  rowList->addWidget(item);
  grid->addWidget(rows, 4, 0, 1, 2);

  auto* picture = new ImageButton;
  QPixmap art(240, 160);
  {
    QPainter p(&art);
    QLinearGradient g(0, 0, 240, 160);
    g.setColorAt(0, palette::color(palette::kAccent));
    g.setColorAt(1, palette::color(palette::kFocus));
    p.fillRect(art.rect(), g);
  }
  picture->setImage(art);
  picture->setFixedSize(140, 92);
  grid->addWidget(picture, 4, 2);

  EXPECT_TRUE(test::saveRenders(sheet, QStringLiteral("controls")));
}

}  // namespace
}  // namespace zr::controls
