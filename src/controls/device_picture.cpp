/*
 * Shows a device drawing loaded from an SVG resource chosen by kind. Its LED zones (led-N) and
 * button zones (button-N) become areas that can be tinted and clicked. setKind loads the drawing
 * and collects the zones in document coordinates. rebuildMasks, run on resize and on a change of
 * pixel ratio, renders the whole drawing and one white silhouette per zone at widget size.
 * paintEvent draws that base image, then tints silhouettes for LED colours, button states, marks
 * and focus. Mouse and keys share buttonAt and focusButton_ and report a button by index through
 * buttonClicked.
 */
#include "controls/device_picture.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolTip>
#include <algorithm>

#include "controls/palette.h"
#include "controls/resources.h"

namespace zr::controls {

namespace {

constexpr int kMargin = 8;

// Keyboard gets no drawing: the empty path means setKind builds no renderer and no zones.
QString drawingFor(zr::DeviceKind kind) {
  switch (kind) {
    case zr::DeviceKind::Mouse:
      return QStringLiteral(":/zr/pictures/mouse.svg");
    case zr::DeviceKind::MousePad:
      return QStringLiteral(":/zr/pictures/pad.svg");
    case zr::DeviceKind::Headset:
      return QStringLiteral(":/zr/pictures/headset.svg");
    case zr::DeviceKind::Keyboard:
      break;
  }
  return {};
}

// The zones named prefix-0, prefix-1, ... up to the first missing index.
QStringList numberedIds(const QSvgRenderer& renderer, const QString& prefix) {
  QStringList ids;
  // With led-0, led-1 and led-3 present, only the first two are found.
  for (int i = 0; renderer.elementExists(prefix + QString::number(i)); ++i) {
    ids << prefix + QString::number(i);
  }
  return ids;
}

}  // namespace

DevicePicture::DevicePicture(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setKind(zr::DeviceKind::Mouse);
}

DevicePicture::~DevicePicture() = default;

void DevicePicture::setKind(zr::DeviceKind kind) {
  // This runs before any ":/zr/" path is opened.
  ensureResources();
  kind_ = kind;
  leds_.clear();
  buttons_.clear();
  renderer_.reset();
  // Indices into the old zone lists mean nothing for the new drawing.
  hoverButton_ = pressedButton_ = focusButton_ = selectedButton_ = -1;
  const QString file = drawingFor(kind);
  if (!file.isEmpty()) {
    renderer_ = std::make_unique<QSvgRenderer>(file);
    // A drawing that fails to load is dropped, which leaves an empty picture with no zones.
    if (!renderer_->isValid()) {
      renderer_.reset();
    }
  }
  if (renderer_) {
    renderer_->setAspectRatioMode(Qt::KeepAspectRatio);
    for (const QString& id : numberedIds(*renderer_, QStringLiteral("led-"))) {
      // Bounds are mapped through the element's own transform into document coordinates; target
      // and mask are filled in later by rebuildMasks.
      leds_ << Zone{
          id, renderer_->transformForElement(id).mapRect(renderer_->boundsOnElement(id)), {}, {}};
    }
    for (const QString& id : numberedIds(*renderer_, QStringLiteral("button-"))) {
      buttons_ << Zone{
          id, renderer_->transformForElement(id).mapRect(renderer_->boundsOnElement(id)), {}, {}};
    }
  }
  // Per-zone state follows the new zone counts: invalid colours (unlit), no marks and empty tips.
  colours_ = QList<QColor>(leds_.size());
  marked_ = QList<bool>(buttons_.size(), false);
  tips_ = QStringList();
  tips_.resize(buttons_.size());
  // This must come after the zone lists are built, since it renders each zone.
  rebuildMasks();
  updateGeometry();
  update();
}

void DevicePicture::setLedColour(int index, QColor colour) {
  if (index < 0 || index >= colours_.size() || colours_[index] == colour) {
    return;
  }
  colours_[index] = colour;
  // Repaints only the LED area grown by 12 pixels, which covers the halo from paintTinted (it
  // reaches about 8.8 pixels past each side).
  update(leds_[index].target.toAlignedRect().adjusted(-12, -12, 12, 12));
}

void DevicePicture::setAllLedColours(const QList<QColor>& colours) {
  for (int i = 0; i < colours_.size(); ++i) {
    // Missing entries become invalid, meaning unlit, and extra colours are ignored.
    colours_[i] = i < colours.size() ? colours[i] : QColor();
  }
  update();
}

QColor DevicePicture::ledColour(int index) const {
  return index >= 0 && index < colours_.size() ? colours_[index] : QColor();
}

void DevicePicture::setSelectedButton(int index) {
  selectedButton_ = index >= 0 && index < buttons_.size() ? index : -1;
  update();
}

void DevicePicture::setButtonMarked(int index, bool marked) {
  if (index < 0 || index >= marked_.size() || marked_[index] == marked) {
    return;
  }
  marked_[index] = marked;
  update();
}

bool DevicePicture::isButtonMarked(int index) const {
  return index >= 0 && index < marked_.size() && marked_[index];
}

void DevicePicture::setButtonToolTip(int index, const QString& tip) {
  if (index >= 0 && index < tips_.size()) {
    tips_[index] = tip;
  }
}

QString DevicePicture::buttonToolTip(int index) const {
  return index >= 0 && index < tips_.size() ? tips_[index] : QString();
}

bool DevicePicture::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    // buttonAt returns -1 outside every button, and buttonToolTip gives empty text for that.
    const QString tip = buttonToolTip(buttonAt(help->pos()));
    if (tip.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), tip, this);
    }
    // Tooltip events always stop here, whether a tip was shown or hidden.
    return true;
  }
  return QWidget::event(event);
}

QTransform DevicePicture::documentToWidget() const {
  if (!renderer_) {
    return {};
  }
  const QRectF view = renderer_->viewBoxF();
  const QRectF area = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
  if (view.isEmpty() || area.isEmpty()) {
    return {};
  }
  // Fits the view box into the inset area, keeping its aspect ratio, and centres it. A 100x200
  // view box in a 300x300 area scales by 1.5 to 150x300, placed 75 pixels in from the left.
  const qreal scale = std::min(area.width() / view.width(), area.height() / view.height());
  const QSizeF used = view.size() * scale;
  QTransform t;
  t.translate(area.x() + (area.width() - used.width()) / 2,
              area.y() + (area.height() - used.height()) / 2);
  t.scale(scale, scale);
  // Applied first to each point, this moves the view box origin to 0,0 before scaling.
  t.translate(-view.x(), -view.y());
  return t;
}

QRectF DevicePicture::buttonRect(int index) const {
  return index >= 0 && index < buttons_.size() ? buttons_[index].target : QRectF();
}

QRectF DevicePicture::ledRect(int index) const {
  return index >= 0 && index < leds_.size() ? leds_[index].target : QRectF();
}

int DevicePicture::buttonAt(QPointF point) const {
  // Buttons may lie on one another (a button on the left button): the smallest one wins.
  int best = -1;
  for (int i = 0; i < buttons_.size(); ++i) {
    const QRectF r = buttons_[i].target;
    // The strict comparison keeps the earlier button when two areas are equal.
    if (r.contains(point) &&
        (best < 0 ||
         r.width() * r.height() < buttons_[best].target.width() * buttons_[best].target.height())) {
      best = i;
    }
  }
  return best;
}

void DevicePicture::rebuildMasks() {
  base_ = QImage();
  // base_ is cleared first, so a drawing-less picture, or one no bigger than its 8-pixel margins,
  // paints nothing.
  if (!renderer_ || width() <= 2 * kMargin || height() <= 2 * kMargin) {
    return;
  }
  const qreal dpr = devicePixelRatioF();
  const QTransform t = documentToWidget();
  // Images are sized in device pixels so they stay sharp on high-density screens.
  base_ = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
  base_.setDevicePixelRatio(dpr);
  base_.fill(Qt::transparent);
  {
    QPainter p(&base_);
    p.setRenderHint(QPainter::Antialiasing);
    renderer_->render(&p, t.mapRect(renderer_->viewBoxF()));
  }
  auto renderZone = [&](Zone& zone) {
    zone.target = t.mapRect(zone.bounds);
    const QRect pixels = zone.target.toAlignedRect();
    zone.mask = QImage(pixels.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    zone.mask.setDevicePixelRatio(dpr);
    zone.mask.fill(Qt::transparent);
    QPainter p(&zone.mask);
    p.setRenderHint(QPainter::Antialiasing);
    // Render the element alone into its own box, then keep only its shape.
    renderer_->render(&p, zone.id, zone.target.translated(-pixels.topLeft()));
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn keeps the element's alpha and replaces its colour with white, giving a silhouette
    // that paintTinted can recolour.
    p.fillRect(QRectF(QPointF(0, 0), QSizeF(pixels.size())), Qt::white);
    // The target snaps to the whole-pixel rect so that it matches the mask's size.
    zone.target = QRectF(pixels);
  };
  for (auto& zone : leds_) {
    renderZone(zone);
  }
  for (auto& zone : buttons_) {
    renderZone(zone);
  }
}

void DevicePicture::paintTinted(QPainter& painter, const Zone& zone, QColor colour,
                                qreal glow) const {
  // Works on a copy so the stored silhouette stays white for the next tint.
  QImage tinted = zone.mask;
  {
    QPainter p(&tinted);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRectF(QPointF(0, 0), zone.target.size()), colour);
  }
  if (glow > 0) {
    // A soft halo: the zone drawn larger and faint behind itself.
    painter.save();
    painter.setOpacity(glow);
    const QPointF c = zone.target.center();
    // Two halo copies are drawn, 17.6 and 12 pixels larger than the zone and centred on it.
    for (qreal grow : {2.2, 1.5}) {
      const QSizeF s = zone.target.size() + QSizeF(8 * grow, 8 * grow);
      painter.drawImage(QRectF(c - QPointF(s.width() / 2, s.height() / 2), s), tinted);
    }
    painter.restore();
  }
  painter.drawImage(zone.target, tinted);
}

void DevicePicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // After a move to a screen with another pixel ratio, the images are rebuilt at the new density
  // before drawing.
  if (!base_.isNull() && !qFuzzyCompare(base_.devicePixelRatio(), devicePixelRatioF())) {
    rebuildMasks();
  }
  if (base_.isNull()) {
    return;
  }
  painter.drawImage(QPointF(0, 0), base_);
  for (int i = 0; i < leds_.size(); ++i) {
    const QColor c = colours_[i];
    if (c.isValid() && c.alpha() > 0) {
      // The colour's alpha becomes the painter's opacity, and the tint itself is drawn opaque.
      QColor solid = c;
      solid.setAlpha(255);
      painter.save();
      painter.setOpacity(c.alphaF());
      paintTinted(painter, leds_[i], solid, 0.22);
      painter.restore();
    }
  }
  for (int i = 0; i < buttons_.size(); ++i) {
    // Selection takes precedence over hover and press, and a pressed button shows stronger than a
    // hovered one (alpha 70 vs 40).
    if (i == selectedButton_) {
      QColor accent = palette::color(palette::kAccent);
      accent.setAlpha(150);
      paintTinted(painter, buttons_[i], accent, 0);
    } else if (i == hoverButton_ || i == pressedButton_) {
      QColor light = palette::color(palette::kText);
      light.setAlpha(i == pressedButton_ ? 70 : 40);
      paintTinted(painter, buttons_[i], light, 0);
    }
  }
  // Changed buttons: an accent dot at the button's upper right.
  painter.setPen(QPen(palette::color(palette::kWindow), 1.5));
  painter.setBrush(palette::color(palette::kAccent));
  for (int i = 0; i < buttons_.size(); ++i) {
    if (marked_[i]) {
      const QRectF r = buttons_[i].target;
      painter.drawEllipse(QPointF(r.right() - 2, r.top() + 2), 4.5, 4.5);
    }
  }
  // The dotted ring shows only while the widget has focus and the index names a button.
  if (hasFocus() && focusButton_ >= 0 && focusButton_ < buttons_.size()) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette::color(palette::kFocus), 1.5, Qt::DotLine));
    painter.drawRoundedRect(buttons_[focusButton_].target.adjusted(-3, -3, 3, 3), 4, 4);
  }
}

void DevicePicture::resizeEvent(QResizeEvent* event) {
  rebuildMasks();
  QWidget::resizeEvent(event);
}

void DevicePicture::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pressedButton_ = buttonAt(event->position());
    update();
  }
  QWidget::mousePressEvent(event);
}

void DevicePicture::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const int button = buttonAt(event->position());
    // A click needs press and release on the same button; a release elsewhere only clears the
    // press.
    const bool click = button >= 0 && button == pressedButton_;
    pressedButton_ = -1;
    update();
    if (click) {
      // The clicked button becomes the keyboard focus, so arrow keys continue from it.
      focusButton_ = button;
      emit buttonClicked(button);
    }
  }
  QWidget::mouseReleaseEvent(event);
}

void DevicePicture::mouseMoveEvent(QMouseEvent* event) {
  const int hover = buttonAt(event->position());
  if (hover != hoverButton_) {
    hoverButton_ = hover;
    // The cursor changes only when the hovered button changes.
    setCursor(hover >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
  }
  QWidget::mouseMoveEvent(event);
}

void DevicePicture::leaveEvent(QEvent* event) {
  hoverButton_ = -1;
  update();
  QWidget::leaveEvent(event);
}

void DevicePicture::keyPressEvent(QKeyEvent* event) {
  const int count = static_cast<int>(buttons_.size());
  if (count == 0) {
    QWidget::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
      // Wraps around: from no focus (-1) the next is button 0, and from the last button it is 0
      // again.
      focusButton_ = (focusButton_ + 1) % count;
      update();
      return;
    case Qt::Key_Left:
    case Qt::Key_Up:
      // From button 0, or from no focus, this goes to the last button.
      focusButton_ = focusButton_ <= 0 ? count - 1 : focusButton_ - 1;
      update();
      return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Without a focused button, Space and Enter do nothing but are still not passed on.
      if (focusButton_ >= 0) {
        emit buttonClicked(focusButton_);
      }
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void DevicePicture::focusInEvent(QFocusEvent* event) {
  if (focusButton_ < 0 && !buttons_.isEmpty()) {
    // Gaining focus starts on the first button so the keys have something to move from.
    focusButton_ = 0;
  }
  update();
  QWidget::focusInEvent(event);
}

void DevicePicture::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

QSize DevicePicture::sizeHint() const {
  if (!renderer_) {
    return {240, 240};
  }
  const QSizeF view = renderer_->viewBoxF().size();
  // The view box is fitted into 320x320 and the margins are added: a 100x200 view box gives
  // 160x320, then 176x336.
  return (view.scaled(QSizeF(320, 320), Qt::KeepAspectRatio) + QSizeF(2 * kMargin, 2 * kMargin))
      .toSize();
}

QSize DevicePicture::minimumSizeHint() const {
  return {120, 120};
}

}  // namespace zr::controls
