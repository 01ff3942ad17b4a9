// Loads arbitrary bytes as a profile file into each profile-data class and reads every record.

#include <cstddef>
#include <cstdint>

#include "core/profiles/profile_data.h"
#include "fuzz_support.h"

namespace {

using namespace zr::profiles;
using zr::fuzzing::expectPreserved;

constexpr const char* kDefault =
    R"({"Device": [{"LightInfo": {"SelectItem": 1, "Light": 4}, "KeyList": [{"Assignment": 1}],
        "DPIStages": {"StageActive": 0, "StageDPIs": [{"StageDPIX": 10}]}}]})";

void readEverything(CBasicProfiledata& data) {
  data.GetLightInfo();
  data.GetAudioLightInfo();
  data.GetLightList();
  data.GetCustomEffect();
  KeyList keys = data.GetKeyList();
  keysPlayingMacro(keys, 0);
}

template <typename Data, typename Extra>
void loadAs(const std::string& input, Extra extra) {
  const auto folder = zr::fuzzing::scratch();
  zr::fuzzing::writeFile(folder / "default.Json", kDefault);
  zr::fuzzing::writeFile(folder / "brimo_light.config", R"({"LightInfo": [[{"Guid": "e"}]]})");
  zr::fuzzing::writeFile(folder / "e.light", input);
  const auto path = folder / "p.Json";
  zr::fuzzing::writeFile(path, input);
  Data data(folder / "default.Json");
  data.SetLightConfigPath(folder / "brimo_light.config");
  const ProfileLoadResult loaded = data.LoadProfile(path);
  expectPreserved(path, input, loaded.keptCorrupt, {"Device", "profilename", "profileUUID"});
  readEverything(data);
  extra(data);
  if (loaded.ok && data.Section().isNull()) {
    zr::fuzzing::fail("loaded without a section");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(bytes), size);
  loadAs<CKeyboardProfiledata>(input, [](CKeyboardProfiledata& d) {
    d.GetSystemStages();
    d.GetCustomLightGroup();
    d.GetCustomLightColors(1, 126);
  });
  loadAs<CMouseProfiledata>(input, [](CMouseProfiledata& d) {
    d.GetDpiStages();
    d.GetSystemStages();
    chosenCorrection(d.GetCorrectList());
  });
  loadAs<CRi6533Profiledata>(input, [](CRi6533Profiledata& d) {
    const auto audio = d.GetAudioSettings();
    d.GetEqPreset(audio.eqType);
    d.GetCustomEqNames();
    d.GetCustomEq(static_cast<std::size_t>(audio.customEqSelectIndex) % 64);
  });
  return 0;
}
