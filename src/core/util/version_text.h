#pragma once
// How versions are written to the user, the same in the window, the update list and zrctl:
//
//   application  "V" and four dotted numbers: "1.0.0" -> "V1.0.0.0", "v2.1" -> "V2.1.0.0",
//                "V1.2.0.3" stays. A text that is not one to four dotted numbers (with or
//                without the "V") is shown as it is.
//   firmware     "V" and the four hexadecimal digits of the USB release number (bcdDevice):
//                0x0210 -> "V0210"; 0 (not known) gives "".

#include <cstdint>
#include <string>
#include <string_view>

namespace zr::util {

std::string applicationVersionText(std::string_view version);
// The running build's version, written as above.
std::string buildVersionText();
std::string firmwareVersionText(std::uint16_t bcdDevice);

}  // namespace zr::util
