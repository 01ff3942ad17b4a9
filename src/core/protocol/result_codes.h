#pragma once
// Result codes of every command-link operation: 1 is success, everything else a failure.

#include <cstdint>

namespace zr::protocol {

inline constexpr int32_t kResultOk = 1;
// The link is not opened (nothing was sent), or no reply with the request's command byte came.
inline constexpr int32_t kResultNoReply = 0;
// The write of the request failed.
inline constexpr int32_t kResultWriteFailed = -1;
// Receiver mode: the receiver answered for a device that did not (reply command byte 0xAA).
inline constexpr int32_t kResultUnreachable = -101;
// The reply's status byte was 0xFF.
inline constexpr int32_t kResultStatusError = -102;
// The reply's status byte was 0xFE.
inline constexpr int32_t kResultStatusRejected = -103;
// An argument was refused before anything was sent.
inline constexpr int32_t kResultInvalidArgument = -201;

// A short plain-words description of a result code ("success", "write failed", ...).
const char* describeResult(int32_t result);

}  // namespace zr::protocol
