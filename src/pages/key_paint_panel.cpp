/*
 * Builds the lighting page's brush panel: three R/G/B fields, eight fixed swatches, a button that
 * shows the brush colour and opens the colour window, and a checkable brush/eraser pair. Every
 * colour route (swatch, field edit, colour window) ends in choose, which marks the colour as
 * chosen, leaves eraser mode, stores the colour as opaque RGB and emits colourChosen. showBrush
 * then redraws the fields, the colour button and the tool check from brush_ and erasing_.
 * offerColour changes brush_ only until the user's first choice, and paintColour is what the page
 * reads when it paints a key.
 */
#include "pages/key_paint_panel.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "pages/colour_window.h"
#include "pages/rgb_fields.h"

namespace zr::pages {
namespace {

// Swatch i here is the button named key_paint_swatch_i; the array must hold exactly kSwatches
// colours, since the constructor indexes it 0 to kSwatches-1.
const std::array<QColor, KeyPaintPanel::kSwatches> kSwatchColours{
    QColor(255, 0, 0),   QColor(255, 128, 0), QColor(255, 255, 0), QColor(0, 255, 0),
    QColor(0, 255, 255), QColor(0, 0, 255),   QColor(160, 0, 255), QColor(255, 255, 255)};

// One style serves both a swatch and the colour button filled with the brush; the focus rule gives
// keyboard focus a visible border.
QString swatchStyle(QColor colour) {
  return QStringLiteral(
             "QToolButton { background: %1; border: 1px solid #2e3340; border-radius: 4px; }"
             "QToolButton:focus { border: 2px solid #2fb3c4; }")
      .arg(colour.name());
}

}  // namespace

KeyPaintPanel::KeyPaintPanel(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("key_paint_panel"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(8);

  title_ = new QLabel(this);
  title_->setProperty("role", QStringLiteral("field_name"));
  v->addWidget(title_);

  auto* edits = new QHBoxLayout;
  // edits_ is filled here; showBrush and editDone index it 0, 1, 2 as red, green, blue, so it must
  // be filled before showBrush runs at the end of the constructor. The callback hands the
  // component index it receives to editDone.
  addRgbFields(edits, this, {"key_paint_edit_R", "key_paint_edit_G", "key_paint_edit_B"}, edits_,
               [this](int i) { editDone(i); });
  v->addLayout(edits);

  // The swatches, and the brush's colour, which opens the colour window for any other.
  auto* swatches = new QHBoxLayout;
  swatches->setSpacing(6);
  for (int i = 0; i < kSwatches; ++i) {
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("key_paint_swatch_%1").arg(i));
    b->setFixedSize(24, 24);
    const QColor colour = kSwatchColours[static_cast<std::size_t>(i)];
    b->setStyleSheet(swatchStyle(colour));
    b->setToolTip(colour.name().toUpper());
    // Each lambda captures its own colour by value, so a swatch keeps its colour without reading
    // the array again.
    connect(b, &QToolButton::clicked, this, [this, colour] { choose(colour); });
    swatches->addWidget(b);
    swatches_[static_cast<std::size_t>(i)] = b;
  }
  more_ = new QToolButton(this);
  more_->setObjectName(QStringLiteral("key_paint_more"));
  more_->setFixedSize(40, 24);
  connect(more_, &QToolButton::clicked, this,
          [this] { ColourWindow::open(this, brush_, [this](QColor c) { choose(c); }); });
  swatches->addSpacing(8);
  swatches->addWidget(more_);
  swatches->addStretch(1);
  v->addLayout(swatches);

  // Brush or eraser.
  auto* tools = new QHBoxLayout;
  tools->setSpacing(6);
  brushTool_ = new QToolButton(this);
  brushTool_->setObjectName(QStringLiteral("key_paint_brush"));
  eraserTool_ = new QToolButton(this);
  eraserTool_->setObjectName(QStringLiteral("key_paint_eraser"));
  // The group makes the two tools exclusive, so checking one unchecks the other.
  auto* group = new QButtonGroup(this);
  for (QToolButton* tool : {brushTool_, eraserTool_}) {
    tool->setCheckable(true);
    tool->setToolButtonStyle(Qt::ToolButtonTextOnly);
    group->addButton(tool);
    tools->addWidget(tool);
  }
  brushTool_->setChecked(true);
  tools->addStretch(1);
  v->addLayout(tools);
  v->addStretch(1);
  // Going back to the brush tool keeps the current brush_ and emits nothing; only the eraser
  // announces itself.
  connect(brushTool_, &QToolButton::clicked, this, [this] {
    erasing_ = false;
    showBrush();
  });
  connect(eraserTool_, &QToolButton::clicked, this, [this] {
    erasing_ = true;
    showBrush();
    emit eraserChosen();
  });

  showBrush();
  retranslate();
}

QColor KeyPaintPanel::paintColour() const {
  // The eraser paints black, which is how a key is put out.
  return erasing_ ? QColor(0, 0, 0) : brush_;
}

void KeyPaintPanel::offerColour(QColor colour) {
  // Ignored once the user has chosen: chosen_ never goes back to false. For example, a record's
  // colour offered after a swatch click leaves the swatch's colour as the brush.
  if (!chosen_ && colour.isValid()) {
    brush_ = QColor(colour.red(), colour.green(), colour.blue());
    showBrush();
  }
}

// Choosing a colour also leaves eraser mode, so typing a value or clicking a swatch while erasing
// switches back to the brush.
void KeyPaintPanel::choose(QColor colour) {
  chosen_ = true;
  erasing_ = false;
  brush_ = QColor(colour.red(), colour.green(), colour.blue());
  brushTool_->setChecked(true);
  showBrush();
  emit colourChosen(brush_);
}

void KeyPaintPanel::showBrush() {
  edits_[0]->setText(QString::number(brush_.red()));
  edits_[1]->setText(QString::number(brush_.green()));
  edits_[2]->setText(QString::number(brush_.blue()));
  more_->setStyleSheet(swatchStyle(brush_));
  (erasing_ ? eraserTool_ : brushTool_)->setChecked(true);
}

void KeyPaintPanel::editDone(int component) {
  QLineEdit* edit = edits_[static_cast<std::size_t>(component)];
  bool ok = false;
  // Text that does not parse gives ok false and stores 0; "300" parses and is clamped to 255; " 42
  // " is trimmed to 42. The field is rewritten with the stored value in every case.
  const int value = std::clamp(edit->text().trimmed().toInt(&ok), 0, 255);
  const int stored = ok ? value : 0;
  edit->setText(QString::number(stored));
  int rgb[] = {brush_.red(), brush_.green(), brush_.blue()};
  if (rgb[component] == stored) {
    return;  // focus moving on, or the same value typed again: nothing to paint
  }
  rgb[component] = stored;
  // Only the edited component changes: a white brush with G set to 128 chooses (255, 128, 255).
  choose(QColor(rgb[0], rgb[1], rgb[2]));
}

void KeyPaintPanel::retranslate() {
  //% "Paint keys"
  title_->setText(qtTrId("key_paint_title_text"));
  //% "Brush"
  brushTool_->setText(qtTrId("key_paint_brush_text"));
  //% "Eraser"
  eraserTool_->setText(qtTrId("key_paint_eraser_text"));
  //% "Puts the keys you paint out"
  eraserTool_->setToolTip(qtTrId("key_paint_eraser_tip"));
  //% "More colours…"
  more_->setToolTip(qtTrId("light_more_colours_text"));
}

// Texts are set again when the application's language changes, before the base class handles the
// event.
void KeyPaintPanel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
  }
  QWidget::changeEvent(event);
}

}  // namespace zr::pages
