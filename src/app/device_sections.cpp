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

// The lighting section, every kind's first tab. Its "apply to all" acts on every attached
// device; its music button opens the music window, fed with the section's live spectrum.
DevicePage::SectionSpec lightingSection() {
  return {QStringLiteral("brimo_light"), &pages::LightingSection::title,
          [](const pages::PageContext& context, DevicePage& page) {
            auto* lighting = new pages::LightingSection(context, &page);
            QObject::connect(lighting, &pages::LightingSection::applyToAllRequested, &page,
                             [&page] { applyToAllFrom(page); });
            QObject::connect(
                lighting, &pages::LightingSection::musicWindowRequested, &page,
                [&page, section = QPointer<pages::LightingSection>(lighting),
                 session = lighting->music()] {
                  pages::MusicWindow* music = openMusicWindowFrom(
                      page, [section] { return section ? section->currentBands() : std::nullopt; });
                  // A colour chosen while the music plays tints the keys at once. The session
                  // is the section's child, and this connection ends with the section, so the
                  // pointer holds. (Opening the window again raises the same one: connect
                  // once.)
                  if (music == nullptr || session == nullptr ||
                      music->property("zr_tint_connected").toBool()) {
                    return;
                  }
                  music->setProperty("zr_tint_connected", true);
                  // The spectrum stops asking in silence; the session's next sound wakes it.
                  QObject::connect(session, &pages::MusicSession::soundResumed,
                                   music->spectrumView(), &pages::MusicSpectrumView::wake);
                  QObject::connect(music, &pages::MusicWindow::musicColourChosen, session,
                                   [session](int r, int g, int b) {
                                     session->setColour(lighting::Rgb{
                                         static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                         static_cast<std::uint8_t>(b)});
                                   });
                });
            return lighting;
          }};
}

// The key (or button) section. Whichever of it and the macro section is made second links
// them.
DevicePage::SectionSpec keySection(DeviceKind kind) {
  return {QStringLiteral("KeySetControlItem"),
          [kind] { return pages::KeyAssignmentSection::title(kind); },
          [](const pages::PageContext& context, DevicePage& page) {
            auto* keys = new pages::KeyAssignmentSection(context, &page);
            if (auto* profiles = qobject_cast<pages::CDeviceProfileUI*>(page.headerControl())) {
              restartAfterProfiles(keys, profiles);
            }
            if (auto* macros = page.builtSection<pages::MacroSection>()) {
              followMacroNames(keys, macros);
            }
            return keys;
          }};
}

DevicePage::SectionSpec macroSection() {
  return {QStringLiteral("macro_section"), &pages::MacroSection::title,
          [](const pages::PageContext& context, DevicePage& page) {
            auto* macros = new pages::MacroSection(context, &page);
            if (auto* keys = page.builtSection<pages::KeyAssignmentSection>()) {
              followMacroNames(keys, macros);
            }
            return macros;
          }};
}

// A section that needs nothing but the context.
template <typename Section>
DevicePage::SectionSpec plainSection(const char* objectName) {
  return {QString::fromLatin1(objectName), &Section::title,
          [](const pages::PageContext& context, DevicePage& page) -> pages::DeviceSection* {
            return new Section(context, &page);
          }};
}

// The headset's equaliser and microphone sections share one link to its audio, made with the
// first of them.
template <typename Section>
DevicePage::SectionSpec headsetAudioSection(const char* objectName) {
  return {QString::fromLatin1(objectName), &Section::title,
          [](const pages::PageContext& context, DevicePage& page) -> pages::DeviceSection* {
            auto* audio =
                page.findChild<pages::HeadsetAudioLink*>(QString(), Qt::FindDirectChildrenOnly);
            if (audio == nullptr) {
              audio = new pages::HeadsetAudioLink(context.edits, context.headsetAudio, &page);
            }
            return new Section(context, audio, &page);
          }};
}

}  // namespace

// Tab order on the page is the order of the calls; the device information comes last by
// itself. Keyboard: lighting, keys, macros, system. Mouse: lighting, buttons, performance,
// fire keys, macros. Mouse pad: lighting. Headset: lighting, equaliser, microphone.
void addDeviceSections(DevicePage& page, const pages::PageContext& context) {
  page.setSectionContext(context);
  // Every page carries the device's profiles in its header.
  page.setHeaderBuilder([](const pages::PageContext& sectionContext, DevicePage& owner) {
    auto* profiles = new pages::CDeviceProfileUI(sectionContext, &owner);
    // Another profile drops what the page holds unsaved: the page settles it first.
    profiles->setUnsavedGuard([guard = QPointer<DevicePage>(&owner)](auto then) {
      if (DevicePage* held = guard.data()) {
        held->settleUnsaved(std::move(then));
      } else {
        then(true);
      }
    });
    return profiles;
  });
  page.addSection(lightingSection());
  switch (context.kind) {
    case DeviceKind::Keyboard:
      page.addSection(keySection(context.kind));
      page.addSection(macroSection());
      page.addSection(plainSection<pages::KeyboardSystemSection>("keyboard_system_section"));
      break;
    case DeviceKind::Mouse:
      page.addSection(keySection(context.kind));
      page.addSection(plainSection<pages::MousePerformanceSection>("mouse_performance_section"));
      page.addSection(plainSection<pages::FireKeySection>("fire_key_section"));
      page.addSection(macroSection());
      break;
    case DeviceKind::MousePad:
      break;
    case DeviceKind::Headset:
      page.addSection(headsetAudioSection<pages::EqualiserSection>("equaliser"));
      page.addSection(headsetAudioSection<pages::HeadsetVoiceSection>("microphone"));
      break;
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
