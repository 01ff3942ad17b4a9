/*
 * Renders a widget at 1x and 2x into PNG files for the gallery. The folder is looked up again on
 * each save, so ZR_SCREENSHOT_DIR is read on every call.
 */
#include "gui_controls/gallery.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include "controls/palette.h"

namespace zr::controls::test {

QString galleryFolder() {
  const QByteArray env = qgetenv("ZR_SCREENSHOT_DIR");
  if (!env.isEmpty()) {
    return QString::fromLocal8Bit(env);
  }
  return QDir(QStringLiteral(ZR_TEST_DATA_DIR "/../../build/screenshots/controls")).absolutePath();
}

bool saveRenders(QWidget& widget, const QString& name) {
  QDir().mkpath(galleryFolder());
  widget.ensurePolished();
  widget.show();
  bool ok = true;
  for (int scale : {1, 2}) {
    QImage image(widget.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // The background is filled with the window colour, so transparent parts look as they do in the
    // themed application.
    image.fill(palette::color(palette::kWindow));
    widget.render(&image);
    // Putting ok after the save means a failed 1x save still leaves the 2x save to run, and either
    // failure makes the result false.
    ok = image.save(QStringLiteral("%1/%2@%3x.png").arg(galleryFolder(), name).arg(scale)) && ok;
  }
  return ok;
}

}  // namespace zr::controls::test
