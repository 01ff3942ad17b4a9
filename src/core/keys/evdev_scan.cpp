#include "core/keys/evdev_scan.h"

#include <array>

#include "core/keys/key_tables.h"

namespace zr::keys {
namespace {

struct EvdevEntry {
  std::uint32_t evdev;
  ScanCode scan;
};

// Keys whose Linux code differs from their set-1 make code, or whose extended flag is set.
// The numbers are those of linux/input-event-codes.h (named in the comments); the core does
// not include the kernel header so that it builds anywhere.
constexpr std::array<EvdevEntry, 32> kSpecialKeys = {{
    {54, {0x36, true}},    // KEY_RIGHTSHIFT: the key table keeps it as extended
    {69, {0x45, true}},    // KEY_NUMLOCK (0x45 without the flag is Pause)
    {86, {0x56, false}},   // KEY_102ND, the key left of Z on ISO boards (K45)
    {87, {0x57, false}},   // KEY_F11
    {88, {0x58, false}},   // KEY_F12
    {89, {0x73, false}},   // KEY_RO (K56)
    {92, {0x79, false}},   // KEY_HENKAN (K132)
    {93, {0x70, false}},   // KEY_KATAKANAHIRAGANA (K133)
    {94, {0x7B, false}},   // KEY_MUHENKAN (K131)
    {95, {0x7E, false}},   // KEY_KPJPCOMMA, the keypad comma (K107)
    {96, {0x1C, true}},    // KEY_KPENTER
    {97, {0x1D, true}},    // KEY_RIGHTCTRL
    {98, {0x35, true}},    // KEY_KPSLASH
    {99, {0x37, true}},    // KEY_SYSRQ, the Print key
    {100, {0x38, true}},   // KEY_RIGHTALT
    {102, {0x47, true}},   // KEY_HOME
    {103, {0x48, true}},   // KEY_UP
    {104, {0x49, true}},   // KEY_PAGEUP
    {105, {0x4B, true}},   // KEY_LEFT
    {106, {0x4D, true}},   // KEY_RIGHT
    {107, {0x4F, true}},   // KEY_END
    {108, {0x50, true}},   // KEY_DOWN
    {109, {0x51, true}},   // KEY_PAGEDOWN
    {110, {0x52, true}},   // KEY_INSERT
    {111, {0x53, true}},   // KEY_DELETE
    {119, {0x45, false}},  // KEY_PAUSE
    {122, {0x72, false}},  // KEY_HANGEUL (K151)
    {123, {0x71, false}},  // KEY_HANJA (K150)
    {124, {0x7D, false}},  // KEY_YEN (K14)
    {125, {0x5B, true}},   // KEY_LEFTMETA
    {126, {0x5C, true}},   // KEY_RIGHTMETA
    {127, {0x5D, true}},   // KEY_COMPOSE, the menu key
}};

// Codes 1 (KEY_ESC) to 83 (KEY_KPDOT) are the set-1 make codes themselves.
constexpr std::uint32_t kLastPlainCode = 83;

std::optional<ScanCode> candidate(std::uint32_t evdevCode) {
  for (const EvdevEntry& entry : kSpecialKeys) {
    if (entry.evdev == evdevCode) {
      return entry.scan;
    }
  }
  if (evdevCode >= 1 && evdevCode <= kLastPlainCode) {
    return ScanCode{static_cast<std::uint16_t>(evdevCode), false};
  }
  return std::nullopt;
}

}  // namespace

std::optional<ScanCode> scanCodeFromEvdev(std::uint32_t evdevCode) {
  const std::optional<ScanCode> scan = candidate(evdevCode);
  // Only codes the key table can name are reported, so callers never see a key they would
  // have to drop later.
  if (!scan || !findCaptureRow(scan->code, scan->extended)) {
    return std::nullopt;
  }
  return scan;
}

}  // namespace zr::keys
