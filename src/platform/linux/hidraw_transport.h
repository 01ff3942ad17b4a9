#pragma once
// HID transport over Linux hidraw: lists /sys/class/hidraw/hidrawN with the identity, report
// descriptor and USB interface number sysfs gives for each node, and opens /dev/hidrawN.
// Both roots can be pointed at a fake tree for tests.

#include <optional>
#include <string>

#include "core/hid/hid_transport.h"

namespace zr::platform {

class HidrawTransport : public zr::hid::HidTransport {
 public:
  explicit HidrawTransport(std::string sysfsRoot = "/sys", std::string devRoot = "/dev");

  bool enumerate(std::vector<zr::hid::HidNodeInfo>& nodes) override;
  std::unique_ptr<zr::hid::HidChannel> open(const std::string& nodePath, zr::hid::OpenAccess access,
                                            zr::hid::OpenError& error) override;
  bool isPresent(const std::string& nodePath, const std::string& instanceName) override;

 private:
  // "hidrawN" when nodePath is <devRoot>/hidrawN; empty for anything else.
  std::string nodeName(const std::string& nodePath) const;
  std::optional<zr::hid::HidNodeInfo> readNode(const std::string& name) const;

  std::string sysfsRoot_;
  std::string devRoot_;
};

}  // namespace zr::platform
