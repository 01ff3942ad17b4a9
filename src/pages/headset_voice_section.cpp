/*
 * Builds the headset's microphone section: an on switch and a level for the microphone and for
 * hearing yourself, a voice-effect switch with numbered options, and noise suppression and echo
 * cancellation. Slider moves go to per-control streams of the shared HeadsetAudioLink and switches
 * go to its run, so each change is an edit on the model's worker. The controls are never set from
 * their own signals. showState, called on the link's stateChanged and from retranslate, sets every
 * control from link_->state() with signals blocked. It enables a control only when the link is
 * ready and the card offers that control.
 */
#include "pages/headset_voice_section.h"

#include <QEvent>
#include <QGridLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "pages/host_sound_note.h"

namespace zr::pages {

HeadsetVoiceSection::HeadsetVoiceSection(const PageContext& context, HeadsetAudioLink* link,
                                         QWidget* parent)
    : DeviceSection(context, parent), link_(link) {
  setObjectName(QStringLiteral("microphone"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 8, 8, 8);
  outer->setSpacing(8);
  hint_ = new QLabel(this);
  hint_->setObjectName(QStringLiteral("hs_voice_hint"));
  hint_->setWordWrap(true);
  outer->addWidget(hint_);

  auto* levels = new QGridLayout;
  levels->setHorizontalSpacing(8);
  // The lambda captures by reference, so its out-parameters set the section's members; each value
  // label follows its slider, also during a drag.
  const auto addLevel = [&](int row, const char* option, const char* slider, QCheckBox*& box,
                            QSlider*& level, QLabel*& value) {
    box = new QCheckBox(this);
    box->setObjectName(QString::fromLatin1(option));
    level = new QSlider(Qt::Horizontal, this);
    level->setObjectName(QString::fromLatin1(slider));
    // Both levels share the range kLevelMin..kLevelMax.
    level->setRange(audio::kLevelMin, audio::kLevelMax);
    value = new QLabel(this);
    value->setMinimumWidth(32);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    levels->addWidget(box, row, 0);
    levels->addWidget(level, row, 1);
    levels->addWidget(value, row, 2);
    connect(level, &QSlider::valueChanged, value,
            [value](int v) { value->setText(QString::number(v)); });
  };
  addLevel(0, "6533_MicIn_option", "6533_MicIn_slider", mic_, micLevel_, micValue_);
  addLevel(1, "6533_MicMoniter_option", "6533_MicMoniter_slider", monitor_, monitorLevel_,
           monitorValue_);
  levels->setColumnStretch(1, 1);
  outer->addLayout(levels);

  outer->addSpacing(8);
  effect_ = new QCheckBox(this);
  effect_->setObjectName(QStringLiteral("magic_enable_option"));
  outer->addWidget(effect_);
  effectLayout_ = new QWidget(this);
  effectLayout_->setObjectName(QStringLiteral("magic_option_layout"));
  auto* options = new QGridLayout(effectLayout_);
  options->setContentsMargins(24, 0, 0, 0);
  effects_ = new QButtonGroup(this);
  // The group is non-exclusive so that showState can leave every option unchecked when magicType
  // matches none; the click handler below keeps a single option checked by hand.
  effects_->setExclusive(false);
  for (int n = audio::kVoiceEffectFirst; n <= audio::kVoiceEffectLast; ++n) {
    auto* option = new QRadioButton(effectLayout_);
    option->setObjectName(QStringLiteral("magic_option_%1").arg(n));
    effects_->addButton(option, n);
    // The options sit in one row, option n at column n - 1.
    options->addWidget(option, 0, n - 1);
  }
  outer->addWidget(effectLayout_);
  effectsNote_ = new QLabel(this);
  effectsNote_->setWordWrap(true);
  outer->addWidget(effectsNote_);

  outer->addSpacing(8);
  noise_ = new QCheckBox(this);
  noise_->setObjectName(QStringLiteral("hs_noise_suppression_option"));
  outer->addWidget(noise_);
  echo_ = new QCheckBox(this);
  echo_->setObjectName(QStringLiteral("hs_echo_cancellation_option"));
  outer->addWidget(echo_);
  processingNote_ = new QLabel(this);
  processingNote_->setObjectName(QStringLiteral("hs_mic_processing_note"));
  processingNote_->setWordWrap(true);
  outer->addWidget(processingNote_);
  outer->addStretch(1);

  // Each stream is built once and kept. Every valueChanged, from a drag or a key step, feeds it,
  // and the link sends the newest value; the setValue calls in showState are blocked, so they
  // never reach it.
  micDrag_ = link_->stream([](audio::HeadsetAudio& a, int v) { return a.setMicrophoneLevel(v); });
  monitorDrag_ = link_->stream([](audio::HeadsetAudio& a, int v) { return a.setMonitorLevel(v); });
  connect(micLevel_, &QSlider::valueChanged, this, [this](int v) { micDrag_(v); });
  connect(monitorLevel_, &QSlider::valueChanged, this, [this](int v) { monitorDrag_(v); });
  connect(mic_, &QCheckBox::toggled, this, [this](bool on) {
    // No done callback: the link publishes the new state, and showState then sets the box from it.
    link_->run([on](audio::HeadsetAudio& a) { return a.setMicrophoneOn(on); });
  });
  connect(monitor_, &QCheckBox::toggled, this, [this](bool on) {
    link_->run([on](audio::HeadsetAudio& a) { return a.setMonitorOn(on); });
  });
  connect(effect_, &QCheckBox::toggled, this, [this](bool on) {
    // The options follow the switch at once, before the new state comes back.
    effectLayout_->setEnabled(on);
    link_->run([on](audio::HeadsetAudio& a) { return a.setVoiceEffectOn(on); });
  });
  connect(noise_, &QCheckBox::toggled, this, [this](bool on) {
    link_->run([on](audio::HeadsetAudio& a) { return a.setNoiseSuppression(on); });
  });
  connect(echo_, &QCheckBox::toggled, this, [this](bool on) {
    link_->run([on](audio::HeadsetAudio& a) { return a.setEchoCancellation(on); });
  });
  connect(effects_, &QButtonGroup::idClicked, this, [this](int n) {
    // Only the clicked option is checked, with signals blocked, and then the headset is asked to
    // choose it.
    for (QAbstractButton* b : effects_->buttons()) {
      const QSignalBlocker block(b);
      b->setChecked(effects_->id(b) == n);
    }
    link_->run([n](audio::HeadsetAudio& a) { return a.chooseVoiceEffect(n); });
  });
  connect(link_, &HeadsetAudioLink::stateChanged, this, &HeadsetVoiceSection::showState);
  retranslate();
}

QString HeadsetVoiceSection::title() {
  //% "Microphone"
  return qtTrId("hs_tab_microphone");
}

void HeadsetVoiceSection::deviceRefreshed() {
  // The card is found anew and the state read; stateChanged then reaches showState.
  link_->refresh();
}

void HeadsetVoiceSection::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
  }
  DeviceSection::changeEvent(event);
}

void HeadsetVoiceSection::retranslate() {
  //% "Microphone"
  mic_->setText(qtTrId("hs_mic_on"));
  //% "Hear yourself"
  monitor_->setText(qtTrId("hs_monitor_on"));
  //% "Voice effect"
  effect_->setText(qtTrId("hs_voice_effect_on"));
  for (int n = audio::kVoiceEffectFirst; n <= audio::kVoiceEffectLast; ++n) {
    //% "Effect %1"
    effects_->button(n)->setText(qtTrId("hs_voice_effect_n").arg(n));
  }
  //% "Voice effects are stored in the profile but not applied to the sound on this system."
  effectsNote_->setText(qtTrId("hs_voice_stored_only"));
  //% "Noise suppression"
  noise_->setText(qtTrId("hs_noise_suppression_on"));
  //% "Echo cancellation"
  echo_->setText(qtTrId("hs_echo_cancellation_on"));
  // Redraws the hint, whose text depends on the state, in the new language.
  showState();
}

void HeadsetVoiceSection::showState() {
  const audio::HeadsetAudioState& s = link_->state();
  if (!s.cardFound) {
    hint_->setText(qtTrId("hs_audio_no_card"));
  } else if (!s.microphoneLevel && !s.microphoneMute) {
    //% "This headset's sound card offers no microphone control here."
    hint_->setText(qtTrId("hs_mic_no_control"));
  }
  // The hint shows when there is no card, or when the card has neither a microphone level nor a
  // mute; otherwise its last text is hidden.
  hint_->setVisible(!s.cardFound || (!s.microphoneLevel && !s.microphoneMute));
  const auto set = [](QAbstractButton* box, bool enabled, bool checked) {
    // Blocking signals keeps setChecked from firing toggled, which would post the same setting
    // back as an edit.
    const QSignalBlocker block(box);
    box->setEnabled(enabled);
    box->setChecked(checked);
  };
  const auto level = [](QSlider* slider, QLabel* value, bool enabled, int v) {
    slider->setEnabled(enabled);
    value->setEnabled(enabled);
    // A slider the user is holding is not moved, so a state from an earlier send does not pull it
    // back mid-drag; the label shows the slider's own value either way.
    if (!slider->isSliderDown()) {
      const QSignalBlocker block(slider);
      slider->setValue(v);
    }
    value->setText(QString::number(slider->value()));
  };
  // Changes wait for the headset's start-up, whose profile load would drop them.
  const bool ready = link_->ready();
  set(mic_, ready && s.microphoneMute, s.settings.micInSelect != 0);
  level(micLevel_, micValue_, ready && s.microphoneLevel, s.settings.micInValue);
  set(monitor_, ready && s.monitorMute, s.settings.micMonitorSelect != 0);
  level(monitorLevel_, monitorValue_, ready && s.monitorLevel, s.settings.micMonitorValue);
  set(effect_, ready && s.voiceEffects, s.settings.magicEnable != 0);
  // The options are usable only while their switch is on, the same rule the effect_ handler
  // applies on a click.
  effectLayout_->setEnabled(ready && s.voiceEffects && s.settings.magicEnable != 0);
  for (QAbstractButton* b : effects_->buttons()) {
    const QSignalBlocker block(b);
    b->setChecked(effects_->id(b) == s.settings.magicType);
  }
  // The note shows whenever the card offers voice effects, whether or not the start-up has run.
  effectsNote_->setVisible(s.voiceEffects);
  // Stored in the profile whatever the system can do; the note says whether it is applied.
  set(noise_, ready && s.cardFound, s.mic.noiseSuppression);
  set(echo_, ready && s.cardFound, s.mic.echoCancellation);
  const QString note = microphoneProcessingNote(s);
  processingNote_->setText(note);
  // An empty note hides the line.
  processingNote_->setVisible(!note.isEmpty());
}

}  // namespace zr::pages
