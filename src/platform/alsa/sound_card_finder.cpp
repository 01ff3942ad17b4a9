/*
 * Locates a headset's ALSA card through sysfs alone. findHeadsetSoundCard resolves the hidraw
 * node's device link, climbs to the enclosing USB device, and checks that device's vendor and
 * product files against the expected identity. It then scans class/sound for cardN entries and
 * climbs from each card's device in the same way. The lowest-numbered card whose USB device is the
 * same canonical directory is kept. All paths are built under the given root, and missing links or
 * files yield nullopt.
 */
#include "platform/alsa/sound_card_finder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace zr::platform {

namespace fs = std::filesystem;

namespace {

// Returns the first line lowercased, with trailing spaces and carriage returns removed, so "ABcd
// \r" becomes "abcd" and compares equal to a lowercase constant.
std::string firstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  std::transform(line.begin(), line.end(), line.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) {
    line.pop_back();
  }
  return line;
}

// Follows every symlink to an absolute path. Sysfs class entries are links, so comparing canonical
// paths is what lets two links to one USB device compare equal.
std::optional<fs::path> resolved(const fs::path& link) {
  std::error_code error;
  fs::path path = fs::canonical(link, error);
  if (error) {
    return std::nullopt;
  }
  return path;
}

// The USB device directory above a USB interface directory ("1-1:1.3" -> "1-1").
bool isUsbDevice(const fs::path& dir) {
  // A missing file, or an error while probing for it, means the directory is not a USB device.
  std::error_code error;
  return fs::exists(dir / "idVendor", error) && fs::exists(dir / "idProduct", error);
}

// Tries the starting directory itself, then up to three parents (four tries in all), and stops at
// the root. Example: starting at an interface directory such as 1-1:1.3, the first try fails and
// the second finds its parent 1-1, which has idVendor.
std::optional<fs::path> usbDeviceAbove(fs::path dir) {
  for (int depth = 0; depth < 4 && dir.has_parent_path() && dir != dir.root_path(); ++depth) {
    if (isUsbDevice(dir)) {
      return dir;
    }
    dir = dir.parent_path();
  }
  return std::nullopt;
}

}  // namespace

std::optional<SoundCardLocation> findHeadsetSoundCard(std::string_view hidPath,
                                                      const std::string& sysfsRoot) {
  // "/dev/hidraw3#abc" keeps "/dev/hidraw3", whose file name "hidraw3" names the sysfs entry. A
  // path with no '#' is kept whole.
  const std::string_view node = hidPath.substr(0, hidPath.find('#'));
  const std::string name = fs::path(std::string(node)).filename().string();
  // Only hidraw nodes have an entry under class/hidraw, so any other device path is refused.
  if (name.rfind("hidraw", 0) != 0) {
    return std::nullopt;
  }
  const fs::path root(sysfsRoot);
  // hidraw node -> HID device -> USB interface -> USB device.
  const std::optional<fs::path> hid = resolved(root / "class" / "hidraw" / name / "device");
  if (!hid) {
    return std::nullopt;
  }
  // The HID device's parent is the USB interface, so the climb starts there.
  const std::optional<fs::path> usb = usbDeviceAbove(hid->parent_path());
  if (!usb || firstLine(*usb / "idVendor") != kHeadsetUsbVendor ||
      firstLine(*usb / "idProduct") != kHeadsetUsbProduct) {
    return std::nullopt;
  }
  std::error_code error;
  // An unreadable or missing class/sound directory gives nullopt.
  fs::directory_iterator cards(root / "class" / "sound", error);
  if (error) {
    return std::nullopt;
  }
  std::optional<SoundCardLocation> found;
  for (const fs::directory_entry& entry : cards) {
    const std::string card = entry.path().filename().string();
    // Keeps only names of the form card followed by digits: "card0" and "card12" pass, while
    // "card" alone and "controlC0" are skipped.
    if (card.size() <= 4 || card.rfind("card", 0) != 0 ||
        !std::all_of(card.begin() + 4, card.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; })) {
      continue;
    }
    const std::optional<fs::path> cardDevice = resolved(entry.path() / "device");
    if (!cardDevice) {
      continue;
    }
    // The card's device link resolves to a USB interface, so the climb usually stops one level up.
    // When the card and the HID node belong to one headset, it arrives at the same USB device
    // directory.
    const std::optional<fs::path> cardUsb = usbDeviceAbove(*cardDevice);
    if (cardUsb && *cardUsb == *usb) {
      // The checks above guarantee at least one character and digits only, so "card3" parses to 3.
      const int index = std::stoi(card.substr(4));
      // The lowest number when a device offers two cards (directory order is arbitrary).
      if (!found || index < found->index) {
        // The resolved USB path is recorded as well, so the caller sees which device matched.
        found = SoundCardLocation{index, usb->string()};
      }
    }
  }
  return found;
}

}  // namespace zr::platform
