#pragma once
// What the soak watches of its own process, read from /proc:
//   residentKiB     VmRSS of /proc/self/status
//   openFiles       entries of /proc/self/fd (the listing's own descriptor not counted)
//   threads         entries of /proc/self/task
//   contextSwitches voluntary + involuntary switches summed over /proc/self/task/*/status
//                   (the threads alive now)
// and, from getrusage, the same switches for every thread the process ever had, which stays
// right when threads end during a run.

#include <cstdint>
#include <map>
#include <string>

namespace zr::soak {

struct ProcessSample {
  std::int64_t residentKiB = 0;
  std::int64_t openFiles = 0;
  std::int64_t threads = 0;
  std::int64_t contextSwitches = 0;         // live threads only
  std::int64_t contextSwitchesAllTime = 0;  // every thread since the start (getrusage)
  // Live threads' switches by thread name (/proc/self/task/*/comm), to tell the program's
  // threads from the simulator's.
  std::map<std::string, std::int64_t> switchesByName;
};

// -1 in a field that could not be read.
ProcessSample sampleProcess();

}  // namespace zr::soak
