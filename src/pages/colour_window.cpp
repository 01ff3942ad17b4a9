/*
 * Builds and runs the single colour-picking dialog. A ColourPaletteFile is loaded first so the
 * preset and favourite swatches can be painted and checked. Every input (field, slider, swatches,
 * hex and RGB edits) ends in choose or showColour, with colour_ as the one current colour and
 * showColour pushing it to every control. choose also writes the colour into the checked favourite
 * and saves the favourites at once. open keeps at most one window alive through a static QPointer
 * that clears itself when the dialog deletes itself on close.
 */
#include "pages/colour_window.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "pages/colour_field.h"

namespace zr::pages {
namespace {

// QPointer becomes null once the window is destroyed, and WA_DeleteOnClose destroys it on close,
// so a later open builds a new one.
QPointer<ColourWindow>& openWindow() {
  static QPointer<ColourWindow> window;
  return window;
}

// Decimal 0-255 from an edit: empty is 0, above 255 is 255; the edit shows what counts.
int componentOf(QLineEdit* edit) {
  bool ok = false;
  const int value = edit->text().trimmed().toInt(&ok);
  // "300" gives 255; "" or "  " fails toInt and gives 0.
  const int clamped = ok ? std::clamp(value, 0, 255) : 0;
  edit->setText(QString::number(clamped));
  return clamped;
}

}  // namespace

ColourWindow::ColourWindow(QWidget* parent, QColor initial)
    : QDialog(parent), file_(ColourPaletteFile::standard()) {
  setObjectName(QStringLiteral("ColorSelectWnd"));
  setWindowFlag(Qt::FramelessWindowHint);
  setAttribute(Qt::WA_DeleteOnClose);
  setProperty("role", QStringLiteral("dialog"));
  // Loaded before the swatch loop below, which paints the favourites and checks the saved
  // selections from file_.
  file_.load();

  title_ = new QLabel(this);
  title_->setProperty("role", QStringLiteral("dialog_title"));
  close_ = new QToolButton(this);
  close_->setObjectName(QStringLiteral("closebtn"));
  close_->setText(QStringLiteral("✕"));
  connect(close_, &QToolButton::clicked, this, &QDialog::reject);

  field_ = new HueSaturationField(this);
  field_->setObjectName(QStringLiteral("Pallet"));
  value_ = new ValueSlider(this);
  value_->setObjectName(QStringLiteral("Pallet_value"));
  connect(field_, &HueSaturationField::picked, this,
          [this](int h, int s) { choose(QColor::fromHsv(h, s, value_->value()), true); });
  connect(value_, &ValueSlider::picked, this,
          [this](int v) { choose(QColor::fromHsv(field_->hue(), field_->saturation(), v), true); });

  presetsTitle_ = new QLabel(this);
  presetsTitle_->setProperty("role", QStringLiteral("field_name"));
  favouritesTitle_ = new QLabel(this);
  favouritesTitle_->setProperty("role", QStringLiteral("field_name"));
  auto* presetGrid = new QGridLayout;
  auto* favouriteGrid = new QGridLayout;
  // Two groups: a preset and a favourite are each checked on their own.
  auto* presetGroup = new QButtonGroup(this);
  auto* favouriteGroup = new QButtonGroup(this);
  for (int grid : {0, 1}) {
    (grid == 0 ? presetGrid : favouriteGrid)->setSpacing(6);
  }
  for (int i = 0; i < ColourPaletteFile::kSlots; ++i) {
    auto* preset = new QToolButton(this);
    preset->setObjectName(QStringLiteral("color_option_%1").arg(i));
    preset->setCheckable(true);
    presetGroup->addButton(preset);
    preset->setFixedSize(22, 22);
    paintSwatch(preset, ColourPaletteFile::presetColours()[static_cast<std::size_t>(i)]);
    connect(preset, &QToolButton::clicked, this, [this, i] { presetClicked(i); });
    // Ten per row: slot 13 goes to row 1, column 3.
    presetGrid->addWidget(preset, i / 10, i % 10);
    presets_[static_cast<std::size_t>(i)] = preset;

    auto* favourite = new QToolButton(this);
    favourite->setObjectName(QStringLiteral("collect_color_option_%1").arg(i));
    favourite->setCheckable(true);
    favouriteGroup->addButton(favourite);
    favourite->setFixedSize(22, 22);
    const auto& f = file_.favourites[static_cast<std::size_t>(i)];
    paintSwatch(favourite, f.colour, f.used);
    connect(favourite, &QToolButton::clicked, this, [this, i] { favouriteClicked(i); });
    favouriteGrid->addWidget(favourite, i / 10, i % 10);
    favourites_[static_cast<std::size_t>(i)] = favourite;
  }
  // Both indexes lie within 0 to kSlots-1, as load accepts only in-range values.
  presets_[static_cast<std::size_t>(file_.selectedPreset)]->setChecked(true);
  favourites_[static_cast<std::size_t>(file_.selectedFavourite)]->setChecked(true);

  show_ = new QToolButton(this);
  show_->setObjectName(QStringLiteral("color_show_btn"));
  show_->setFixedSize(40, 40);
  show_->setFocusPolicy(Qt::NoFocus);
  hex_ = new QLineEdit(this);
  hex_->setObjectName(QStringLiteral("color_edit_hex"));
  // The validator lets the edit hold up to six hex digits with an optional "#"; hexDone still
  // needs all six.
  hex_->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("#?[0-9A-Fa-f]{0,6}")), hex_));
  hex_->setFixedWidth(84);
  connect(hex_, &QLineEdit::editingFinished, this, &ColourWindow::hexDone);
  const char* editNames[] = {"color_edit_r", "color_edit_g", "color_edit_b"};
  auto* values = new QHBoxLayout;
  values->setSpacing(8);
  values->addWidget(show_);
  values->addWidget(hex_);
  for (int i = 0; i < 3; ++i) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(editNames[i]));
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edit));
    edit->setFixedWidth(48);
    connect(edit, &QLineEdit::editingFinished, this, &ColourWindow::editsDone);
    values->addWidget(new QLabel(QString(QLatin1Char("RGB"[i])), this));
    values->addWidget(edit);
    edits_[static_cast<std::size_t>(i)] = edit;
  }
  values->addStretch(1);

  ok_ = new QPushButton(this);
  ok_->setObjectName(QStringLiteral("okbtn"));
  ok_->setProperty("role", QStringLiteral("primary"));
  ok_->setDefault(true);
  later_ = new QPushButton(this);
  later_->setObjectName(QStringLiteral("laterbtn"));
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(later_, &QPushButton::clicked, this, &QDialog::reject);

  auto* top = new QHBoxLayout;
  top->addWidget(title_, 1);
  top->addWidget(close_);
  auto* picker = new QHBoxLayout;
  picker->setSpacing(8);
  picker->addWidget(field_, 1);
  picker->addWidget(value_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(later_);
  buttons->addWidget(ok_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 12, 16, 16);
  layout->setSpacing(8);
  layout->addLayout(top);
  layout->addLayout(picker, 1);
  layout->addLayout(values);
  layout->addWidget(presetsTitle_);
  layout->addLayout(presetGrid);
  layout->addWidget(favouritesTitle_);
  layout->addLayout(favouriteGrid);
  layout->addLayout(buttons);
  setColour(initial);
  retranslate();
  // At least 360 pixels wide, otherwise the layout's own size.
  resize(sizeHint().expandedTo(QSize(360, 0)));
}

ColourWindow* ColourWindow::open(QWidget* parent, QColor initial,
                                 std::function<void(QColor)> done) {
  // With a window already open, initial and done of this call go unused; the open window keeps its
  // own colour and callback.
  if (ColourWindow* window = openWindow().data()) {
    window->raise();
    window->activateWindow();
    return window;
  }
  auto* window = new ColourWindow(parent, initial);
  openWindow() = window;
  // Only accepted (okbtn) calls done; the reject paths do not. The window is the connection's
  // context, so the callback goes away with it.
  connect(window, &QDialog::accepted, window,
          [window, done = std::move(done)] { done(window->colour()); });
  // Without a parent the dialog blocks the whole application instead of one window.
  window->setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
  window->show();
  return window;
}

ColourWindow* ColourWindow::current() {
  return openWindow().data();
}

void ColourWindow::setColour(QColor colour) {
  colour_ = colour.toRgb();
  // Alpha is forced to 255 so the colour held and handed back is opaque.
  colour_.setAlpha(255);
  showColour(false);
}

void ColourWindow::showColour(bool fromField) {
  if (!fromField) {
    int h = 0;
    int s = 0;
    int v = 0;
    // getHsv gives hue -1 for greys, white and black; the field then keeps its current hue, so
    // white sets saturation 0 without moving the marker sideways.
    colour_.getHsv(&h, &s, &v);
    field_->setHueSaturation(h < 0 ? field_->hue() : h, s);
    value_->setValue(v);
  }
  // The slider's gradient follows the field even when the field was the source.
  value_->setHueSaturation(field_->hue(), field_->saturation());
  paintSwatch(show_, colour_);
  hex_->setText(colour_.name(QColor::HexRgb).toUpper());
  edits_[0]->setText(QString::number(colour_.red()));
  edits_[1]->setText(QString::number(colour_.green()));
  edits_[2]->setText(QString::number(colour_.blue()));
}

void ColourWindow::choose(QColor colour, bool fromField) {
  colour_ = colour.toRgb();
  showColour(fromField);
  // A checked favourite takes every colour the user chooses and is remembered.
  const int f = file_.selectedFavourite;
  // The button's check state decides, not the index alone; favouriteClicked sets the index.
  if (favourites_[static_cast<std::size_t>(f)]->isChecked()) {
    auto& favourite = file_.favourites[static_cast<std::size_t>(f)];
    favourite.colour = colour_;
    favourite.used = true;
    paintSwatch(favourites_[static_cast<std::size_t>(f)], colour_);
    // Each chosen colour rewrites the file while a favourite is checked, including every step of a
    // drag across the field.
    file_.saveFavourites();
  }
}

void ColourWindow::presetClicked(int index) {
  file_.selectedPreset = index;
  // The preset part is saved before choose, which may in turn save the checked favourite with the
  // preset colour.
  file_.savePresets();
  choose(ColourPaletteFile::presetColours()[static_cast<std::size_t>(index)]);
}

void ColourWindow::favouriteClicked(int index) {
  // The index changes even for an empty slot, so the next colour chosen fills it; for an empty
  // slot it reaches the file only with the next favourites save.
  file_.selectedFavourite = index;
  const auto& favourite = file_.favourites[static_cast<std::size_t>(index)];
  if (!favourite.used) {
    return;  // an empty favourite is selected (to be filled) and nothing else changes
  }
  file_.saveFavourites();
  // Set directly, not through choose, so reselecting a favourite does not write its colour back.
  colour_ = favourite.colour;
  showColour(false);
}

void ColourWindow::editsDone() {
  // componentOf normalises and rewrites each edit before the comparison.
  const QColor typed(componentOf(edits_[0]), componentOf(edits_[1]), componentOf(edits_[2]));
  if (typed.rgb() == colour_.rgb()) {
    return;  // focus moving between the edits is no choice (a checked favourite keeps its colour)
  }
  choose(typed);
}

void ColourWindow::hexDone() {
  QString text = hex_->text().trimmed();
  if (!text.startsWith(QLatin1Char('#'))) {
    text.prepend(QLatin1Char('#'));
  }
  // Only a full "#RRGGBB" counts: "FFF" becomes "#FFF", length 4, which is rejected and replaced
  // by the current colour.
  const QColor colour = text.size() == 7 ? QColor::fromString(text) : QColor();
  if (!colour.isValid()) {
    hex_->setText(colour_.name(QColor::HexRgb).toUpper());  // not a colour: show the current
    return;
  }
  if (colour.rgb() == colour_.rgb()) {
    // The edit is rewritten in the upper-case form even when nothing is chosen.
    hex_->setText(colour_.name(QColor::HexRgb).toUpper());
    return;  // the same colour: nothing chosen
  }
  choose(colour);
}

// The swatch colour comes from a per-button style sheet; an unused favourite shows white whatever
// its stored colour.
void ColourWindow::paintSwatch(QToolButton* button, QColor colour, bool used) {
  button->setStyleSheet(
      QStringLiteral(
          "QToolButton { background: %1; border: 1px solid #2e3340; border-radius: 4px; }"
          "QToolButton:checked { border: 2px solid #2fb3c4; }"
          "QToolButton:focus { border: 2px solid #2fb3c4; }")
          .arg(used ? colour.name() : QStringLiteral("#ffffff")));
}

void ColourWindow::changeEvent(QEvent* event) {
  // Text is set again on LanguageChange, so a language switch at run time reaches the open window.
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
  }
  QDialog::changeEvent(event);
}

// Sets every visible text through qtTrId; called by the constructor and by changeEvent.
void ColourWindow::retranslate() {
  //% "Choose a colour"
  title_->setText(qtTrId("colour_window_title_text"));
  //% "Presets"
  presetsTitle_->setText(qtTrId("colour_window_presets_text"));
  //% "Favourites (select one, then pick a colour to keep it)"
  favouritesTitle_->setText(qtTrId("colour_window_favourites_text"));
  //% "OK"
  ok_->setText(qtTrId("colour_window_ok_text"));
  //% "Cancel"
  later_->setText(qtTrId("colour_window_cancel_text"));
}

}  // namespace zr::pages
