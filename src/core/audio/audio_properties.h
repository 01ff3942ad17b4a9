#pragma once
// The property names and channel words of the headset's audio configuration, and the facts the
// headset pages show: the equaliser presets and the value ranges.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zr::audio::property {

// Recording device: the microphone and its monitoring (side-tone).
inline constexpr std::string_view kMaxVolume = "GetMaxVol";
inline constexpr std::string_view kMinVolume = "GetMinVol";
inline constexpr std::string_view kVolumeStep = "GetVolStep";
inline constexpr std::string_view kVolume = "VolumeControl";
inline constexpr std::string_view kMute = "MuteControl";
inline constexpr std::string_view kVolumeScalar = "VolumeScalarControl";
inline constexpr std::string_view kMonitorMaxVolume = "GetAAMaxVol";
inline constexpr std::string_view kMonitorMinVolume = "GetAAMinVol";
inline constexpr std::string_view kMonitorVolumeStep = "GetAAVolStep";
inline constexpr std::string_view kMonitorVolume = "AAVolumeControl";
inline constexpr std::string_view kMonitorMute = "AAMuteControl";
inline constexpr std::string_view kMonitorVolumeScalar = "AAVolumeScalarControl";
inline constexpr std::string_view kVoiceEffect = "Enable_MAGICVOICE";
inline constexpr std::string_view kVoiceEffectChoice = "MagicVoice_Selection";
inline constexpr std::string_view kMicEcho = "Enable_MICECHO";
inline constexpr std::string_view kNoiseReduction = "Enable_ENC_LFX";
inline constexpr std::string_view kNoiseCalibration = "ENC_SELFCALIB";
// Playback device: equaliser, room effect, surround.
inline constexpr std::string_view kEqualiser = "Enable_EQ_GFX";
inline constexpr std::string_view kRoomEffect = "Enable_RFX_GFX";
inline constexpr std::string_view kEnvironment = "RFX_ENVIRONMENT";
inline constexpr std::string_view kRoomSize = "RFX_ROOMSIZE";
inline constexpr std::string_view kSurround = "VirtualSurroundEffectControl";
// Both: "mask,...": at least seven comma-separated integers.
inline constexpr std::string_view kSupportFeature = "GetSupportFeature";

// "EQ_Slider1" ... "EQ_Slider10" for band 0 ... 9.
std::string equaliserBand(int band);

// Channel words.
inline constexpr std::array<int32_t, 1> kMasterChannel{-1};  // VolumeControl, VolumeScalarControl
inline constexpr std::array<int32_t, 1> kMonitorChannel{0};  // the AA... volumes
inline constexpr std::array<int32_t, 3> kSurroundParameter{4, -1, 0};

}  // namespace zr::audio::property

namespace zr::audio {

inline constexpr int kBandCount = 10;
inline constexpr int kBandMin = -20;
inline constexpr int kBandMax = 20;
inline constexpr int kLevelMin = 0;
inline constexpr int kLevelMax = 100;
inline constexpr int kPresetNone = 0;
inline constexpr int kPresetFirst = 1;
inline constexpr int kPresetLast = 12;
inline constexpr int kPresetCustom = 13;
inline constexpr int kVoiceEffectFirst = 1;
inline constexpr int kVoiceEffectLast = 4;
inline constexpr std::size_t kMaxCustomEqualisers = 20;
// Feature mask bit: voice effects available.
inline constexpr int64_t kFeatureVoiceEffect = 0x20000;

using BandValues = std::array<int, kBandCount>;

// The ten band values of fixed preset p (1-12); p outside that range gives preset 1.
const BandValues& presetBands(int preset);
int clampBand(int value);
int clampLevel(int value);

}  // namespace zr::audio
