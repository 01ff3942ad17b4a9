// Loads arbitrary bytes as "ProfileList.ini" beside two profile files, then uses the list.

#include <cstddef>
#include <cstdint>

#include "core/profiles/profile_list.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace zr::profiles;
  const std::string input(reinterpret_cast<const char*>(bytes), size);
  const auto folder = zr::fuzzing::scratch();
  zr::fuzzing::writeFile(folder / "default.Json", R"({"Device": [{"LightInfo": {}}]})");
  const auto user = folder / "user";
  fs::create_directories(user);
  zr::fuzzing::writeFile(user / "2024_01_01_00_00_00_000.Json",
                         R"({"profilename": "a", "Device": [{}]})");
  zr::fuzzing::writeFile(user / "2024_01_01_00_00_00_001.Json", "broken");
  const auto listPath = user / ProfileList::kListFileName;
  zr::fuzzing::writeFile(listPath, input);

  ProfileList list(zr::DeviceKind::Headset, user, folder / "default.Json");
  const ProfileResult loaded = list.Load();
  zr::fuzzing::expectPreserved(listPath, input, loaded.keptCorrupt,
                               {"profilelist", "profileselect"});
  if (!loaded) {
    return 0;
  }
  if (list.Count() == 0 || list.SelectedIndex() < 0 ||
      static_cast<std::size_t>(list.SelectedIndex()) >= list.Count()) {
    zr::fuzzing::fail("a loaded list without a valid selection");
  }
  for (std::size_t i = 0; i < list.Count(); ++i) {
    if (list.ProfilePathAt(i).parent_path() != user) {
      zr::fuzzing::fail("a profile path outside the folder");
    }
  }
  list.Rename("renamed");
  list.Copy();
  list.Reset();
  list.Export(folder / "out.json");
  list.Delete();
  return 0;
}
