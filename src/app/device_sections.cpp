#include "app/device_sections.h"

#include <QPointer>

#include "app/main_window.h"
#include "pages/equaliser_section.h"
#include "pages/fire_key_section.h"
#include "pages/headset_audio_link.h"
#include "pages/headset_voice_section.h"
#include "pages/key_assignment_section.h"
#include "pages/keyboard_system_section.h"
#include "pages/lighting_section.h"
#include "pages/macro_section.h"
#include "pages/mouse_performance_section.h"
#include "pages/music_session.h"
#include "pages/music_window.h"
#include "pages/profile_control.h"
#include "pages/sync_lighting_action.h"

namespace zr::app {

namespace {

// The key page's macro list follows the macro page: a macro recorded, renamed or deleted there
// can be assigned at once.
void followMacroNames(pages::KeyAssignmentSection* keys, pages::MacroSection* macros) {
  QObject::connect(macros, &pages::MacroSection::macroNamesChanged, keys,
                   &pages::KeyAssignmentSection::setMacroNames);
}

// A profile applied from the list starts the key page afresh (no key chosen, no marks).
void restartAfterProfiles(pages::KeyAssignmentSection* keys, pages::CDeviceProfileUI* profiles) {
  QObject::connect(profiles, &pages::CDeviceProfileUI::profileApplied, keys,
                   &pages::KeyAssignmentSection::restart);
}

}  // namespace

// Tab order on the page is the order of the calls; the device information comes last by
// itself. Keyboard: lighting, keys, macros, system. Mouse: lighting, buttons, performance,
// fire keys, macros. Mouse pad: lighting. Headset: lighting, equaliser, microphone.
void addDeviceSections(DevicePage& page, const pages::PageContext& context) {
  // Setting the page up gives the model its name lists and the effect codes of its light modes
  // (from the program data), so a lighting write made before any profile load (apply to all
  // reaching a device that only read its settings back) sends the right codes.
  if (context.model != nullptr) {
    context.model->run([](devices::CTarvixUSBDevice& m) { m.reloadNameLists(); });
  }
  // Every page carries the device's profiles in its header.
  auto* profiles = new pages::CDeviceProfileUI(context, &page);
  page.setHeaderControl(profiles);
  // Another profile drops what the page holds unsaved: the page settles it first.
  profiles->setUnsavedGuard([guard = QPointer<DevicePage>(&page)](auto then) {
    if (DevicePage* owner = guard.data()) {
      owner->settleUnsaved(std::move(then));
    } else {
      then(true);
    }
  });
  // Every kind's first tab: lighting. Its "apply to all" acts on every attached device; its
  // music button opens the music window, fed with the section's live spectrum.
  auto* lighting = new pages::LightingSection(context);
  page.addSection(lighting);
  QObject::connect(lighting, &pages::LightingSection::applyToAllRequested, &page,
                   [&page] { applyToAllFrom(page); });
  QObject::connect(
      lighting, &pages::LightingSection::musicWindowRequested, &page,
      [&page, section = QPointer<pages::LightingSection>(lighting), session = lighting->music()] {
        pages::MusicWindow* music = openMusicWindowFrom(
            page, [section] { return section ? section->currentBands() : std::nullopt; });
        // A colour chosen while the music plays tints the keys at once. The session is the
        // section's child, and this connection ends with the section, so the pointer holds.
        // (Opening the window again raises the same one: connect once.)
        if (music == nullptr || session == nullptr ||
            music->property("zr_tint_connected").toBool()) {
          return;
        }
        music->setProperty("zr_tint_connected", true);
        // The spectrum stops asking in silence; the session's next sound wakes it.
        QObject::connect(session, &pages::MusicSession::soundResumed, music->spectrumView(),
                         &pages::MusicSpectrumView::wake);
        QObject::connect(music, &pages::MusicWindow::musicColourChosen, session,
                         [session](int r, int g, int b) {
                           session->setColour(lighting::Rgb{static_cast<std::uint8_t>(r),
                                                            static_cast<std::uint8_t>(g),
                                                            static_cast<std::uint8_t>(b)});
                         });
      });
  switch (context.kind) {
    case DeviceKind::Keyboard: {
      auto* keys = new pages::KeyAssignmentSection(context, &page);
      page.addSection(keys);
      restartAfterProfiles(keys, profiles);
      auto* macros = new pages::MacroSection(context, &page);
      page.addSection(macros);
      followMacroNames(keys, macros);
      page.addSection(new pages::KeyboardSystemSection(context, &page));
      break;
    }
    case DeviceKind::Mouse: {
      auto* keys = new pages::KeyAssignmentSection(context, &page);
      page.addSection(keys);
      restartAfterProfiles(keys, profiles);
      page.addSection(new pages::MousePerformanceSection(context, &page));
      page.addSection(new pages::FireKeySection(context, &page));
      auto* macros = new pages::MacroSection(context, &page);
      page.addSection(macros);
      followMacroNames(keys, macros);
      break;
    }
    case DeviceKind::MousePad:
      break;
    case DeviceKind::Headset: {
      // The equaliser and microphone sections share one link to the headset's audio.
      auto* audio = new pages::HeadsetAudioLink(context.edits, context.headsetAudio, &page);
      page.addSection(new pages::EqualiserSection(context, audio));
      page.addSection(new pages::HeadsetVoiceSection(context, audio));
      break;
    }
  }
}

bool applyToAllFrom(DevicePage& page) {
  auto* window = qobject_cast<MainWindow*>(page.window());
  return window != nullptr && window->syncAction().apply(page.model());
}

pages::MusicWindow* openMusicWindowFrom(DevicePage& page, pages::MusicWindow::BandsSource source) {
  auto* window = qobject_cast<MainWindow*>(page.window());
  if (window == nullptr || window->childWindows() == nullptr) {
    return nullptr;
  }
  return openMusicWindow(*window->childWindows(), std::move(source), &page);
}

pages::MusicWindow* openMusicWindow(ChildWindows& windows, pages::MusicWindow::BandsSource source,
                                    QWidget* devicePage) {
  QDialog* dialog = windows.open(
      QStringLiteral("music"),
      [&source](QWidget* owner) { return new pages::MusicWindow(std::move(source), owner); },
      devicePage);
  return qobject_cast<pages::MusicWindow*>(dialog);
}

}  // namespace zr::app
