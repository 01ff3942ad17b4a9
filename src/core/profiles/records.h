#pragma once
// Packed records built from profile settings: the exact byte layouts the device models send
// to the hardware or hand between a page and its model.
//
//   LightInfoRecord      14 bytes ("LightInfo"), also as four little-endian 32-bit words
//   AudioLightRecord      9 bytes ("AudioLightInfo"), also as three words (bytes 0-3, 4-7, 8)
//   LightListEntry       14 bytes (one element of "LightList"; byte 10 = element present)
//   LightEffectStep      one step of a ".light" effect file
//   KeyAssignmentRecord  12 bytes per key or button: current half then default half, each
//                        [0-1] key index LE, [2] code bits 16-23, [3] bits 8-15, [4] bits 0-7
//   KeyboardSystemWords  "SystemStages" of a keyboard as three words A, B, C
//   MouseSystemWords     "SystemStages"/"ReportStages" of a mouse as three words A, B, C
//   DpiStage              9 bytes: enabled, separate XY, X LE16, Y LE16, red, green, blue
//   CorrectionEntry      one lift-off correction entry
//   CustomLightColor      4 bytes: red, green, blue, alpha
//   HeadsetAudioSettings  the eight integers of "SystemSetStages"
//   HeadsetMicProcessing  its two switches of the microphone's processing on the host

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zr::profiles {

inline constexpr std::uint8_t kLightLevelMax = 4;  // brightness and speed run 0-4

struct LightInfoRecord {
  std::uint8_t mode = 0;        // "SelectItem"
  std::uint8_t brightness = 0;  // "Light"
  std::uint8_t speed = 0;       // "Speed"
  std::uint8_t direction = 0;   // "Fx"
  std::uint8_t multiColor = 0;  // "MultiColor"
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t zzccLedMode = 0;  // "ZZCCLedMode"
  std::uint8_t customGroup = 0;  // "CustomGroup"
  std::uint8_t oldLedMode = 0;   // "OldLedmode"

  std::array<std::uint8_t, 14> toBytes() const;
  static LightInfoRecord fromBytes(const std::array<std::uint8_t, 14>& bytes);
  std::array<std::uint32_t, 4> toWords() const;
  static LightInfoRecord fromWords(const std::array<std::uint32_t, 4>& words);
  bool operator==(const LightInfoRecord&) const = default;
};

struct AudioLightRecord {
  std::uint8_t audioMode = 0;
  std::uint8_t backRed = 0, backGreen = 0, backBlue = 0;
  std::uint8_t foreRed = 0, foreGreen = 0, foreBlue = 0;
  std::uint8_t sevenColors = 0;  // "7ColorFlags"
  std::uint8_t colorType = 0;    // "ColorTypeFlags"

  std::array<std::uint8_t, 9> toBytes() const;
  static AudioLightRecord fromBytes(const std::array<std::uint8_t, 9>& bytes);
  std::array<std::uint32_t, 3> toWords() const;
  static AudioLightRecord fromWords(const std::array<std::uint32_t, 3>& words);
  bool operator==(const AudioLightRecord&) const = default;
};

struct LightListEntry {
  std::uint8_t mode = 0;  // "LEDREGMode"
  std::uint8_t brightness = 0;
  std::uint8_t speed = 0;
  std::uint8_t direction = 0;   // read as boolean
  std::uint8_t multiColor = 0;  // read as boolean
  std::uint8_t red = 0, green = 0, blue = 0;
  std::uint8_t present = 0;  // byte 10

  std::array<std::uint8_t, 14> toBytes() const;
  bool operator==(const LightListEntry&) const = default;
};

struct LightEffectStep {
  std::uint8_t mode = 0;
  std::uint8_t brightness = 0;
  std::uint8_t speed = 0;
  std::uint8_t direction = 0;
  std::uint8_t multiColor = 0;
  std::uint8_t red = 0, green = 0, blue = 0;
  std::int32_t time = 0;
  std::int32_t cycles = 0;  // "Cyle"
  bool operator==(const LightEffectStep&) const = default;
};

// Key function codes are 24-bit: type byte, then two parameter bytes.
inline constexpr std::uint8_t kMacroTypeA = 0x70;
inline constexpr std::uint8_t kMacroTypeB = 0x71;

struct KeyAssignmentRecord {
  std::array<std::uint8_t, 12> bytes{};

  static KeyAssignmentRecord make(std::uint16_t keyIndex, std::uint32_t current,
                                  std::uint32_t fallback);
  std::uint16_t keyIndex() const;
  std::uint32_t currentCode() const;  // 24 bits
  std::uint32_t defaultCode() const;
  void setCurrentCode(std::uint32_t code);
  // Copies the default half over the current half (key index included).
  void restoreDefault();
  std::uint8_t currentType() const { return bytes[2]; }
  // True when the current assignment plays a macro; macroNumber() is then its number.
  bool playsMacro() const;
  std::uint8_t macroNumber() const { return bytes[3]; }
  void setMacroNumber(std::uint8_t number) { bytes[3] = number; }
  bool operator==(const KeyAssignmentRecord&) const = default;
};
using KeyList = std::vector<KeyAssignmentRecord>;

// Positions (indices into the list) of every key whose current code plays macro `number`.
std::vector<std::size_t> keysPlayingMacro(const KeyList& keys, std::uint8_t number);

struct SystemWords {
  std::uint32_t a = 0, b = 0, c = 0;
  bool operator==(const SystemWords&) const = default;
};

// Keyboard: A = RepeatDelay<<16 | Repeat, B = PollingRate<<16 | Key6Flag, C = WinFlag<<16 | WFlag.
struct KeyboardSystemSettings {
  std::uint16_t repeatDelay = 0, repeat = 0, pollingRate = 0, key6Flag = 0, winFlag = 0, wFlag = 0;
  SystemWords toWords() const;
  static KeyboardSystemSettings fromWords(const SystemWords& words);
  bool operator==(const KeyboardSystemSettings&) const = default;
};

// Mouse: A = MouseSpeed<<16 | DoubleClickTime, B = ScorllPage<<16 | PointerPrecision,
// C = report-rate index<<16 | WheelScorlllinse.
struct MouseSystemSettings {
  std::uint16_t mouseSpeed = 0, doubleClickTime = 0, scrollPage = 0, pointerPrecision = 0,
                reportRate = 0, wheelLines = 0;
  SystemWords toWords() const;
  static MouseSystemSettings fromWords(const SystemWords& words);
  bool operator==(const MouseSystemSettings&) const = default;
};

struct DpiStage {
  std::uint8_t enabled = 0;
  std::uint8_t separateXY = 0;
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  std::uint8_t red = 0, green = 0, blue = 0;

  std::array<std::uint8_t, 9> toBytes() const;
  static DpiStage fromBytes(const std::array<std::uint8_t, 9>& bytes);
  bool operator==(const DpiStage&) const = default;
};

struct CorrectionEntry {
  std::uint8_t pixThresh = 0;  // "CorrectPixThresh"
  std::uint8_t minSq = 0;      // "CorrectMinSq"
  std::uint8_t select = 0;     // "CorrectSelect"
  std::string name;            // "CorrectName"
  bool operator==(const CorrectionEntry&) const = default;
};
// The first entry whose select byte is non-zero, or nullptr.
const CorrectionEntry* chosenCorrection(const std::vector<CorrectionEntry>& entries);

struct CustomLightColor {
  std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
  bool operator==(const CustomLightColor&) const = default;
};

struct HeadsetAudioSettings {
  std::int32_t magicEnable = 0;
  std::int32_t magicType = 0;
  std::int32_t eqType = 0;  // 13 = custom equaliser
  std::int32_t customEqSelectIndex = 0;
  std::int32_t micInSelect = 0;
  std::int32_t micInValue = 0;
  std::int32_t micMonitorSelect = 0;
  std::int32_t micMonitorValue = 0;

  std::array<std::int32_t, 8> toArray() const;
  static HeadsetAudioSettings fromArray(const std::array<std::int32_t, 8>& values);
  bool operator==(const HeadsetAudioSettings&) const = default;
};
// "NoiseSuppression" and "EchoCancellation" of "SystemSetStages" (0 or 1; absent: off): what
// the headset's microphone passes through on the host. Kept apart from the eight integers
// because older profiles do not have them and they are written only when the user changes one.
struct HeadsetMicProcessing {
  bool noiseSuppression = false;
  bool echoCancellation = false;
  bool operator==(const HeadsetMicProcessing&) const = default;
};

inline constexpr std::int32_t kCustomEqType = 13;
inline constexpr std::size_t kEqBands = 10;

}  // namespace zr::profiles
