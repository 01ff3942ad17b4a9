/*
 * Wraps one ALSA card's simple mixer as a MixerPort. openDevice attaches and loads the mixer, then
 * picks at most one capture element for the microphone path and one playback element for the
 * side-tone path. Every later call goes through element(), which first takes in pending events so
 * that values reflect changes made elsewhere. Reads and writes dispatch on the path: the
 * microphone path uses the capture half of its element, and the monitor path uses the playback
 * half. The object owns the snd_mixer_t and closes it in its destructor; the cached element
 * pointers belong to that handle.
 */
#include "platform/alsa/alsa_mixer.h"

#include <alsa/asoundlib.h>

#include <array>
#include <string_view>

#include "core/util/log.h"

namespace zr::platform {

namespace {

// Tried in order, and the first name with any capture volume or switch wins, so "Mic" is preferred
// over "Headset Mic".
constexpr std::array<std::string_view, 4> kMicrophoneNames{"Mic", "Headset", "Capture",
                                                           "Headset Mic"};
// Searched as playback elements, so "Mic" here matches the playback half of a control whose
// capture half may also have been chosen as the microphone.
constexpr std::array<std::string_view, 4> kMonitorNames{"Mic", "Sidetone", "Side Tone",
                                                        "Headset Mic"};

// Returns the first active element with index 0 whose name equals `wanted` exactly and which has a
// volume or switch in the requested direction. An element with the right name but only the other
// direction is passed over and the search goes on; null when nothing matches.
snd_mixer_elem_t* findNamed(snd_mixer_t* mixer, std::string_view wanted, bool capture) {
  for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer); e != nullptr;
       e = snd_mixer_elem_next(e)) {
    if (!snd_mixer_selem_is_active(e) || snd_mixer_selem_get_index(e) != 0 ||
        wanted != snd_mixer_selem_get_name(e)) {
      continue;
    }
    const bool has = capture ? (snd_mixer_selem_has_capture_volume(e) != 0 ||
                                snd_mixer_selem_has_capture_switch(e) != 0)
                             : (snd_mixer_selem_has_playback_volume(e) != 0 ||
                                snd_mixer_selem_has_playback_switch(e) != 0);
    if (has) {
      return e;
    }
  }
  return nullptr;
}

}  // namespace

// Card 2 becomes the device "hw:2", and the number is also kept for cardIndex() and the name
// lookup.
std::unique_ptr<AlsaMixer> AlsaMixer::open(int card) {
  return openDevice("hw:" + std::to_string(card), card);
}

std::unique_ptr<AlsaMixer> AlsaMixer::openDevice(const std::string& device, int card) {
  snd_mixer_t* mixer = nullptr;
  if (snd_mixer_open(&mixer, 0) < 0) {
    return nullptr;
  }
  // Each step runs only if the one before it succeeded: attach to the control device, register the
  // simple-element layer, then load the element list. On any failure the half-built handle is
  // closed here, because no object owns it yet.
  if (snd_mixer_attach(mixer, device.c_str()) < 0 ||
      snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 || snd_mixer_load(mixer) < 0) {
    log::warning("headset audio: the mixer of sound card " + device + " cannot be opened");
    snd_mixer_close(mixer);
    return nullptr;
  }
  // Built before the searches so that the unique_ptr closes the mixer on the null return below.
  std::unique_ptr<AlsaMixer> result(new AlsaMixer(card, mixer));
  for (std::string_view name : kMicrophoneNames) {
    if ((result->microphone_ = findNamed(mixer, name, true)) != nullptr) {
      break;
    }
  }
  // With no named capture element, the first active element that has a capture volume is taken,
  // whatever its name; a capture switch alone does not qualify here.
  if (result->microphone_ == nullptr) {
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer); e != nullptr;
         e = snd_mixer_elem_next(e)) {
      if (snd_mixer_selem_is_active(e) && snd_mixer_selem_has_capture_volume(e)) {
        result->microphone_ = e;
        break;
      }
    }
  }
  for (std::string_view name : kMonitorNames) {
    if ((result->monitor_ = findNamed(mixer, name, false)) != nullptr) {
      break;
    }
  }
  // A card with neither path is refused. A card with only one path is kept, and the missing path
  // gives null or false from every accessor.
  if (result->microphone_ == nullptr && result->monitor_ == nullptr) {
    return nullptr;
  }
  return result;
}

// The display name comes from alsa-lib for the card number, not from the device string, and name_
// stays empty if the lookup fails.
AlsaMixer::AlsaMixer(int card, snd_mixer_t* mixer) : card_(card), mixer_(mixer) {
  char* name = nullptr;
  if (snd_card_get_name(card, &name) == 0 && name != nullptr) {
    name_ = name;
    free(name);  // NOLINT: allocated by alsa-lib with malloc
  }
}

AlsaMixer::~AlsaMixer() {
  snd_mixer_close(mixer_);
}

// Every accessor funnels through here, so each read or write first processes pending mixer events.
// Null means the card had no element for that path.
snd_mixer_elem_t* AlsaMixer::element(audio::MixerPath path) const {
  // Take in what other programs changed since the last call.
  snd_mixer_handle_events(mixer_);
  return path == audio::MixerPath::Microphone ? microphone_ : monitor_;
}

// Null when the element lacks a volume in its path's direction, when the query fails, or when the
// range is empty or inverted, so a returned range always has max > min.
std::optional<audio::MixerRange> AlsaMixer::volumeRange(audio::MixerPath path) {
  snd_mixer_elem_t* e = element(path);
  if (e == nullptr) {
    return std::nullopt;
  }
  long min = 0;
  long max = 0;
  const int error = capture(path) ? (snd_mixer_selem_has_capture_volume(e)
                                         ? snd_mixer_selem_get_capture_volume_range(e, &min, &max)
                                         : -1)
                                  : (snd_mixer_selem_has_playback_volume(e)
                                         ? snd_mixer_selem_get_playback_volume_range(e, &min, &max)
                                         : -1);
  if (error < 0 || max <= min) {
    return std::nullopt;
  }
  return audio::MixerRange{min, max};
}

std::optional<long> AlsaMixer::volume(audio::MixerPath path) {
  snd_mixer_elem_t* e = element(path);
  long value = 0;
  if (e == nullptr) {
    return std::nullopt;
  }
  // Only the front-left channel is read and taken as the element's volume; a stereo element with
  // unequal channels reports its left side.
  const int error =
      capture(path)
          ? (snd_mixer_selem_has_capture_volume(e)
                 ? snd_mixer_selem_get_capture_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &value)
                 : -1)
          : (snd_mixer_selem_has_playback_volume(e)
                 ? snd_mixer_selem_get_playback_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &value)
                 : -1);
  if (error < 0) {
    return std::nullopt;
  }
  return value;
}

// Writes the same raw value to every channel of the element; raw is not compared with
// volumeRange() here.
bool AlsaMixer::setVolume(audio::MixerPath path, long raw) {
  snd_mixer_elem_t* e = element(path);
  if (e == nullptr) {
    return false;
  }
  return (capture(path) ? snd_mixer_selem_set_capture_volume_all(e, raw)
                        : snd_mixer_selem_set_playback_volume_all(e, raw)) >= 0;
}

// Reads the front-left channel like volume() does, and any non-zero switch value counts as on.
// Null when the element has no switch in this direction.
std::optional<bool> AlsaMixer::switchOn(audio::MixerPath path) {
  snd_mixer_elem_t* e = element(path);
  int value = 0;
  if (e == nullptr) {
    return std::nullopt;
  }
  const int error =
      capture(path)
          ? (snd_mixer_selem_has_capture_switch(e)
                 ? snd_mixer_selem_get_capture_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &value)
                 : -1)
          : (snd_mixer_selem_has_playback_switch(e)
                 ? snd_mixer_selem_get_playback_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &value)
                 : -1);
  if (error < 0) {
    return std::nullopt;
  }
  return value != 0;
}

// Sets the switch on every channel. Returns false when the path has no element or alsa-lib reports
// an error.
bool AlsaMixer::setSwitch(audio::MixerPath path, bool on) {
  snd_mixer_elem_t* e = element(path);
  if (e == nullptr) {
    return false;
  }
  return (capture(path) ? snd_mixer_selem_set_capture_switch_all(e, on ? 1 : 0)
                        : snd_mixer_selem_set_playback_switch_all(e, on ? 1 : 0)) >= 0;
}

}  // namespace zr::platform
