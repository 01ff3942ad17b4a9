/*
 * Builds one DPI stage row and keeps its slider and DPI edit in step through sliderToDpi and
 * dpiTextToSlider. setScale and showStage change the widgets under QSignalBlocker, so what the
 * section shows is not reported back. User input leaves as signals. Slider moves report at once,
 * except during a drag, which reports on release. A finished edit is turned into a slider
 * position, shown back as the DPI that position stands for, then reported. typedDpi_ and
 * noteSlider_ hold the rounding note, which lasts until showDpiOf sees another position.
 */
#include "pages/dpi_stage_row.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>

#include "controls/palette.h"

namespace zr::pages {
namespace {

// Names use the zero-based stage: named("DPI_slider_", 2) gives "DPI_slider_2", while the radio
// button's text shows the stage plus one.
QString named(const char* prefix, int stage) {
  return QString::fromLatin1(prefix) + QString::number(stage);
}

// The slider of a stage that is not the active one shows a quieter thumb.
constexpr const char* kInactiveSlider =
    "QSlider::handle:horizontal { border-color: #98a0ae; }"
    "QSlider::sub-page:horizontal { background: #5b6270; }";

}  // namespace

DpiStageRow::DpiStageRow(int stage, QWidget* parent) : QWidget(parent), stage_(stage) {
  setObjectName(named("DPI_row_", stage));
  enable_ = new QCheckBox(this);
  enable_->setObjectName(named("DPI_enable_check_", stage));

  rowLayout_ = new QWidget(this);
  rowLayout_->setObjectName(named("DPI_layout_", stage));
  select_ = new QRadioButton(QString::number(stage + 1), rowLayout_);
  select_->setObjectName(named("DPI_select_check_", stage));
  select_->setAutoExclusive(false);  // the section keeps one checked
  slider_ = new QSlider(Qt::Horizontal, rowLayout_);
  slider_->setObjectName(named("DPI_slider_", stage));
  // The range stays empty until setScale gives the real maximum.
  slider_->setRange(0, 0);
  edit_ = new QLineEdit(rowLayout_);
  edit_->setObjectName(named("DPI_edit_", stage));
  // Accepts up to six digits, an empty text included.
  edit_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), edit_));
  edit_->setFixedWidth(72);
  edit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  note_ = new QLabel(rowLayout_);
  note_->setObjectName(named("DPI_note_", stage));
  note_->setProperty("role", QStringLiteral("dim"));
  note_->hide();
  colourButton_ = new QPushButton(rowLayout_);
  colourButton_->setObjectName(named("DPI_color_option_", stage));
  colourButton_->setFixedSize(32, 24);

  auto* inner = new QHBoxLayout(rowLayout_);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(8);
  inner->addWidget(select_);
  inner->addWidget(slider_, 1);
  inner->addWidget(edit_);
  inner->addWidget(note_);
  inner->addWidget(colourButton_);

  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(8);
  outer->addWidget(enable_);
  outer->addWidget(rowLayout_, 1);

  // Blocked setValue calls in setScale, showStage and typedDpi never reach this; during a drag
  // only the edit follows, and sliderReleased reports the value.
  connect(slider_, &QSlider::valueChanged, this, [this](int value) {
    showDpiOf(value);
    if (!slider_->isSliderDown()) {
      emit sensitivityChosen(stage_, value);
    }
  });
  connect(slider_, &QSlider::sliderReleased, this,
          [this] { emit sensitivityChosen(stage_, slider_->value()); });
  connect(edit_, &QLineEdit::editingFinished, this, &DpiStageRow::typedDpi);
  connect(enable_, &QCheckBox::clicked, this, [this](bool on) { emit enableChosen(stage_, on); });
  connect(select_, &QRadioButton::clicked, this, [this] {
    // Clicking the checked option keeps it checked: there is always one active stage.
    select_->setChecked(true);
    emit activeChosen(stage_);
  });
  connect(colourButton_, &QPushButton::clicked, this, [this] { emit colourClicked(stage_); });
  showColour(QColor(Qt::black));
  retranslate();
}

void DpiStageRow::setScale(const devices::DpiScale& scale) {
  scale_ = scale;
  const QSignalBlocker block(slider_);
  slider_->setRange(0, scale.maxSlider());
  // The page step is a tenth of the range, at least 1: a maxSlider of 5 gives 1, one of 250 gives
  // 25.
  slider_->setPageStep(std::max(1, scale.maxSlider() / 10));
  // Without a DPI step a typed value has no slider position.
  edit_->setReadOnly(scale.step == 0);
  // setRange may have clamped the position, and the scale changed, so the edit is redrawn with the
  // new DPI.
  showDpiOf(slider_->value());
}

void DpiStageRow::showStage(const profiles::DpiStage& stage, bool active, bool enableLocked) {
  const bool on = stage.enabled != 0;
  enable_->setChecked(on);
  enable_->setEnabled(!enableLocked);
  // Only the part after the enable option is disabled, so a stage that is off can still be
  // switched on.
  rowLayout_->setEnabled(on);
  select_->setChecked(active);
  slider_->setStyleSheet(active ? QString() : QString::fromLatin1(kInactiveSlider));
  // While the user holds the slider, an incoming stage leaves its position alone so the drag is
  // not pulled back.
  if (!slider_->isSliderDown()) {
    const QSignalBlocker block(slider_);
    slider_->setValue(stage.x);
    showDpiOf(slider_->value());
  }
  showColour(QColor(stage.red, stage.green, stage.blue));
}

bool DpiStageRow::dragging() const {
  return slider_->isSliderDown();
}

void DpiStageRow::showDpiOf(int slider) {
  // Any move away from the rounded position drops the note.
  if (noteSlider_ >= 0 && slider != noteSlider_) {
    noteSlider_ = -1;  // another position: the typed value no longer concerns it
    showNote();
  }
  // Text being typed into the focused edit is kept; otherwise the edit shows the position's DPI
  // and is marked unmodified so typedDpi ignores it.
  if (!edit_->hasFocus() || !edit_->isModified()) {
    edit_->setText(QString::number(devices::sliderToDpi(scale_, slider)));
    edit_->setModified(false);
  }
}

void DpiStageRow::typedDpi() {
  // Nothing is reported when the user did not change the text, or when the scale has no step.
  if (!edit_->isModified() || scale_.step == 0) {
    return;
  }
  edit_->setModified(false);
  const QString typedText = edit_->text();
  const int slider = devices::dpiTextToSlider(scale_, typedText.toStdString());
  {
    const QSignalBlocker block(slider_);
    slider_->setValue(slider);
  }
  // The edit shows what the position stands for (a typed value between two is rounded down);
  // the note says so when that is not what was typed.
  const int stored = devices::sliderToDpi(scale_, slider_->value());
  edit_->setText(QString::number(stored));
  bool number = false;
  typedDpi_ = typedText.toInt(&number);
  // The note shows only for a numeric text that differs from the stored DPI: typing 1234 where the
  // position stands for 1200 records that position and the note reads "rounded from 1234"; an
  // empty text gives no note.
  noteSlider_ = number && typedDpi_ != stored ? slider_->value() : -1;
  showNote();
  emit sensitivityChosen(stage_, slider_->value());
}

void DpiStageRow::showNote() {
  if (noteSlider_ < 0) {
    note_->hide();
    note_->clear();
    return;
  }
  //% "rounded from %1"
  note_->setText(qtTrId("mouse_dpi_rounded_text").arg(typedDpi_));
  //% "The mouse cannot take %1 DPI; the nearest value it takes, %2 DPI, is set."
  note_->setToolTip(qtTrId("mouse_dpi_rounded_tip")
                        .arg(typedDpi_)
                        .arg(devices::sliderToDpi(scale_, noteSlider_)));
  note_->show();
}

void DpiStageRow::showColour(const QColor& colour) {
  colour_ = colour;
  // The swatch is painted by a stylesheet using the colour's name, for example #ff0000.
  colourButton_->setStyleSheet(
      QStringLiteral("QPushButton { background-color: %1; border: 1px solid #2e3340; "
                     "padding: 0; min-height: 0; }"
                     "QPushButton:hover { border-color: #98a0ae; }"
                     "QPushButton:focus { border: 2px solid #2fb3c4; }")
          .arg(colour.name()));
}

void DpiStageRow::changeEvent(QEvent* event) {
  // Tooltips and the note are rebuilt in the new language before QWidget handles the event.
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
  }
  QWidget::changeEvent(event);
}

void DpiStageRow::retranslate() {
  //% "Stage %1 on"
  enable_->setToolTip(qtTrId("mouse_dpi_stage_enable_tip").arg(stage_ + 1));
  //% "Make stage %1 the active stage"
  select_->setToolTip(qtTrId("mouse_dpi_stage_select_tip").arg(stage_ + 1));
  //% "DPI of stage %1"
  edit_->setToolTip(qtTrId("mouse_dpi_stage_edit_tip").arg(stage_ + 1));
  //% "Colour of stage %1"
  colourButton_->setToolTip(qtTrId("mouse_dpi_stage_colour_tip").arg(stage_ + 1));
  // The note's text and tooltip are translated as well, so they are rebuilt; with no note the
  // label just stays hidden.
  showNote();
}

}  // namespace zr::pages
