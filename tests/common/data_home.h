#pragma once
// Points XDG_DATA_HOME at a fresh temporary folder for the life of the object, so the user data
// folders ("ZR Keyboard/<kind>") a test creates are its own, XDG_CONFIG_HOME at an empty
// folder beside it, so no setting of the machine's user (a stored screen size) leaks in, and
// ZR_SIM_STATE_DIR at a third, so the memory simulated devices keep between runs is the test's
// own too; the previous values come back afterwards.

#include <filesystem>
#include <string>

#include "common/scoped_env.h"
#include "profiles/temp_folder.h"

namespace zr::testing {

class DataHome {
 public:
  DataHome() = default;
  DataHome(const DataHome&) = delete;
  DataHome& operator=(const DataHome&) = delete;

  // The temporary folder XDG_DATA_HOME points at.
  const TempFolder& temp() const { return folder_; }
  // The user data folder of a kind ("keyboard", "mouse", "MousePad", "HD").
  std::filesystem::path kindFolder(const std::string& kind) const {
    return folder_.path() / "ZR Keyboard" / kind;
  }

 private:
  TempFolder folder_;
  ScopedEnv env_{"XDG_DATA_HOME", folder_.path().string()};
  ScopedEnv configEnv_{"XDG_CONFIG_HOME", (folder_.path() / "config").string()};
  ScopedEnv simulatorEnv_{"ZR_SIM_STATE_DIR", (folder_.path() / "simulator").string()};
};

}  // namespace zr::testing
