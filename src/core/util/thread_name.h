#pragma once
// Thread names, so that `top -H`, a debugger and a bug report show which thread is awake.
// The kernel keeps 15 bytes of a name; longer names are cut there rather than refused.
//
//   nameThisThread("zr-watch")            names the calling thread
//   threadNameOf(handle)                  the name of a running thread (empty when unknown)
//   kindThreadTag(DeviceKind::Keyboard)   "kb" ("ms", "pad", "hd"), for names such as
//                                         "zr-kb-worker" that must fit in the 15 bytes

#include <pthread.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "core/util/device_kind.h"

namespace zr {

inline constexpr std::size_t kMaxThreadNameLength = 15;

void nameThisThread(std::string_view name);
std::string threadNameOf(pthread_t thread);
std::string_view kindThreadTag(DeviceKind kind);

}  // namespace zr
