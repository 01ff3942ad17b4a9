#include "core/util/thread_name.h"

#include <array>

namespace zr {

void nameThisThread(std::string_view name) {
  const std::string cut(name.substr(0, kMaxThreadNameLength));
  // Naming is a help for people looking at the process; a failure changes nothing else.
  (void)pthread_setname_np(pthread_self(), cut.c_str());
}

std::string threadNameOf(pthread_t thread) {
  std::array<char, kMaxThreadNameLength + 1> buffer{};
  if (pthread_getname_np(thread, buffer.data(), buffer.size()) != 0) {
    return {};
  }
  return std::string(buffer.data());
}

std::string_view kindThreadTag(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Keyboard:
      return "kb";
    case DeviceKind::Mouse:
      return "ms";
    case DeviceKind::MousePad:
      return "pad";
    case DeviceKind::Headset:
      return "hd";
  }
  return "dev";
}

}  // namespace zr
