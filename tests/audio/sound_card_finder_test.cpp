// Which sound card belongs to the headset: a fake sysfs tree with the headset, a laptop's own
// card and other USB audio devices. Only the card on the headset's own USB device is chosen.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/alsa/sound_card_finder.h"
#include "profiles/temp_folder.h"

namespace zr::platform {
namespace {

namespace fs = std::filesystem;

class FakeSysfs {
 public:
  // A USB device at devices/<bus>/<name> with an id.
  fs::path usbDevice(const std::string& name, const std::string& vendor,
                     const std::string& product) {
    const fs::path dir = root() / "devices/pci0000:00/usb1" / name;
    fs::create_directories(dir);
    std::ofstream(dir / "idVendor") << vendor << "\n";
    std::ofstream(dir / "idProduct") << product << "\n";
    return dir;
  }
  // hidraw node on interface `iface` of the USB device.
  void hidraw(const fs::path& usb, int iface, const std::string& node) {
    const fs::path hid =
        usb / (usb.filename().string() + ":1." + std::to_string(iface)) / "0003:0C76:1630.0001";
    fs::create_directories(hid / "hidraw" / node);
    fs::create_directories(root() / "class/hidraw" / node);
    fs::create_directory_symlink(hid, root() / "class/hidraw" / node / "device");
  }
  void card(const fs::path& parentDevice, int index) {
    fs::create_directories(parentDevice);
    const fs::path card = root() / "class/sound" / ("card" + std::to_string(index));
    fs::create_directories(card);
    fs::create_directory_symlink(parentDevice, card / "device");
  }
  fs::path root() const { return temp_.path() / "sys"; }
  std::string rootText() const { return root().string(); }

 private:
  testing::TempFolder temp_;
};

TEST(SoundCardFinderTest, TheCardOnTheHeadsetsOwnUsbDeviceOnly) {
  FakeSysfs sys;
  // The laptop's own card (PCI) is card 0; another headset model (0c76:1631) is card 1; the
  // headset is card 2 on interface 0 of its USB device, its HID node on interface 3.
  sys.card(sys.root() / "devices/pci0000:00/0000:00:1f.3", 0);
  const fs::path other = sys.usbDevice("1-2", "0c76", "1631");
  sys.card(other / "1-2:1.0", 1);
  sys.hidraw(other, 3, "hidraw1");
  const fs::path headset = sys.usbDevice("1-1", "0C76", "1630");
  sys.card(headset / "1-1:1.0", 2);
  sys.hidraw(headset, 3, "hidraw4");

  const auto found =
      findHeadsetSoundCard("/dev/hidraw4#0003:0C76:1630.0001#vid_0c76", sys.rootText());
  ASSERT_TRUE(found);
  EXPECT_EQ(found->index, 2);
  // The HID node of a device with another identity never gives a card, not even its own.
  EXPECT_FALSE(findHeadsetSoundCard("/dev/hidraw1", sys.rootText()));
  // Unknown nodes and paths that are not hidraw nodes give none.
  EXPECT_FALSE(findHeadsetSoundCard("/dev/hidraw9", sys.rootText()));
  EXPECT_FALSE(findHeadsetSoundCard("sim:hidraw4", sys.rootText()));
}

TEST(SoundCardFinderTest, AHeadsetWithoutACardHasNone) {
  FakeSysfs sys;
  sys.card(sys.root() / "devices/pci0000:00/0000:00:1f.3", 0);
  const fs::path headset = sys.usbDevice("3-1", "0c76", "1630");
  sys.hidraw(headset, 3, "hidraw0");
  EXPECT_FALSE(findHeadsetSoundCard("/dev/hidraw0", sys.rootText()));
  // Two headsets: each HID node finds its own card.
  const fs::path second = sys.usbDevice("3-2", "0c76", "1630");
  sys.hidraw(second, 3, "hidraw5");
  sys.card(second / "3-2:1.0", 3);
  EXPECT_FALSE(findHeadsetSoundCard("/dev/hidraw0", sys.rootText()));
  ASSERT_TRUE(findHeadsetSoundCard("/dev/hidraw5", sys.rootText()));
  EXPECT_EQ(findHeadsetSoundCard("/dev/hidraw5", sys.rootText())->index, 3);
}

}  // namespace
}  // namespace zr::platform
