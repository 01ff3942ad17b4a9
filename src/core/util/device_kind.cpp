/*
 * Converts DeviceKind to and from the names, table rows and type codes other layers use, all read
 * from one table with one set of facts per kind. Each conversion from a kind reads its facts; each
 * reverse lookup scans the table and gives nullopt when nothing matches exactly.
 */
#include "core/util/device_kind.h"

namespace zr {

namespace {

struct KindFacts {
  DeviceKind kind;
  std::string_view folder;
  std::string_view word;
  std::size_t lightingRow;
  std::size_t syncRow;
  int code;
};

constexpr std::array<KindFacts, 4> kFacts{{
    {DeviceKind::Keyboard, "keyboard", "keyboard", 1, 0, 1},
    {DeviceKind::Mouse, "mouse", "mouse", 0, 1, 2},
    {DeviceKind::MousePad, "MousePad", "pad", 2, 2, 3},
    {DeviceKind::Headset, "HD", "headset", 3, 3, 7},
}};

const KindFacts& facts(DeviceKind kind) {
  for (const auto& entry : kFacts) {
    if (entry.kind == kind) {
      return entry;
    }
  }
  // A kind value outside the table, such as one cast from a stored number, falls back to the
  // keyboard's facts rather than failing.
  return kFacts[0];
}

}  // namespace

std::string_view folderName(DeviceKind kind) {
  return facts(kind).folder;
}

std::optional<DeviceKind> kindFromFolderName(std::string_view name) {
  for (const auto& entry : kFacts) {
    if (entry.folder == name) {
      return entry.kind;
    }
  }
  return std::nullopt;
}

std::string_view commandWord(DeviceKind kind) {
  return facts(kind).word;
}

std::optional<DeviceKind> kindFromCommandWord(std::string_view word) {
  for (const auto& entry : kFacts) {
    if (entry.word == word) {
      return entry.kind;
    }
  }
  return std::nullopt;
}

std::size_t lightingRow(DeviceKind kind) {
  return facts(kind).lightingRow;
}

std::size_t syncRow(DeviceKind kind) {
  return facts(kind).syncRow;
}

int kindCode(DeviceKind kind) {
  return facts(kind).code;
}

std::optional<DeviceKind> kindFromDeviceType(int deviceType) {
  // Codes 9 and 6 map to the same kinds as 1 and 2, so kindCode(*kindFromDeviceType(9)) gives 1,
  // not 9.
  switch (deviceType) {
    case 1:
    case 9:
      return DeviceKind::Keyboard;
    case 2:
    case 6:
      return DeviceKind::Mouse;
    case 3:
      return DeviceKind::MousePad;
    case 7:
      return DeviceKind::Headset;
    default:
      return std::nullopt;
  }
}

}  // namespace zr
