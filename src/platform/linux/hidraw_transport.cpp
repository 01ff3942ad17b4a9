/*
 * Lists hidraw nodes from a sysfs tree and opens their device files. enumerate collects the
 * hidrawN entries under <sysfsRoot>/class/hidraw, sorts them by number and passes each to
 * readNode. readNode resolves the node's device link and takes bus, vendor and product from HID_ID
 * in uevent, or else from the instance name. It then reads the report descriptor and, on the USB
 * bus, climbs parent folders for the interface number and bcdDevice. open and isPresent accept
 * only <devRoot>/hidrawN paths, checked through nodeName; the two roots are set once by the
 * constructor and are the only state.
 */
#include "platform/linux/hidraw_transport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/linux/fd_hid_channel.h"

namespace zr::platform {
namespace {

namespace fs = std::filesystem;
using zr::hid::HidNodeInfo;
using zr::hid::OpenAccess;
using zr::hid::OpenError;

// Caps on bytes read from report_descriptor and from uevent; a larger file is rejected rather than
// cut short.
constexpr std::size_t kMaxDescriptorBytes = 64 * 1024;
constexpr std::size_t kMaxAttributeBytes = 16 * 1024;
// Bounds the climb from the HID device folder when looking for USB attributes.
constexpr int kMaxParentLevels = 8;
// The first HID_ID field; USB attributes are looked for only on this bus.
constexpr uint16_t kBusUsb = 0x0003;

// Digits after "hidraw", or -1 when name is not a hidraw node name.
long hidrawNumber(const std::string& name) {
  constexpr std::string_view prefix = "hidraw";
  // The name must be longer than the prefix, so a bare "hidraw" gives -1.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
    return -1;
  }
  const std::string digits = name.substr(prefix.size());
  // At most nine digits keeps strtol within range of long; any other character, a sign included,
  // rejects the name. Example: "hidraw12" gives 12, "hidraw1a" gives -1.
  if (digits.size() > 9 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return -1;
  }
  return std::strtol(digits.c_str(), nullptr, 10);
}

std::optional<std::string> readSmallFile(const fs::path& file, std::size_t limit) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::string content;
  // One byte past the limit is asked for, so a file of exactly limit bytes is told apart from a
  // longer one: getting limit+1 bytes means too large.
  content.resize(limit + 1);
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  // Reaching end of file sets eof and fail but not bad, so a short file still counts as read.
  if (in.bad()) {
    return std::nullopt;
  }
  const auto got = static_cast<std::size_t>(in.gcount());
  if (got > limit) {
    return std::nullopt;
  }
  content.resize(got);
  return content;
}

std::optional<uint32_t> parseHex(std::string_view text) {
  // Trailing newlines and spaces, as sysfs attribute files end, are stripped first.
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
    text.remove_suffix(1);
  }
  // More than eight hex digits would not fit in 32 bits; empty text also fails.
  if (text.empty() || text.size() > 8) {
    return std::nullopt;
  }
  uint32_t value = 0;
  for (char c : text) {
    int digit = 0;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    // Example: "294B" builds 0x2, 0x29, 0x294, then 0x294B.
    value = (value << 4) | static_cast<uint32_t>(digit);
  }
  return value;
}

std::optional<uint32_t> readHexAttribute(const fs::path& file) {
  // 64 bytes holds one hex attribute and its newline.
  const auto text = readSmallFile(file, 64);
  return text ? parseHex(*text) : std::nullopt;
}

// "bus:vendor:product" with hexadecimal fields, as in HID_ID=0003:0000294B:00002004 or in an
// instance name 0003:294B:2004.000A (the part after the dot is left out by the caller).
bool parseHidId(std::string_view text, uint16_t& bus, uint16_t& vendor, uint16_t& product) {
  const auto first = text.find(':');
  // When first is npos the second search also yields npos, and the check below rejects the text.
  const auto second = text.find(':', first == std::string_view::npos ? first : first + 1);
  if (first == std::string_view::npos || second == std::string_view::npos) {
    return false;
  }
  // Example: "0003:0000294B:00002004" splits into 0003, 0000294B and 00002004; each field is then
  // cut to 16 bits.
  const auto b = parseHex(text.substr(0, first));
  const auto v = parseHex(text.substr(first + 1, second - first - 1));
  const auto p = parseHex(text.substr(second + 1));
  if (!b || !v || !p) {
    return false;
  }
  bus = static_cast<uint16_t>(*b);
  vendor = static_cast<uint16_t>(*v);
  product = static_cast<uint16_t>(*p);
  return true;
}

// True when every component of root matches the start of path, component by component; a path
// equal to root counts as within.
bool isWithin(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (p == path.end() || *p != *r) {
      return false;
    }
  }
  return true;
}

}  // namespace

HidrawTransport::HidrawTransport(std::string sysfsRoot, std::string devRoot)
    : sysfsRoot_(std::move(sysfsRoot)), devRoot_(std::move(devRoot)) {
  // Trailing slashes are trimmed, keeping a lone "/", so paths joined later have a single
  // separator.
  while (sysfsRoot_.size() > 1 && sysfsRoot_.back() == '/') {
    sysfsRoot_.pop_back();
  }
  while (devRoot_.size() > 1 && devRoot_.back() == '/') {
    devRoot_.pop_back();
  }
}

bool HidrawTransport::enumerate(std::vector<HidNodeInfo>& nodes) {
  nodes.clear();
  const fs::path classDir = fs::path(sysfsRoot_) / "class" / "hidraw";
  std::error_code ec;
  if (!fs::exists(classDir, ec)) {
    // No hidraw node was ever created (module not loaded): nothing is attached.
    return !ec;
  }
  // Entries carry their number so that sorting puts hidraw2 before hidraw10, which a sort by name
  // would not.
  std::vector<std::pair<long, std::string>> names;
  fs::directory_iterator it(classDir, ec);
  if (ec) {
    return false;
  }
  // increment(ec) reports errors through ec instead of throwing; any error returns false before a
  // node is added, leaving nodes empty.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) {
      return false;
    }
    const std::string name = it->path().filename().string();
    const long number = hidrawNumber(name);
    if (number >= 0) {
      names.emplace_back(number, name);
    }
  }
  std::sort(names.begin(), names.end());
  for (const auto& [number, name] : names) {
    // A node that vanishes while it is being read is simply not listed.
    if (auto node = readNode(name)) {
      nodes.push_back(std::move(*node));
    }
  }
  return true;
}

std::optional<HidNodeInfo> HidrawTransport::readNode(const std::string& name) const {
  std::error_code ec;
  const fs::path link = fs::path(sysfsRoot_) / "class" / "hidraw" / name / "device";
  // canonical follows the device symlink to the real HID device folder, whose last component is
  // the instance name, e.g. 0003:294B:2004.000A.
  const fs::path deviceDir = fs::canonical(link, ec);
  if (ec) {
    return std::nullopt;
  }
  HidNodeInfo node;
  node.nodePath = devRoot_ + "/" + name;
  node.instanceName = deviceDir.filename().string();

  uint16_t bus = 0;
  bool identified = false;
  if (const auto uevent = readSmallFile(deviceDir / "uevent", kMaxAttributeBytes)) {
    std::istringstream lines(*uevent);
    std::string line;
    while (std::getline(lines, line)) {
      // Each HID_ID line overwrites the result, so the last one wins, and one that fails to parse
      // leaves identified false.
      if (line.rfind("HID_ID=", 0) == 0) {
        identified =
            parseHidId(std::string_view(line).substr(7), bus, node.vendorId, node.productId);
      }
    }
  }
  if (!identified) {
    const std::string& instance = node.instanceName;
    // Without a dot, find gives npos and substr keeps the whole instance name.
    identified = parseHidId(std::string_view(instance).substr(0, instance.find('.')), bus,
                            node.vendorId, node.productId);
  }
  if (!identified) {
    return std::nullopt;
  }
  // A missing or oversized descriptor drops the node.
  const auto descriptor = readSmallFile(deviceDir / "report_descriptor", kMaxDescriptorBytes);
  if (!descriptor) {
    return std::nullopt;
  }
  node.reportDescriptor.assign(descriptor->begin(), descriptor->end());

  if (bus == kBusUsb) {
    // hid device -> USB interface (bInterfaceNumber) -> USB device (bcdDevice).
    const fs::path root = fs::canonical(sysfsRoot_, ec);
    fs::path dir = deviceDir.parent_path();
    for (int level = 0; level < kMaxParentLevels && !ec && isWithin(dir, root) && dir != root;
         ++level, dir = dir.parent_path()) {
      // The first folder with bInterfaceNumber sets the number and continue skips its bcdDevice;
      // the first bcdDevice found after that ends the climb.
      if (node.interfaceNumber < 0) {
        if (const auto number = readHexAttribute(dir / "bInterfaceNumber")) {
          node.interfaceNumber = static_cast<int>(*number & 0xFF);
          continue;
        }
      }
      if (const auto version = readHexAttribute(dir / "bcdDevice")) {
        node.version = static_cast<uint16_t>(*version);
        break;
      }
    }
  }
  return node;
}

std::string HidrawTransport::nodeName(const std::string& nodePath) const {
  const std::string prefix = devRoot_ + "/";
  // The path must be devRoot, a slash and a valid hidrawN name; "/dev/../hidraw3" and
  // "/dev/hidraw3/x" both fail the name check.
  if (nodePath.size() <= prefix.size() || nodePath.compare(0, prefix.size(), prefix) != 0) {
    return {};
  }
  std::string name = nodePath.substr(prefix.size());
  return hidrawNumber(name) >= 0 ? name : std::string();
}

std::unique_ptr<zr::hid::HidChannel> HidrawTransport::open(const std::string& nodePath,
                                                           OpenAccess access, OpenError& error) {
  error = OpenError::None;
  // Only hidraw nodes below the device root: a crafted path never opens another file.
  if (nodeName(nodePath).empty()) {
    error = OpenError::NotFound;
    return nullptr;
  }
  // The channel's constructor also sets non-blocking mode; here the flag keeps open itself from
  // waiting.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  switch (access) {
    case OpenAccess::None:
      flags |= O_PATH;  // presence probe: needs no permission on the node
      break;
    case OpenAccess::Read:
      flags |= O_RDONLY;
      break;
    case OpenAccess::ReadWrite:
      flags |= O_RDWR;
      break;
  }
  const int fd = ::open(nodePath.c_str(), flags);
  if (fd < 0) {
    // errno is read right after the failing open, before another call can change it.
    switch (errno) {
      case EACCES:
      case EPERM:
        error = OpenError::PermissionDenied;
        break;
      case ENOENT:
      case ENODEV:
      case ENXIO:
        error = OpenError::NotFound;
        break;
      default:
        error = OpenError::Other;
        break;
    }
    return nullptr;
  }
  // The channel owns fd from here and closes it when destroyed.
  return std::make_unique<FdHidChannel>(fd);
}

bool HidrawTransport::isPresent(const std::string& nodePath, const std::string& instanceName) {
  const std::string name = nodeName(nodePath);
  if (name.empty()) {
    return false;
  }
  std::error_code ec;
  const fs::path link = fs::path(sysfsRoot_) / "class" / "hidraw" / name / "device";
  const fs::path target = fs::canonical(link, ec);
  // The node counts as present only while its link resolves to the same instance name, so a
  // hidrawN number now used by another device reads as absent.
  if (ec || target.filename().string() != instanceName) {
    return false;
  }
  struct stat info {};
  // The device file must also exist under devRoot.
  return ::stat(nodePath.c_str(), &info) == 0;
}

}  // namespace zr::platform
