/*
 * Tests HidrawTransport against a scratch directory tree shaped like sysfs and /dev. The FakeSysfs
 * fixture builds the tree before each test and deletes it afterwards. The tree holds two USB HID
 * devices, one Bluetooth-style device with no USB interface above it, a plain directory and a
 * dangling link among the hidraw class entries, and an empty file in the fake device folder for
 * each real node. Each test builds a transport over those two roots and checks four things:
 * enumeration, the paths the HidDevice probe derives from it, which paths may be opened, and
 * presence after a simulated re-plug.
 */
#include "platform/linux/hidraw_transport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/hid/device_table.h"
#include "core/hid/hid_device.h"
#include "hid/descriptors.h"

namespace zr::platform {
namespace {

namespace fs = std::filesystem;
using hid::HidNodeInfo;
using hid::OpenAccess;
using hid::OpenError;

// Parent directories are created first, so callers can write deep sysfs paths in one call. Binary
// mode stores descriptor bytes unchanged.
void writeFile(const fs::path& file, const std::string& content) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

// Packs descriptor bytes into a string so writeFile can store them as a report_descriptor file
// byte for byte.
std::string bytes(const std::vector<uint8_t>& data) {
  return std::string(data.begin(), data.end());
}

// A sysfs tree laid out like the kernel's: class/hidraw/hidrawN links into devices/, each HID
// device below its USB interface, below its USB device.
class FakeSysfs : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array. A null return
    // means no directory was made, and the ASSERT ends SetUp.
    char pattern[] = "/tmp/zr-sysfs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    sys_ = root_ / "sys";
    dev_ = root_ / "dev";
    fs::create_directories(sys_ / "class" / "hidraw");
    fs::create_directories(dev_);
    const fs::path usb = sys_ / "devices" / "pci0000:00" / "0000:00:14.0" / "usb1";
    // hidraw10 sits on interface 3 with bcd "0100". The enumeration test expects interfaceNumber 3
    // and productId 0x1630 for it.
    addUsbNode("hidraw10", usb / "1-4", "1-4:1.3", "0003:0C76:1630.0011", "0003:00000C76:00001630",
               "03", "0100", bytes(hid::testing::headsetDescriptor()));
    // hidraw3 sits on interface 1 with bcd "0105", which the enumeration test reads back as
    // version 0x0105.
    addUsbNode("hidraw3", usb / "1-2", "1-2:1.1", "0003:294B:2004.000A", "0003:0000294B:00002004",
               "01", "0105", bytes(hid::testing::keyboardInterface1Descriptor()));
    // A Bluetooth device: no USB interface above it.
    const fs::path bt = sys_ / "devices" / "virtual" / "misc" / "uhid" / "0005:1234:5678.0004";
    // The Bluetooth device gets only uevent and report_descriptor, with no bcdDevice or
    // bInterfaceNumber above it. Enumeration therefore reports interfaceNumber -1 and version 0
    // for it.
    writeFile(bt / "uevent", "HID_ID=0005:00001234:00005678\nHID_NAME=pad\n");
    writeFile(bt / "report_descriptor", bytes(hid::testing::mouseDescriptor()));
    linkNode("hidraw5", bt);
    // Not nodes, or broken ones: skipped.
    fs::create_directories(sys_ / "class" / "hidraw" / "hidrawX");
    fs::create_directory_symlink(root_ / "nowhere", sys_ / "class" / "hidraw" / "hidraw8");
  }
  void TearDown() override { fs::remove_all(root_); }

  void addUsbNode(const std::string& name, const fs::path& usbDevice,
                  const std::string& interfaceDir, const std::string& instance,
                  const std::string& hidId, const std::string& interfaceNumber,
                  const std::string& bcd, const std::string& descriptor) {
    writeFile(usbDevice / "bcdDevice", bcd + "\n");
    // Takes the vendor digits from the HID_ID: in "0003:0000294B:00002004", substr(9, 4) is
    // "294B".
    writeFile(usbDevice / "idVendor", hidId.substr(9, 4) + "\n");
    const fs::path interface = usbDevice / interfaceDir;
    writeFile(interface / "bInterfaceNumber", interfaceNumber + "\n");
    const fs::path hidDevice = interface / instance;
    writeFile(hidDevice / "uevent",
              "DRIVER=hid-generic\nHID_ID=" + hidId + "\nHID_NAME=device\nHID_UNIQ=\n");
    writeFile(hidDevice / "report_descriptor", descriptor);
    linkNode(name, hidDevice);
  }

  // Inside the node's own directory, the "device" link goes up three levels to the interface and
  // back down by name, so it resolves to the HID device directory. The class entry is a relative
  // link, so the tree works wherever mkdtemp put it. The empty file under dev_ stands in for the
  // character device that open looks for.
  void linkNode(const std::string& name, const fs::path& hidDevice) {
    const fs::path nodeDir = hidDevice / "hidraw" / name;
    fs::create_directories(nodeDir);
    fs::create_directory_symlink(fs::path("../../..") / hidDevice.filename(), nodeDir / "device");
    fs::create_directory_symlink(fs::relative(nodeDir, sys_ / "class" / "hidraw"),
                                 sys_ / "class" / "hidraw" / name);
    writeFile(dev_ / name, "");
  }

  // The device root is passed with a trailing slash here; the transport built at the end of the
  // first test passes it without one.
  HidrawTransport transport() const { return HidrawTransport(sys_.string(), dev_.string() + "/"); }

  fs::path root_, sys_, dev_;
};

TEST_F(FakeSysfs, ListsNodesWithTheirIdentity) {
  auto t = transport();
  std::vector<HidNodeInfo> nodes;
  ASSERT_TRUE(t.enumerate(nodes));
  ASSERT_EQ(nodes.size(), 3u);  // in node-number order: 3, 5, 10

  EXPECT_EQ(nodes[0].nodePath, (dev_ / "hidraw3").string());
  EXPECT_EQ(nodes[0].instanceName, "0003:294B:2004.000A");
  EXPECT_EQ(nodes[0].vendorId, 0x294B);
  EXPECT_EQ(nodes[0].productId, 0x2004);
  EXPECT_EQ(nodes[0].interfaceNumber, 1);
  EXPECT_EQ(nodes[0].version, 0x0105);
  EXPECT_EQ(nodes[0].reportDescriptor, hid::testing::keyboardInterface1Descriptor());

  EXPECT_EQ(nodes[1].instanceName, "0005:1234:5678.0004");
  EXPECT_EQ(nodes[1].interfaceNumber, -1);
  EXPECT_EQ(nodes[1].version, 0);

  EXPECT_EQ(nodes[2].instanceName, "0003:0C76:1630.0011");
  EXPECT_EQ(nodes[2].interfaceNumber, 3);
  EXPECT_EQ(nodes[2].productId, 0x1630);

  // No hidraw class at all: nothing attached, not a failure.
  HidrawTransport empty((root_ / "none").string(), dev_.string());
  // The same vector still holds three nodes from the first call, so the empty result also shows
  // that enumerate replaces its output rather than appending to it.
  EXPECT_TRUE(empty.enumerate(nodes));
  EXPECT_TRUE(nodes.empty());
}

TEST_F(FakeSysfs, EnumeratedPathsPassTheTwoStageMatch) {
  auto t = transport();
  hid::HidDevice probe(t);
  const hid::DeviceTable table;
  ASSERT_TRUE(probe.enumerate());
  std::vector<std::pair<uint16_t, uint16_t>> matched;  // (type, role)
  std::vector<std::string> paths;
  while (auto path = probe.nextPath()) {
    paths.push_back(*path);
    // This is the first stage: a cheap check on identifiers parsed from the path alone. Only paths
    // that pass it are opened, to fill vendor, product and usage from the device itself for the
    // full match.
    hid::DeviceInterfaceEntry record = hid::recordFromPath(*path);
    if (!table.matchesPathIdentifiers(record)) {
      continue;
    }
    ASSERT_TRUE(probe.open(*path, OpenAccess::Read)) << *path;
    record.vendorId = probe.attributes().vendorId;
    record.productId = probe.attributes().productId;
    record.usagePage = probe.caps().usagePage;
    record.usage = probe.caps().usage;
    probe.close();
    if (table.matchesFullIdentity(record)) {
      matched.emplace_back(record.deviceType, record.role);
    }
  }
  // Nodes enumerate as 3, 5, 10. Index 3 is hidraw3 with col04 and index 5 is hidraw10, so hidraw3
  // yields the first four paths and hidraw5 the fifth.
  ASSERT_EQ(paths.size(), 6u);
  EXPECT_EQ(paths[3], dev_.string() + "/hidraw3#0003:294B:2004.000A#vid_294b&pid_2004&mi_01&col04");
  EXPECT_EQ(paths[5], dev_.string() + "/hidraw10#0003:0C76:1630.0011#vid_0c76&pid_1630&mi_03");
  // Keyboard auxiliary (col03), keyboard command (col04), headset, in enumeration order.
  EXPECT_EQ(matched, (std::vector<std::pair<uint16_t, uint16_t>>{{1, 255}, {1, 0}, {7, 0}}));
}

TEST_F(FakeSysfs, OpensOnlyHidrawNodesBelowTheDeviceRoot) {
  auto t = transport();
  OpenError error = OpenError::Other;
  auto channel = t.open((dev_ / "hidraw3").string(), OpenAccess::ReadWrite, error);
  EXPECT_NE(channel, nullptr);
  EXPECT_EQ(error, OpenError::None);
  // OpenAccess::None still yields a channel for an existing node.
  EXPECT_NE(t.open((dev_ / "hidraw3").string(), OpenAccess::None, error), nullptr);

  struct Case {
    std::string path;
    OpenError error;
  };
  // Every rejection reports NotFound. This includes a ".." path that resolves to the real hidraw3,
  // a sysfs file, and a file outside both roots.
  const Case cases[] = {
      {(dev_ / "hidraw4").string(), OpenError::NotFound},
      {(dev_ / "hidraw3x").string(), OpenError::NotFound},
      {(dev_ / ".." / "dev" / "hidraw3").string(), OpenError::NotFound},
      {(sys_ / "class" / "hidraw" / "hidraw3" / "device" / "uevent").string(), OpenError::NotFound},
      {"/etc/passwd", OpenError::NotFound},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t.open(c.path, OpenAccess::Read, error), nullptr) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
  }
  // Root bypasses permission bits, so the denied case can only be checked as an ordinary user.
  if (::geteuid() != 0) {
    fs::permissions(dev_ / "hidraw10", fs::perms::none);
    EXPECT_EQ(t.open((dev_ / "hidraw10").string(), OpenAccess::ReadWrite, error), nullptr);
    EXPECT_EQ(error, OpenError::PermissionDenied);
  }
}

// A node counts as present only while its dev file exists and its sysfs device link names the
// given instance.
TEST_F(FakeSysfs, PresenceFollowsTheNodeAndItsInstance) {
  auto t = transport();
  const std::string node = (dev_ / "hidraw3").string();
  EXPECT_TRUE(t.isPresent(node, "0003:294B:2004.000A"));
  EXPECT_FALSE(t.isPresent(node, "0003:294B:2004.000B"));
  EXPECT_FALSE(t.isPresent((dev_ / "hidraw4").string(), "0003:294B:2004.000A"));

  // A fast re-plug: same node name, new instance.
  const fs::path usb = sys_ / "devices" / "pci0000:00" / "0000:00:14.0" / "usb1" / "1-2";
  const fs::path newDevice = usb / "1-2:1.1" / "0003:294B:2004.000B";
  fs::create_directories(newDevice);
  // Retargeting the device link to a new instance directory mimics the kernel reusing a node name
  // after a quick unplug and replug.
  const fs::path link = usb / "1-2:1.1" / "0003:294B:2004.000A" / "hidraw" / "hidraw3" / "device";
  fs::remove(link);
  fs::create_directory_symlink("../../../0003:294B:2004.000B", link);
  EXPECT_FALSE(t.isPresent(node, "0003:294B:2004.000A"));
  EXPECT_TRUE(t.isPresent(node, "0003:294B:2004.000B"));

  // With the dev file gone, even the now-matching instance no longer counts as present.
  fs::remove(dev_ / "hidraw3");
  EXPECT_FALSE(t.isPresent(node, "0003:294B:2004.000B"));
}

}  // namespace
}  // namespace zr::platform
