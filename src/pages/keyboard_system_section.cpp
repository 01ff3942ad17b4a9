/*
 * Builds the keyboard page's System section and keeps its controls in step with the keyboard
 * model. deviceRefreshed reads the model's system settings on the worker and shows them. Each user
 * action builds a SystemChange with one field set and passes it to send, which counts it in
 * pending_ and posts changeSystemSettings to the worker. Each answer lowers pending_ and goes to
 * changeFinished, which shows the settings the result carries, emits settingsShown and reports a
 * failure in a message. showSettings is the one place the controls are set from data; the try
 * field also follows the slider and the delay choice.
 */
#include "pages/keyboard_system_section.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "core/devices/keyboard_device.h"
#include "pages/device_operations.h"
#include "pages/keyboard_desktop_settings.h"
#include "pages/repeat_try_field.h"
#include "shell/message_window.h"

namespace zr::pages {
namespace {

namespace kb = devices::keyboard;
using devices::CTarvixKeyboardDevice;

// A model that is not a keyboard yields default settings instead of failing the query.
profiles::KeyboardSystemSettings readSettings(devices::CTarvixUSBDevice& model) {
  auto* keyboard = dynamic_cast<CTarvixKeyboardDevice*>(&model);
  return keyboard != nullptr ? keyboard->systemSettings() : profiles::KeyboardSystemSettings{};
}

QLabel* dimLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setProperty("role", QStringLiteral("dim"));
  return label;
}

QCheckBox* option(const char* name, QWidget* parent) {
  auto* box = new QCheckBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

}  // namespace

// desktop_ is looked up once, here, so the button's visibility does not follow later changes to
// PATH or the session.
KeyboardSystemSection::KeyboardSystemSection(const PageContext& context, QWidget* parent)
    : DeviceSection(context, parent), desktop_(desktopKeyboardSettings()) {
  setObjectName(QStringLiteral("keyboard_system_section"));

  // Left: what the keyboard itself keeps, and the way to the desktop's settings.
  winLock_ = option("winlockflag_option", this);
  wFlag_ = option("wflag_option", this);
  sixKey_ = option("6flag_option", this);
  // clicked fires only for user clicks and not for setChecked, so showSettings can check the boxes
  // without sending a change back.
  connect(winLock_, &QCheckBox::clicked, this, [this](bool on) { send({.winLock = on}); });
  connect(wFlag_, &QCheckBox::clicked, this, [this](bool on) { send({.wFlag = on}); });
  connect(sixKey_, &QCheckBox::clicked, this, [this](bool on) { send({.sixKey = on}); });
  desktopSettings_ = new QPushButton(this);
  desktopSettings_->setObjectName(QStringLiteral("windowdeviceset_0"));
  desktopSettings_->setVisible(desktop_.has_value());
  connect(desktopSettings_, &QPushButton::clicked, this, [this] {
    // The command is started with the mouse page's launcher; a failed start shows a message. The
    // button is hidden when desktop_ is empty.
    if (desktop_ && !openDesktopMouseSettings(*desktop_)) {
      //% "The desktop's keyboard settings could not be opened."
      shell::showMessageText(this, qtTrId("keyboard_desktop_settings_failed_text"), false);
    }
  });
  auto* left = new QVBoxLayout;
  left->setSpacing(6);
  left->addWidget(winLock_);
  left->addWidget(wFlag_);
  left->addWidget(sixKey_);
  left->addWidget(desktopSettings_, 0, Qt::AlignLeft);
  left->addStretch(1);

  // Right: the report rate (the keyboard's too), then the key repeat the profile keeps.
  auto* right = new QGridLayout;
  right->setHorizontalSpacing(12);
  right->setVerticalSpacing(6);
  reportRateTitle_ = new QLabel(this);
  reportRates_ = new QButtonGroup(this);
  auto* rates = new QHBoxLayout;
  rates->setSpacing(10);
  // A button's id is its index in kReportRateHz; that index is what reportRateIndex sends and what
  // showSettings reads from pollingRate.
  for (std::size_t i = 0; i < kb::kReportRateHz.size(); ++i) {
    auto* rate = new QRadioButton(QString::number(kb::kReportRateHz[i]), this);
    rate->setObjectName(QStringLiteral("polling_rate_option_%1").arg(i));
    reportRates_->addButton(rate, static_cast<int>(i));
    rates->addWidget(rate);
  }
  reportRateUnit_ = dimLabel(this);
  rates->addWidget(reportRateUnit_);
  rates->addStretch(1);
  // Like clicked, idClicked follows only user clicks, so checking a button from showSettings sends
  // nothing.
  connect(reportRates_, &QButtonGroup::idClicked, this,
          [this](int index) { send({.reportRateIndex = index}); });
  right->addWidget(reportRateTitle_, 0, 0);
  right->addLayout(rates, 0, 1, 1, 2);

  repeatRateTitle_ = new QLabel(this);
  repeatRate_ = new QSlider(Qt::Horizontal, this);
  repeatRate_->setObjectName(QStringLiteral("repeat_rate_slider"));
  repeatRate_->setRange(0, kb::kRepeatRateMax);
  // A click on the groove or Page Up/Down moves the rate by 4.
  repeatRate_->setPageStep(4);
  repeatRateValue_ = dimLabel(this);
  repeatRateValue_->setMinimumWidth(24);
  // A drag sends the value it is let go at; keys and clicks on the groove send at once.
  connect(repeatRate_, &QSlider::valueChanged, this, [this](int value) {
    repeatRateValue_->setText(QString::number(value));
    // The try field follows every value, including those passed during a drag, using the delay
    // checked at that moment.
    tryField_->setRepeat(kb::repeatDelayMs(repeatDelays_->checkedId()), value);
    // While the handle is held, values are only shown; the sliderReleased handler sends the last
    // one, so a drag costs one change instead of one per step.
    if (!repeatRate_->isSliderDown()) {
      send({.repeatRate = value});
    }
  });
  connect(repeatRate_, &QSlider::sliderReleased, this,
          [this] { send({.repeatRate = repeatRate_->value()}); });
  right->addWidget(repeatRateTitle_, 1, 0);
  right->addWidget(repeatRate_, 1, 1);
  right->addWidget(repeatRateValue_, 1, 2);

  repeatDelayLabel_ = new QLabel(this);
  repeatDelayLabel_->setObjectName(QStringLiteral("repeat_delay_time_label1"));
  repeatDelays_ = new QButtonGroup(this);
  auto* delays = new QHBoxLayout;
  delays->setSpacing(10);
  for (int step = 0; step < kb::kRepeatDelaySteps; ++step) {
    auto* delay = new QRadioButton(QString::number(kb::repeatDelayMs(step)), this);
    delay->setObjectName(QStringLiteral("repeat_delay_check_%1").arg(step));
    repeatDelays_->addButton(delay, step);
    delays->addWidget(delay);
  }
  delays->addStretch(1);
  connect(repeatDelays_, &QButtonGroup::idClicked, this, [this](int step) {
    showRepeatDelay(step);
    send({.repeatDelayStep = step});
  });
  right->addWidget(repeatDelayLabel_, 2, 0);
  right->addLayout(delays, 2, 1, 1, 2);

  // tryField_ must exist before showSettings and retranslate run at the end of the constructor,
  // since both reach it through showRepeatDelay.
  tryField_ = new RepeatTryField(this);
  tryField_->setObjectName(QStringLiteral("repeat_input_richedit"));
  resetRepeat_ = new QPushButton(this);
  resetRepeat_->setObjectName(QStringLiteral("reset_repeat_btn"));
  connect(resetRepeat_, &QPushButton::clicked, this, [this] { send({.resetRepeat = true}); });
  auto* tryRow = new QHBoxLayout;
  tryRow->setSpacing(12);
  tryRow->addWidget(tryField_, 1);
  tryRow->addWidget(resetRepeat_);
  right->addLayout(tryRow, 3, 0, 1, 3);
  right->setColumnStretch(1, 1);
  right->setRowStretch(4, 1);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(24);
  layout->addLayout(left);
  layout->addLayout(right, 1);

  // shown_ is still default-constructed here, so the controls start from those values until the
  // first refresh answers.
  showSettings(shown_);
  retranslate();
}

QString KeyboardSystemSection::title() {
  //% "System"
  return qtTrId("keyboard_system_section_text");
}

void KeyboardSystemSection::deviceRefreshed() {
  DeviceOperations::query<profiles::KeyboardSystemSettings>(
      context().model, readSettings, this, [this](profiles::KeyboardSystemSettings settings) {
        // A change still on its way answers with the model's state after it; what was read
        // before it would put the controls back for a moment.
        if (pending_ > 0) {
          return;
        }
        showSettings(settings);
        emit settingsShown();
      });
}

void KeyboardSystemSection::send(const kb::SystemChange& change) {
  // pending_ is raised before posting, so a refresh answer arriving before this change's answer is
  // already held back.
  ++pending_;
  const bool posted = DeviceOperations::query<kb::SystemResult>(
      context().model,
      [change](devices::CTarvixUSBDevice& model) {
        auto* keyboard = dynamic_cast<CTarvixKeyboardDevice*>(&model);
        if (keyboard == nullptr) {
          kb::SystemResult refused;
          refused.status = kb::SystemStatus::NoProfile;
          refused.reason = "not a keyboard";
          return refused;
        }
        return keyboard->changeSystemSettings(change);
      },
      this,
      [this](kb::SystemResult result) {
        --pending_;
        changeFinished(result);
      });
  // Without this, pending_ would stay above zero and every later refresh answer would be dropped.
  if (!posted) {
    --pending_;  // the worker has stopped: no answer will come
  }
}

void KeyboardSystemSection::changeFinished(const kb::SystemResult& result) {
  // The settings are shown whatever the status: for example, a Windows-key lock whose write failed
  // is shown unchecked again when the result carries it unchecked.
  showSettings(result.settings);
  emit settingsShown();
  // showingMessage_ is set only while the message call runs, so an answer handled during that call
  // still updates the controls but opens no second message.
  if (result.ok() || showingMessage_) {
    return;
  }
  showingMessage_ = true;
  switch (result.status) {
    case kb::SystemStatus::WriteFailed:
      //% "The keyboard did not take the change, so the profile is unchanged. Is it connected?"
      shell::showMessageText(this, qtTrId("keyboard_system_not_written_text"), false);
      break;
    case kb::SystemStatus::SaveFailed:
      //% "The change could not be saved in the profile."
      shell::showMessageText(this, qtTrId("keyboard_system_not_saved_text"), false);
      break;
    // NoProfile, including the worker's "not a keyboard" refusal, and any other status end here.
    default:
      //% "The keyboard's profile could not be read, so nothing was changed."
      shell::showMessageText(this, qtTrId("keyboard_system_no_profile_text"), false);
      break;
  }
  showingMessage_ = false;
}

void KeyboardSystemSection::showSettings(const profiles::KeyboardSystemSettings& settings) {
  shown_ = settings;
  winLock_->setChecked(settings.winFlag != 0);
  wFlag_->setChecked(settings.wFlag != 0);
  sixKey_->setChecked(settings.key6Flag != 0);
  // Out-of-range stored values show the first option.
  const int rate = settings.pollingRate < kb::kReportRateHz.size() ? settings.pollingRate : 0;
  reportRates_->button(rate)->setChecked(true);
  const int delay = settings.repeatDelay < kb::kRepeatDelaySteps ? settings.repeatDelay : 0;
  repeatDelays_->button(delay)->setChecked(true);
  // A held slider keeps the user's position: the model's value is not pushed under the handle
  // during a drag.
  if (!repeatRate_->isSliderDown()) {
    // Blocking keeps setValue from emitting valueChanged, which would send the shown value back to
    // the model as a new change.
    const QSignalBlocker block(repeatRate_);
    repeatRate_->setValue(settings.repeat);
  }
  // The label reads the slider rather than settings.repeat, because setValue clamps to
  // 0..kRepeatRateMax and is skipped while the handle is held.
  repeatRateValue_->setText(QString::number(repeatRate_->value()));
  showRepeatDelay(delay);
  // Keys held in the try field under the old repeat are cleared whenever the settings are shown
  // again.
  tryField_->clear();
}

void KeyboardSystemSection::showRepeatDelay(int step) {
  //% "Repeat delay: "
  repeatDelayLabel_->setText(qtTrId("Repeat_Delay_Time") +
                             QString::number(kb::repeatDelayMs(step)) + QStringLiteral(" ms"));
  // The try field repeats with the chosen delay and the slider's current rate.
  tryField_->setRepeat(kb::repeatDelayMs(step), repeatRate_->value());
}

void KeyboardSystemSection::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
  }
  DeviceSection::changeEvent(event);
}

void KeyboardSystemSection::retranslate() {
  //% "Lock the Windows key"
  winLock_->setText(qtTrId("keyboard_win_lock_text"));
  //% "W-key mode"
  wFlag_->setText(qtTrId("keyboard_w_flag_text"));
  //% "Six-key mode (at most six keys at once)"
  sixKey_->setText(qtTrId("keyboard_six_key_text"));
  //% "Report rate"
  reportRateTitle_->setText(qtTrId("keyboard_report_rate_text"));
  //% "Hz"
  reportRateUnit_->setText(qtTrId("keyboard_report_rate_unit_text"));
  //% "Repeat rate"
  repeatRateTitle_->setText(qtTrId("keyboard_repeat_rate_text"));
  // checkedId is -1 before any delay button is checked, for example when the constructor calls
  // this; step 0 is used then.
  showRepeatDelay(repeatDelays_->checkedId() < 0 ? 0 : repeatDelays_->checkedId());
  //% "Hold a key here to try the repeat"
  tryField_->setPlaceholderText(qtTrId("Repeat_input_text"));
  //% "The repeat is kept in the profile and tried here; the desktop applies its own."
  tryField_->setToolTip(qtTrId("keyboard_repeat_note_text"));
  //% "Reset repeat"
  resetRepeat_->setText(qtTrId("keyboard_reset_repeat_text"));
  //% "Open the desktop's keyboard settings"
  desktopSettings_->setText(qtTrId("keyboard_desktop_settings_text"));
}

}  // namespace zr::pages
