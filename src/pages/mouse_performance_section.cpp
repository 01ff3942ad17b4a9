/*
 * Builds the Performance section of the mouse page and keeps its controls, the local copy state_
 * and the mouse model in step. deviceRefreshed reads a MousePerformanceState on the worker through
 * ModelEdits, and showState puts it on the controls. It does this with slider signals blocked or
 * through controls whose signals fire only on user action, so showing never posts an edit. User
 * choices update state_ where the section tracks them and post the change through MouseEditWriter.
 * Sliders and stage sensitivity go through streams so only the newest value is sent, and a failed
 * edit re-reads the model.
 */
#include "pages/mouse_performance_section.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "pages/dpi_stage_row.h"
#include "pages/model_edits.h"
#include "pages/mouse_edit_writer.h"
#include "pages/mouse_report_rates.h"
#include "pages/mouse_stage_colour.h"
#include "shell/message_window.h"

namespace zr::pages {
namespace {

using devices::CTarvixMouseDevice;
using devices::MouseEditResult;
using devices::MouseEditStatus;

// The pointer sliders' positions 0-9 (a profile with a larger value widens the range).
constexpr int kPointerSteps = 9;

QLabel* dimLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setProperty("role", QStringLiteral("dim"));
  return label;
}

// The page step of one makes PageUp and PageDown move a single position, like the arrow keys.
QSlider* pointerSlider(const char* name, QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setObjectName(QString::fromLatin1(name));
  slider->setRange(0, kPointerSteps);
  slider->setPageStep(1);
  return slider;
}

// The blocker keeps valueChanged quiet, so showing a value read from the model neither posts it
// back nor unchecks scrollPage_. A stored 12 makes the range 0-12, and a later 5 brings it back to
// 0-9.
void showSliderValue(QSlider* slider, int value) {
  const QSignalBlocker block(slider);
  slider->setMaximum(std::max(kPointerSteps, value));
  slider->setValue(value);
}

// Runs on the model's worker; a model that is not a mouse gives a default state with no stages and
// no lift-off entries.
MousePerformanceState readState(devices::CTarvixUSBDevice& model) {
  MousePerformanceState state;
  if (auto* mouse = dynamic_cast<CTarvixMouseDevice*>(&model)) {
    state.scale = mouse->dpiScale();
    state.stages = mouse->dpiStages();
    state.activeStage = mouse->activeStage();
    state.system = profiles::MouseSystemSettings::fromWords(mouse->systemWords());
    state.corrections = mouse->corrections();
  }
  return state;
}

// The names the default profile gives its lift-off entries, shown in the user's language.
QString liftOffName(const std::string& stored) {
  if (stored == "Low") {
    //% "Low"
    return qtTrId("mouse_lift_off_low_text");
  }
  if (stored == "Medium") {
    //% "Medium"
    return qtTrId("mouse_lift_off_medium_text");
  }
  if (stored == "High") {
    //% "High"
    return qtTrId("mouse_lift_off_high_text");
  }
  return QString::fromStdString(stored);
}

}  // namespace

MousePerformanceSection::MousePerformanceSection(const PageContext& context, QWidget* parent)
    : DeviceSection(context, parent), writer_(new MouseEditWriter(context.edits, this)) {
  setObjectName(QStringLiteral("mouse_performance_section"));
  connect(writer_, &MouseEditWriter::editFinished, this, &MousePerformanceSection::editFinished);
  // Must be set before buildPointerPage, which shows the desktop settings button only when this
  // holds a command.
  desktop_ = desktopMouseSettings();

  // One stream per stage, so a value for one stage never replaces a value still waiting for
  // another stage.
  for (std::size_t i = 0; i < sensitivity_.size(); ++i) {
    const int stage = static_cast<int>(i);
    sensitivity_[i] = writer_->stream<int>([stage](CTarvixMouseDevice& mouse, const int& slider) {
      return mouse.setStageSensitivity(stage, slider);
    });
  }
  // One stream carries the whole pointer settings block, so the newest block wins whichever
  // control changed it.
  pointer_ = writer_->stream<profiles::MouseSystemSettings>(
      [](CTarvixMouseDevice& mouse, const profiles::MouseSystemSettings& settings) {
        return mouse.setPointerSettings(settings);
      });

  pageOptions_ = new QButtonGroup(this);
  auto* switchRow = new QHBoxLayout;
  switchRow->setSpacing(8);
  for (std::size_t i = 0; i < pageButtons_.size(); ++i) {
    auto* button = new QPushButton(this);
    button->setObjectName(QStringLiteral("mouse_performance_option_%1").arg(i));
    button->setCheckable(true);
    pageOptions_->addButton(button, static_cast<int>(i));
    pageButtons_[i] = button;
    switchRow->addWidget(button);
  }
  switchRow->addStretch(1);
  pages_ = new QStackedWidget(this);
  pages_->setObjectName(QStringLiteral("mouse_performance_switch"));
  // Pages go in as DPI then pointer, matching button ids 0 and 1, so idClicked hands its id
  // straight to setCurrentIndex.
  pages_->addWidget(buildDpiPage());
  pages_->addWidget(buildPointerPage());
  pageButtons_[0]->setChecked(true);
  connect(pageOptions_, &QButtonGroup::idClicked, pages_, &QStackedWidget::setCurrentIndex);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addLayout(switchRow);
  layout->addWidget(pages_, 1);
  // Runs once every label exists, so all controls have text before any state is shown.
  retranslate();
}

QWidget* MousePerformanceSection::buildDpiPage() {
  auto* page = new QWidget(this);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    auto* row = new DpiStageRow(static_cast<int>(i), page);
    rows_[i] = row;
    layout->addWidget(row);
    // The stream counts the value as an edit, so reads already in flight are read again. state_
    // keeps the new x only for a stage the model reported, without growing the vector.
    connect(row, &DpiStageRow::sensitivityChosen, this, [this](int stage, int slider) {
      sensitivity_[static_cast<std::size_t>(stage)](slider);
      if (static_cast<std::size_t>(stage) < state_.stages.size()) {
        state_.stages[static_cast<std::size_t>(stage)].x = static_cast<uint16_t>(slider);
      }
    });
    connect(row, &DpiStageRow::enableChosen, this, &MousePerformanceSection::chooseEnabled);
    connect(row, &DpiStageRow::activeChosen, this, &MousePerformanceSection::chooseActive);
    connect(row, &DpiStageRow::colourClicked, this, &MousePerformanceSection::chooseColour);
  }
  layout->addSpacing(8);

  reportRateTitle_ = new QLabel(page);
  reportRates_ = new QButtonGroup(page);
  auto* rates = new QHBoxLayout;
  rates->setSpacing(12);
  rates->addWidget(reportRateTitle_);
  rates->addStretch(1);
  for (std::size_t i = 0; i < kReportRateHz.size(); ++i) {
    auto* option = new QRadioButton(QString::number(kReportRateHz[i]), page);
    option->setObjectName(QStringLiteral("polling_rate_option_%1").arg(i));
    reportRates_->addButton(option, static_cast<int>(i));
    rates->addWidget(option);
  }
  reportRateUnit_ = dimLabel(page);
  rates->addWidget(reportRateUnit_);
  layout->addLayout(rates);
  // Button ids are indexes into kReportRateHz; the index, not the Hz value, is what state_ stores
  // and setReportRate receives.
  connect(reportRates_, &QButtonGroup::idClicked, this, [this](int index) {
    state_.system.reportRate = static_cast<uint16_t>(index);
    writer_->run([index](CTarvixMouseDevice& mouse) { return mouse.setReportRate(index); });
  });

  liftOffTitle_ = new QLabel(page);
  liftOff_ = new QComboBox(page);
  liftOff_->setObjectName(QStringLiteral("mouse_lift_off_combo"));
  liftOff_->setMinimumWidth(140);
  auto* lift = new QHBoxLayout;
  lift->setSpacing(12);
  lift->addWidget(liftOffTitle_);
  lift->addStretch(1);
  lift->addWidget(liftOff_);
  layout->addLayout(lift);
  // activated fires only on a user choice, not when showState fills the box; state_.corrections is
  // left as it is until the next read.
  connect(liftOff_, &QComboBox::activated, this, [this](int index) {
    writer_->run([index](CTarvixMouseDevice& mouse) { return mouse.setLiftOff(index); });
  });
  layout->addStretch(1);
  return page;
}

QWidget* MousePerformanceSection::buildPointerPage() {
  auto* page = new QWidget(this);
  pointerSpeedTitle_ = new QLabel(page);
  pointerSpeed_ = pointerSlider("pointer_speed_slider", page);
  pointerSpeedValue_ = dimLabel(page);
  precision_ = new QCheckBox(page);
  precision_->setObjectName(QStringLiteral("pointer_precision_check"));
  scrollTitle_ = new QLabel(page);
  scrollSpeed_ = pointerSlider("scroll_speed_slider", page);
  scrollValue_ = dimLabel(page);
  scrollPage_ = new QCheckBox(page);
  scrollPage_->setObjectName(QStringLiteral("scrolls_page_check"));
  doubleClickTitle_ = new QLabel(page);
  doubleClick_ = pointerSlider("double_click_slider", page);
  doubleClickValue_ = dimLabel(page);
  pointerNote_ = dimLabel(page);
  pointerNote_->setWordWrap(true);
  desktopSettings_ = new QPushButton(page);
  desktopSettings_->setObjectName(QStringLiteral("windowdeviceset_1"));
  desktopSettings_->setVisible(desktop_.has_value());
  // Only a failed start is reported, since the started program runs on its own.
  connect(desktopSettings_, &QPushButton::clicked, this, [this] {
    if (desktop_ && !openDesktopMouseSettings(*desktop_)) {
      //% "The desktop's mouse settings could not be opened."
      shell::showMessageText(this, qtTrId("mouse_desktop_settings_failed_text"), false);
    }
  });

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(8);
  grid->addWidget(pointerSpeedTitle_, 0, 0);
  grid->addWidget(pointerSpeed_, 0, 1);
  grid->addWidget(pointerSpeedValue_, 0, 2);
  grid->addWidget(precision_, 1, 1, 1, 2);
  grid->addWidget(scrollTitle_, 2, 0);
  grid->addWidget(scrollSpeed_, 2, 1);
  grid->addWidget(scrollValue_, 2, 2);
  grid->addWidget(scrollPage_, 3, 1, 1, 2);
  grid->addWidget(doubleClickTitle_, 4, 0);
  grid->addWidget(doubleClick_, 4, 1);
  grid->addWidget(doubleClickValue_, 4, 2);
  grid->setColumnStretch(1, 1);
  grid->setColumnMinimumWidth(2, 64);

  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  layout->addLayout(grid);
  layout->addWidget(pointerNote_);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addWidget(desktopSettings_);
  buttonRow->addStretch(1);
  layout->addLayout(buttonRow);
  layout->addStretch(1);

  // While the handle is held, valueChanged only updates the labels and the release sends once.
  // Keyboard or wheel changes send each value, and the stream coalesces them.
  for (QSlider* slider : {pointerSpeed_, doubleClick_}) {
    connect(slider, &QSlider::valueChanged, this, [this, slider] {
      showPointerValues();
      if (!slider->isSliderDown()) {
        pointerChanged();
      }
    });
    connect(slider, &QSlider::sliderReleased, this, &MousePerformanceSection::pointerChanged);
  }
  connect(scrollSpeed_, &QSlider::valueChanged, this, [this] {
    // Choosing a number of lines ends scrolling by page.
    scrollPage_->setChecked(false);
    showPointerValues();
    if (!scrollSpeed_->isSliderDown()) {
      pointerChanged();
    }
  });
  connect(scrollSpeed_, &QSlider::sliderReleased, this, &MousePerformanceSection::pointerChanged);
  connect(precision_, &QCheckBox::clicked, this, &MousePerformanceSection::pointerChanged);
  connect(scrollPage_, &QCheckBox::clicked, this, [this] {
    showPointerValues();
    pointerChanged();
  });
  return page;
}

QString MousePerformanceSection::title() {
  //% "Performance"
  return qtTrId("mouse_performance_section_text");
}

void MousePerformanceSection::deviceRefreshed() {
  // An answer from before the page's latest edit is read again behind it (ModelEdits).
  context().edits->read<MousePerformanceState>(readState, this,
                                               [this](MousePerformanceState state) {
                                                 // state_ is replaced whole by the model's values,
                                                 // which include every edit posted before this answer
                                                 // is shown.
                                                 showState(state);
                                                 emit stateShown();
                                               });
}

void MousePerformanceSection::showState(const MousePerformanceState& state) {
  state_ = state;
  for (DpiStageRow* row : rows_) {
    row->setScale(state_.scale);
  }
  showStages();
  // button() is null for an id past the last button, which leads to the fallback below.
  if (QAbstractButton* rate = reportRates_->button(state_.system.reportRate)) {
    rate->setChecked(true);
  } else if (QAbstractButton* first = reportRates_->button(0)) {
    first->setChecked(true);  // an index the page does not know shows the first rate
  }
  // The entries are rebuilt on every read without emitting activated. The first entry whose select
  // is non-zero becomes current; with none, index -1 leaves the box blank.
  liftOff_->clear();
  int chosen = -1;
  for (std::size_t i = 0; i < state_.corrections.size(); ++i) {
    liftOff_->addItem(liftOffName(state_.corrections[i].name));
    if (chosen < 0 && state_.corrections[i].select != 0) {
      chosen = static_cast<int>(i);
    }
  }
  liftOff_->setCurrentIndex(chosen);
  liftOff_->setEnabled(!state_.corrections.empty());

  const profiles::MouseSystemSettings& s = state_.system;
  // A slider the user is holding keeps its handle; its release sends what the user chose.
  if (!pointerSpeed_->isSliderDown()) {
    showSliderValue(pointerSpeed_, s.mouseSpeed);
  }
  if (!scrollSpeed_->isSliderDown()) {
    showSliderValue(scrollSpeed_, s.wheelLines);
  }
  if (!doubleClick_->isSliderDown()) {
    showSliderValue(doubleClick_, s.doubleClickTime);
  }
  // setChecked does not emit clicked, so these lines post no edit.
  precision_->setChecked(s.pointerPrecision != 0);
  scrollPage_->setChecked(s.scrollPage != 0);
  showPointerValues();
}

// Counts enabled stages among the shown rows first, because the third showStage argument depends
// on it: it is true for the active row and, when only one stage is enabled, for that row. With
// stages 0 and 3 enabled and 3 active, only row 3 gets true; with only stage 0 enabled and stage 2
// active, rows 0 and 2 do.
void MousePerformanceSection::showStages() {
  const std::size_t shown = rows_.size();
  int enabledCount = 0;
  for (std::size_t i = 0; i < shown && i < state_.stages.size(); ++i) {
    enabledCount += state_.stages[i].enabled != 0 ? 1 : 0;
  }
  for (std::size_t i = 0; i < shown; ++i) {
    const profiles::DpiStage stage =
        i < state_.stages.size() ? state_.stages[i] : profiles::DpiStage{};
    const bool active = static_cast<int>(i) == state_.activeStage;
    const bool lastOn = stage.enabled != 0 && enabledCount <= 1;
    rows_[i]->showStage(stage, active, active || lastOn);
  }
}

// The rows change before the edit is posted, so the choice shows at once; a failed edit's re-read
// puts back the model's value.
void MousePerformanceSection::chooseActive(int stage) {
  state_.activeStage = stage;
  showStages();
  writer_->run([stage](CTarvixMouseDevice& mouse) { return mouse.setActiveStage(stage); });
}

void MousePerformanceSection::chooseEnabled(int stage, bool enabled) {
  const auto index = static_cast<std::size_t>(stage);
  // Grows stages with default entries so the row has a slot: stage 4 with two stored stages makes
  // the vector five long.
  if (state_.stages.size() <= index) {
    state_.stages.resize(index + 1);
  }
  state_.stages[index].enabled = enabled ? 1 : 0;
  showStages();
  writer_->run([stage, enabled](CTarvixMouseDevice& mouse) {
    return mouse.setStageEnabled(stage, enabled);
  });
}

void MousePerformanceSection::chooseColour(int stage) {
  const QColor current = rows_[static_cast<std::size_t>(stage)]->colour();
  // A colour chosen after this section was destroyed finds the guard null and is dropped.
  QPointer<MousePerformanceSection> guard(this);
  chooseStageColour(this, current, [guard, stage](QColor chosen) {
    if (guard) {
      guard->applyColour(stage, chosen);
    }
  });
}

void MousePerformanceSection::applyColour(int stage, const QColor& chosen) {
  const auto index = static_cast<std::size_t>(stage);
  if (state_.stages.size() <= index) {
    state_.stages.resize(index + 1);
  }
  profiles::DpiStage& target = state_.stages[index];
  target.red = static_cast<uint8_t>(chosen.red());
  target.green = static_cast<uint8_t>(chosen.green());
  target.blue = static_cast<uint8_t>(chosen.blue());
  showStages();
  // The channels are captured by value, since the lambda runs later on the worker while state_
  // stays on the GUI thread.
  writer_->run([stage, r = target.red, g = target.green, b = target.blue](
                   CTarvixMouseDevice& mouse) { return mouse.setStageColour(stage, r, g, b); });
}

void MousePerformanceSection::pointerChanged() {
  // Reads all five pointer controls, not just the one that changed, and sends the whole block; the
  // stream counts it as an edit at once.
  profiles::MouseSystemSettings& s = state_.system;
  s.mouseSpeed = static_cast<uint16_t>(pointerSpeed_->value());
  s.pointerPrecision = precision_->isChecked() ? 1 : 0;
  s.wheelLines = static_cast<uint16_t>(scrollSpeed_->value());
  s.scrollPage = scrollPage_->isChecked() ? 1 : 0;
  s.doubleClickTime = static_cast<uint16_t>(doubleClick_->value());
  pointer_(s);
}

void MousePerformanceSection::showPointerValues() {
  // What the desktop would make of the positions: speed 1-10, wheel lines, double-click time.
  pointerSpeedValue_->setText(QString::number(pointerSpeed_->value() + 1));
  // With the range 0-9, pointer position 0 shows 1 and 9 shows 10, and scroll position 2 shows 3
  // lines. Double-click position 9 shows (9-9+1)*100 = 100 ms and position 0 shows 1000 ms, so
  // further right means a shorter time.
  if (scrollPage_->isChecked()) {
    //% "1 page"
    scrollValue_->setText(qtTrId("mouse_scroll_page_value_text"));
  } else {
    //% "%1 lines"
    scrollValue_->setText(qtTrId("mouse_scroll_lines_text").arg(scrollSpeed_->value() + 1));
  }
  //% "%1 ms"
  doubleClickValue_->setText(qtTrId("mouse_double_click_ms_text")
                                 .arg((doubleClick_->maximum() - doubleClick_->value() + 1) * 100));
}

void MousePerformanceSection::editFinished(const MouseEditResult& result) {
  if (result.ok()) {
    return;
  }
  // The page shows what the model holds again, and says once what went wrong.
  deviceRefreshed();
  // Until showMessageText returns, further failures only re-read the model and open no second
  // message.
  if (showingMessage_) {
    return;
  }
  showingMessage_ = true;
  if (result.status == MouseEditStatus::WriteFailed) {
    //% "The change is saved in the profile but did not reach the mouse. Is it connected?"
    shell::showMessageText(this, qtTrId("mouse_edit_not_written_text"), false);
  } else {
    //% "The change could not be saved in the profile, so nothing was sent to the mouse."
    shell::showMessageText(this, qtTrId("mouse_edit_not_saved_text"), false);
  }
  showingMessage_ = false;
}

void MousePerformanceSection::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
  }
  DeviceSection::changeEvent(event);
}

void MousePerformanceSection::retranslate() {
  //% "DPI and report rate"
  pageButtons_[0]->setText(qtTrId("mouse_performance_dpi_tab_text"));
  //% "Pointer"
  pageButtons_[1]->setText(qtTrId("mouse_performance_pointer_tab_text"));
  //% "Report rate"
  reportRateTitle_->setText(qtTrId("mouse_report_rate_text"));
  //% "Hz"
  reportRateUnit_->setText(qtTrId("mouse_report_rate_unit_text"));
  //% "Lift-off distance"
  liftOffTitle_->setText(qtTrId("mouse_lift_off_text"));
  //% "Pointer speed"
  pointerSpeedTitle_->setText(qtTrId("mouse_pointer_speed_text"));
  //% "Enhance pointer precision"
  precision_->setText(qtTrId("mouse_pointer_precision_text"));
  //% "Wheel scrolls"
  scrollTitle_->setText(qtTrId("mouse_scroll_speed_text"));
  //% "One page at a time"
  scrollPage_->setText(qtTrId("mouse_scroll_page_text"));
  //% "Double-click speed"
  doubleClickTitle_->setText(qtTrId("mouse_double_click_text"));
  //% "Kept in the profile and carried with it; the desktop applies its own settings."
  pointerNote_->setText(qtTrId("mouse_pointer_note_text"));
  //% "Open the desktop's mouse settings"
  desktopSettings_->setText(qtTrId("mouse_desktop_settings_text"));
  // Lift-off names and pointer values are worded in the language too.
  const int lift = liftOff_->currentIndex();
  // Bounding the loop by both counts keeps it within the combo's items and within
  // state_.corrections, which are both empty before the first read.
  for (int i = 0; i < liftOff_->count() && static_cast<std::size_t>(i) < state_.corrections.size();
       ++i) {
    liftOff_->setItemText(i, liftOffName(state_.corrections[static_cast<std::size_t>(i)].name));
  }
  liftOff_->setCurrentIndex(lift);
  showPointerValues();
}

}  // namespace zr::pages
