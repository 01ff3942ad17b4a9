#include "core/protocol/result_codes.h"

namespace zr::protocol {

// Maps each result code to a fixed English text for logs and messages. The strings are literals,
// so they must not be freed, and any value without a case, such as 2 or -2, reads as unknown
// result.
const char* describeResult(int32_t result) {
  switch (result) {
    case kResultOk:
      return "success";
    case kResultNoReply:
      return "the link is not open or the device gave no matching reply";
    case kResultWriteFailed:
      return "the request could not be written to the device";
    case kResultUnreachable:
      return "the receiver could not reach the device behind it";
    case kResultStatusError:
      return "the device answered with error status 0xFF";
    case kResultStatusRejected:
      return "the device answered with error status 0xFE";
    case kResultInvalidArgument:
      return "invalid argument; nothing was sent";
    default:
      return "unknown result";
  }
}

}  // namespace zr::protocol
