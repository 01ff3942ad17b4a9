// Draws every control and picture to PNG at 1x and 2x (build/screenshots/controls/).
#include <gtest/gtest.h>

#include <QVBoxLayout>
#include <QWidget>
#include <cmath>

#include "controls/device_picture.h"
#include "controls/keyboard_picture.h"
#include "controls/palette.h"
#include "gui_controls/gallery.h"

namespace zr::controls {
namespace {

QColor wheel(double t, int alpha) {
  QColor c = QColor::fromHsvF(std::fmod(t, 1.0), 0.85, 1.0);
  c.setAlpha(alpha);
  return c;
}

TEST(Gallery, KeyboardPictures) {
  for (int index : {0, 2}) {
    KeyboardPicture picture;
    picture.setLayoutIndex(index);
    QList<QColor> colours;
    for (int p = 0; p < KeyboardLayout::kPositions; ++p) {
      const QRectF r = picture.layout()->key(p) ? picture.layout()->key(p)->rect : QRectF();
      colours << wheel(r.x() / 24.0 + r.y() / 40.0, p % 9 == 0 ? 0 : 255);
    }
    picture.resize(760, picture.heightForWidth(760));
    picture.setAllColours(colours);
    picture.setSelection({43, 44, 45, 64, 65, 66});
    picture.setKeyMarked(22, true);
    picture.setKeyMarked(108, true);
    picture.setKeyEditing(75, true);
    picture.setKeyLabel(120, QStringLiteral("Macro 1"));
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
    picture.resize(kind == zr::DeviceKind::Mouse ? QSize(260, 380) : QSize(440, 300));
    for (int i = 0; i < picture.ledCount(); ++i) {
      picture.setLedColour(i, wheel(i / double(picture.ledCount()), i % 5 == 4 ? 0 : 255));
    }
    picture.setSelectedButton(2);
    EXPECT_TRUE(test::saveRenders(picture, QString::fromLatin1(name)));
  }
}

}  // namespace
}  // namespace zr::controls
