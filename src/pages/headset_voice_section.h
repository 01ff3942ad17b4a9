#pragma once
// HeadsetVoiceSection: the headset's microphone — on/off and level ("6533_MicIn_option",
// "6533_MicIn_slider"), its monitoring in the headphones ("6533_MicMoniter_option",
// "6533_MicMoniter_slider") — and the voice effects ("magic_enable_option", the effects
// "magic_option_1" ... "_4" in "magic_option_layout", enabled only while the effect is on) —
// and the microphone's noise suppression ("hs_noise_suppression_option") and echo cancellation
// ("hs_echo_cancellation_option"), which the host's sound server applies where it can; the note
// under them ("hs_mic_processing_note") says whether it does.
//
// Level drags are coalesced; a control the sound card lacks stays disabled, and without the
// headset's sound card a hint says why.

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QSlider>
#include <functional>

#include "pages/device_section.h"
#include "pages/headset_audio_link.h"

namespace zr::pages {

class HeadsetVoiceSection : public DeviceSection {
  Q_OBJECT
 public:
  HeadsetVoiceSection(const PageContext& context, HeadsetAudioLink* link,
                      QWidget* parent = nullptr);

  // The tab title, known before the section is built.
  static QString title();
  QString sectionTitle() const override { return title(); }
  void deviceRefreshed() override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void showState();
  void retranslate();

  HeadsetAudioLink* link_;
  QLabel* hint_ = nullptr;
  QLabel* effectsNote_ = nullptr;
  QCheckBox* noise_ = nullptr;
  QCheckBox* echo_ = nullptr;
  QLabel* processingNote_ = nullptr;
  QCheckBox* mic_ = nullptr;
  QSlider* micLevel_ = nullptr;
  QLabel* micValue_ = nullptr;
  QCheckBox* monitor_ = nullptr;
  QSlider* monitorLevel_ = nullptr;
  QLabel* monitorValue_ = nullptr;
  QCheckBox* effect_ = nullptr;
  QWidget* effectLayout_ = nullptr;
  QButtonGroup* effects_ = nullptr;
  // The level sliders' streams of edits (HeadsetAudioLink::stream).
  std::function<void(const int&)> micDrag_;
  std::function<void(const int&)> monitorDrag_;
};

}  // namespace zr::pages
