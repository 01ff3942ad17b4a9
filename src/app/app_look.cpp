/*
 * Draws the window's icons from SVG resources, recoloured by replacing a marker in the SVG text,
 * and builds the style sheet of the window's own widgets from the palette colours. ensureResources
 * registers the compiled-in resources once, and iconPixmap and programIcon call it before they
 * open any file under ":/zr-app". icon() and toggleIcon() only hand the name, size and colours to
 * TintedIconEngine, with kDisabled as the last colour. windowStyleSheet fills numbered
 * placeholders with colours as "#rrggbb" text.
 */
#include "app/app_look.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include "app/tinted_icon_engine.h"

// The icons are compiled into this static library; its resources must be registered by hand.
static void initAppResources() {
  // Q_INIT_RESOURCE cannot be used inside a namespace, which is why it sits in this file-scope
  // helper rather than in zr::app::look.
  Q_INIT_RESOURCE(app_resources);
}

namespace zr::app::look {
namespace {

void ensureResources() {
  // A function-local static is initialised once, even with concurrent callers, so the resources
  // are registered on the first call and later calls only read the flag.
  static const bool done = [] {
    initAppResources();
    return true;
  }();
  Q_UNUSED(done);
}

QString hex(const QColor& c) {
  // HexRgb gives "#rrggbb" with no alpha, so any transparency in a palette colour is lost in icons
  // and in the style sheet.
  return c.name(QColor::HexRgb);
}

}  // namespace

QPixmap iconPixmap(const QString& name, const QColor& colour, int size, qreal ratio) {
  ensureResources();
  QFile file(QStringLiteral(":/zr-app/icons/%1.svg").arg(name));
  // An unknown icon name gives a null pixmap rather than an error.
  if (!file.open(QIODevice::ReadOnly)) {
    return {};
  }
  QByteArray svg = file.readAll();
  // Every occurrence of the marker becomes the colour; an SVG without the marker keeps its own
  // colours.
  svg.replace("#COLOR#", hex(colour).toLatin1());
  QSvgRenderer renderer(svg);
  // The pixmap is sized in device pixels, e.g. size 16 at ratio 1.5 gives 24 by 24, and setting
  // the ratio afterwards makes it lay out as 16 logical pixels.
  const int px = qRound(size * ratio);
  QPixmap pixmap(px, px);
  // A new QPixmap's contents are undefined, so it is cleared to transparent before the drawing
  // covers only part of it.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(0, 0, px, px));
  painter.end();
  pixmap.setDevicePixelRatio(ratio);
  return pixmap;
}

QIcon icon(const QString& name, const QColor& colour, int size) {
  // The same engine as toggleIcon, with no colour for the checked state.
  return QIcon(new TintedIconEngine(name, size, colour, std::nullopt, kDisabled));
}

QIcon toggleIcon(const QString& name, const QColor& normal, const QColor& on, int size) {
  return QIcon(new TintedIconEngine(name, size, normal, on, kDisabled));
}

QString kindIconName(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Keyboard:
      return QStringLiteral("keyboard");
    case DeviceKind::Mouse:
      return QStringLiteral("mouse");
    case DeviceKind::MousePad:
      return QStringLiteral("pad");
    case DeviceKind::Headset:
      return QStringLiteral("headset");
  }
  // Reached only for a value outside the four enumerators; the switch has no default, so compilers
  // can still warn when an enumerator goes unhandled.
  return QStringLiteral("keyboard");
}

QIcon programIcon() {
  ensureResources();
  QIcon result;
  // The program icon is drawn in the SVG's own colours: no marker is replaced here.
  QSvgRenderer renderer(QStringLiteral(":/zr-app/icons/zr-keyboard.svg"));
  // One pixmap per common icon size, so the window system can choose the nearest one instead of
  // scaling a single image.
  for (int px : {16, 22, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(px, px);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, px, px));
    painter.end();
    result.addPixmap(pixmap);
  }
  return result;
}

QString windowStyleSheet() {
  // The first arg() call fills %1 to %9 in order and the second fills the lowest placeholders
  // left, %10 to %12; %8 is the border colour again, and %11 is the warning colour as rgba() at
  // alpha 40 of 255, which hex() could not express.
  return QStringLiteral(R"(
QWidget#root { background: %1; }
QFrame#title_bar { background: %1; }
QLabel#title_label { color: %5; font-size: 15px; font-weight: 600; }
QFrame#selector_bar { background: %2; border: 1px solid %4; border-radius: 6px; }
QWidget#device_select_layout { background: transparent; }
zr--app--CDeviceOptionUI { background: transparent; border: 1px solid transparent; border-radius: 6px; }
zr--app--CDeviceOptionUI[selected="true"] { background: %3; border: 1px solid %8; }
zr--app--CDeviceOptionUI:hover { background: %3; }
QLabel#device_select_name { color: %6; font-size: 13px; }
zr--app--CDeviceOptionUI[selected="true"] QLabel#device_select_name { color: %5; font-weight: 600; }
QToolButton#device_select { border: none; background: transparent; padding: 0; }
QToolButton#synchro_device_select { border: none; border-radius: 4px; background: transparent; padding: 2px; }
QToolButton#synchro_device_select:checked { background: %4; }
QToolButton#device_select:focus, QToolButton#synchro_device_select:focus,
QToolButton#device_select_prev:focus, QToolButton#device_select_next:focus,
QToolButton#skinbtn:focus, QPushButton#nodevice_ok_btn:focus,
QToolButton#control_light_status:focus { border: 1px solid %9; }
QToolButton#device_select_prev, QToolButton#device_select_next, QToolButton#skinbtn { background: transparent; border: 1px solid transparent; border-radius: 4px; padding: 4px; }
QToolButton#device_select_prev:hover, QToolButton#device_select_next:hover,
QToolButton#skinbtn:hover { background: %3; }
QToolButton#control_light_status { color: %6; background: %2; border: 1px solid %4; border-radius: 4px; padding: 4px 10px; }
QToolButton#control_light_status:checked { color: %5; }
QToolButton#control_light_status:hover { background: %3; }
QFrame#device_power_Layout { background: transparent; }
QLabel#device_power_value { color: %5; font-size: 13px; font-weight: 600; }
QFrame#device_power_Layout[low="true"] { background: %11; border: 1px solid %12; border-radius: 4px; padding: 2px 6px; }
QLabel#device_power_value[low="true"] { color: %12; }
QLabel#device_phone_type_text { color: %6; font-size: 12px; }
QFrame#content_panel { background: %2; border: 1px solid %4; border-radius: 6px; }
QFrame#No_device_Link { background: transparent; }
QLabel#no_device_title { color: %5; font-size: 18px; font-weight: 600; }
QLabel#no_device_hint { color: %6; font-size: 13px; }
QPushButton#nodevice_ok_btn { color: %5; background: %7; border: none; border-radius: 4px; padding: 8px 24px; font-weight: 600; }
QPushButton#nodevice_ok_btn:hover { background: %10; }
QLabel[role="page_title"] { color: %5; font-size: 20px; font-weight: 600; }
QLabel[role="page_subtitle"] { color: %6; font-size: 13px; }
QLabel[role="field_name"] { color: %6; font-size: 12px; }
QLabel[role="field_value"] { color: %5; font-size: 13px; }
QLabel[role="field_mono"] { color: %5; font-size: 11px; font-family: "DejaVu Sans Mono", monospace; }
QFrame[role="info_card"] { background: %3; border: 1px solid %4; border-radius: 6px; }
)")
      .arg(hex(kWindow), hex(kPanel), hex(kRaised), hex(kBorder), hex(kText), hex(kDimText),
           hex(kAccent), hex(kBorder), hex(kFocus))
      .arg(hex(kAccentHover),
           QStringLiteral("rgba(%1, %2, %3, 40)")
               .arg(kWarning.red())
               .arg(kWarning.green())
               .arg(kWarning.blue()),
           hex(kWarning));
}

}  // namespace zr::app::look
