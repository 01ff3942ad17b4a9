#include "app/device_sections.h"

#include "pages/equaliser_section.h"
#include "pages/fire_key_section.h"
#include "pages/headset_audio_link.h"
#include "pages/headset_voice_section.h"
#include "pages/lighting_section.h"
#include "pages/mouse_performance_section.h"

namespace zr::app {

// Tab order on the page is the order of the calls; the device information comes last by
// itself. Keyboard: lighting, keys. Mouse: lighting, buttons, performance, fire keys. Mouse
// pad: lighting. Headset: lighting, equaliser, microphone.
void addDeviceSections(DevicePage& page, const pages::PageContext& context) {
  // Every kind's first tab: lighting.
  page.addSection(new pages::LightingSection(context));
  switch (context.kind) {
    case DeviceKind::Keyboard:
      break;
    case DeviceKind::Mouse:
      page.addSection(new pages::MousePerformanceSection(context, &page));
      page.addSection(new pages::FireKeySection(context, &page));
      break;
    case DeviceKind::MousePad:
      break;
    case DeviceKind::Headset: {
      // The equaliser and microphone sections share one link to the headset's audio.
      auto* audio = new pages::HeadsetAudioLink(context.model, context.headsetAudio, &page);
      page.addSection(new pages::EqualiserSection(context, audio));
      page.addSection(new pages::HeadsetVoiceSection(context, audio));
      break;
    }
  }
}

}  // namespace zr::app
