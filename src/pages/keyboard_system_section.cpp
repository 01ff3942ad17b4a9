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

profiles::KeyboardSystemSettings readSettings(devices::CTarvixUSBDevice& model) {
  auto* keyboard = dynamic_cast<CTarvixKeyboardDevice*>(&model);
  return keyboard != nullptr ? keyboard->systemSettings() : profiles::KeyboardSystemSettings{};
}

QLabel* titleLabel(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setProperty("role", QStringLiteral("group_title"));
  return label;
}

QCheckBox* option(const char* name, QWidget* parent) {
  auto* box = new QCheckBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

}  // namespace

KeyboardSystemSection::KeyboardSystemSection(const PageContext& context, QWidget* parent)
    : DeviceSection(context, parent), desktop_(desktopKeyboardSettings()) {
  setObjectName(QStringLiteral("keyboard_system_section"));

  // What the keyboard itself keeps.
  keyboardTitle_ = titleLabel(this);
  winLock_ = option("winlockflag_option", this);
  wFlag_ = option("wflag_option", this);
  sixKey_ = option("6flag_option", this);
  connect(winLock_, &QCheckBox::clicked, this, [this](bool on) { send({.winLock = on}); });
  connect(wFlag_, &QCheckBox::clicked, this, [this](bool on) { send({.wFlag = on}); });
  connect(sixKey_, &QCheckBox::clicked, this, [this](bool on) { send({.sixKey = on}); });

  reportRateTitle_ = new QLabel(this);
  reportRates_ = new QButtonGroup(this);
  auto* rates = new QHBoxLayout;
  rates->setSpacing(12);
  rates->addWidget(reportRateTitle_);
  for (std::size_t i = 0; i < kb::kReportRateHz.size(); ++i) {
    auto* rate = new QRadioButton(this);
    rate->setObjectName(QStringLiteral("polling_rate_option_%1").arg(i));
    reportRates_->addButton(rate, static_cast<int>(i));
    rates->addWidget(rate);
  }
  rates->addStretch(1);
  connect(reportRates_, &QButtonGroup::idClicked, this,
          [this](int index) { send({.reportRateIndex = index}); });

  // What the profile keeps: the key repeat.
  repeatTitle_ = titleLabel(this);
  repeatRateTitle_ = new QLabel(this);
  repeatRate_ = new QSlider(Qt::Horizontal, this);
  repeatRate_->setObjectName(QStringLiteral("repeat_rate_slider"));
  repeatRate_->setRange(0, kb::kRepeatRateMax);
  repeatRate_->setPageStep(4);
  repeatRateValue_ = new QLabel(this);
  repeatRateValue_->setProperty("role", QStringLiteral("dim"));
  repeatRateValue_->setMinimumWidth(32);
  // A drag sends the value it is let go at; keys and clicks on the groove send at once.
  connect(repeatRate_, &QSlider::valueChanged, this, [this](int value) {
    repeatRateValue_->setText(QString::number(value));
    tryField_->setRepeat(kb::repeatDelayMs(repeatDelays_->checkedId()), value);
    if (!repeatRate_->isSliderDown()) {
      send({.repeatRate = value});
    }
  });
  connect(repeatRate_, &QSlider::sliderReleased, this,
          [this] { send({.repeatRate = repeatRate_->value()}); });

  repeatDelayLabel_ = new QLabel(this);
  repeatDelayLabel_->setObjectName(QStringLiteral("repeat_delay_time_label1"));
  repeatDelays_ = new QButtonGroup(this);
  auto* delays = new QHBoxLayout;
  delays->setSpacing(12);
  delays->addWidget(repeatDelayLabel_);
  for (int step = 0; step < kb::kRepeatDelaySteps; ++step) {
    auto* delay = new QRadioButton(this);
    delay->setObjectName(QStringLiteral("repeat_delay_check_%1").arg(step));
    repeatDelays_->addButton(delay, step);
    delays->addWidget(delay);
  }
  delays->addStretch(1);
  connect(repeatDelays_, &QButtonGroup::idClicked, this, [this](int step) {
    showRepeatDelay(step);
    send({.repeatDelayStep = step});
  });

  tryField_ = new RepeatTryField(this);
  tryField_->setObjectName(QStringLiteral("repeat_input_richedit"));
  resetRepeat_ = new QPushButton(this);
  resetRepeat_->setObjectName(QStringLiteral("reset_repeat_btn"));
  connect(resetRepeat_, &QPushButton::clicked, this, [this] { send({.resetRepeat = true}); });
  repeatNote_ = new QLabel(this);
  repeatNote_->setProperty("role", QStringLiteral("dim"));
  repeatNote_->setWordWrap(true);

  desktopSettings_ = new QPushButton(this);
  desktopSettings_->setObjectName(QStringLiteral("windowdeviceset_0"));
  desktopSettings_->setVisible(desktop_.has_value());
  connect(desktopSettings_, &QPushButton::clicked, this, [this] {
    if (desktop_ && !openDesktopMouseSettings(*desktop_)) {
      //% "The desktop's keyboard settings could not be opened."
      shell::showMessageText(this, qtTrId("keyboard_desktop_settings_failed_text"), false);
    }
  });

  auto* repeatGrid = new QGridLayout;
  repeatGrid->setHorizontalSpacing(12);
  repeatGrid->setVerticalSpacing(8);
  repeatGrid->addWidget(repeatRateTitle_, 0, 0);
  repeatGrid->addWidget(repeatRate_, 0, 1);
  repeatGrid->addWidget(repeatRateValue_, 0, 2);
  repeatGrid->setColumnStretch(1, 1);
  auto* tryRow = new QHBoxLayout;
  tryRow->setSpacing(12);
  tryRow->addWidget(tryField_, 1);
  tryRow->addWidget(resetRepeat_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(keyboardTitle_);
  layout->addWidget(winLock_);
  layout->addWidget(wFlag_);
  layout->addWidget(sixKey_);
  layout->addLayout(rates);
  layout->addSpacing(8);
  layout->addWidget(repeatTitle_);
  layout->addLayout(repeatGrid);
  layout->addLayout(delays);
  layout->addLayout(tryRow);
  layout->addWidget(repeatNote_);
  auto* desktopRow = new QHBoxLayout;
  desktopRow->addWidget(desktopSettings_);
  desktopRow->addStretch(1);
  layout->addLayout(desktopRow);
  layout->addStretch(1);

  showSettings(shown_);
  retranslate();
}

QString KeyboardSystemSection::sectionTitle() const {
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
  if (!posted) {
    --pending_;  // the worker has stopped: no answer will come
  }
}

void KeyboardSystemSection::changeFinished(const kb::SystemResult& result) {
  showSettings(result.settings);
  emit settingsShown();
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
  if (!repeatRate_->isSliderDown()) {
    const QSignalBlocker block(repeatRate_);
    repeatRate_->setValue(settings.repeat);
  }
  repeatRateValue_->setText(QString::number(repeatRate_->value()));
  showRepeatDelay(delay);
  tryField_->clear();
}

void KeyboardSystemSection::showRepeatDelay(int step) {
  //% "Repeat delay: "
  repeatDelayLabel_->setText(qtTrId("Repeat_Delay_Time") +
                             QString::number(kb::repeatDelayMs(step)) + QStringLiteral(" ms"));
  tryField_->setRepeat(kb::repeatDelayMs(step), repeatRate_->value());
}

void KeyboardSystemSection::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
  }
  DeviceSection::changeEvent(event);
}

void KeyboardSystemSection::retranslate() {
  //% "Keyboard"
  keyboardTitle_->setText(qtTrId("keyboard_system_keyboard_title_text"));
  //% "Lock the Windows key"
  winLock_->setText(qtTrId("keyboard_win_lock_text"));
  //% "W-key mode"
  wFlag_->setText(qtTrId("keyboard_w_flag_text"));
  //% "Six-key mode (at most six keys at once)"
  sixKey_->setText(qtTrId("keyboard_six_key_text"));
  //% "Report rate"
  reportRateTitle_->setText(qtTrId("keyboard_report_rate_text"));
  for (std::size_t i = 0; i < kb::kReportRateHz.size(); ++i) {
    //% "%1 Hz"
    reportRates_->button(static_cast<int>(i))
        ->setText(qtTrId("keyboard_report_rate_hz_text").arg(kb::kReportRateHz[i]));
  }
  //% "Key repeat"
  repeatTitle_->setText(qtTrId("keyboard_repeat_title_text"));
  //% "Repeat rate"
  repeatRateTitle_->setText(qtTrId("keyboard_repeat_rate_text"));
  for (int step = 0; step < kb::kRepeatDelaySteps; ++step) {
    //% "%1 ms"
    repeatDelays_->button(step)->setText(
        qtTrId("keyboard_repeat_delay_ms_text").arg(kb::repeatDelayMs(step)));
  }
  showRepeatDelay(repeatDelays_->checkedId() < 0 ? 0 : repeatDelays_->checkedId());
  //% "Hold a key here to try the repeat"
  tryField_->setPlaceholderText(qtTrId("Repeat_input_text"));
  //% "Reset repeat"
  resetRepeat_->setText(qtTrId("keyboard_reset_repeat_text"));
  //% "The repeat is kept in the profile and tried here; the desktop applies its own."
  repeatNote_->setText(qtTrId("keyboard_repeat_note_text"));
  //% "Open the desktop's keyboard settings"
  desktopSettings_->setText(qtTrId("keyboard_desktop_settings_text"));
}

}  // namespace zr::pages
