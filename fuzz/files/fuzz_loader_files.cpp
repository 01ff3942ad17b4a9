// The loaders through the file system: the input (after its first byte, which picks the
// loader) is written as a file in a private folder and loaded the way the program loads it —
// with the folder lock, the journal check, the rebuild from default files and the copies kept
// of unusable files. Every loader must leave the file as it was, or keep it aside whole, or
// rewrite only what it rebuilds. Slower than the in-memory targets (a few hundred inputs a
// second); those fuzz the parsing itself.

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "core/macro/fire_key_store.h"
#include "core/macro/macro_deletion.h"
#include "core/macro/macro_store.h"
#include "core/profiles/language_list.h"
#include "core/profiles/lighting_files.h"
#include "core/profiles/profile_data.h"
#include "core/profiles/profile_list.h"
#include "file_fuzzing.h"
#include "fuzz_support.h"

namespace {

using namespace zr::profiles;
using zr::fuzzing::expectPreserved;
using zr::fuzzing::fail;
using zr::fuzzing::readFile;
using zr::fuzzing::writeFile;

// Builds a headset profile folder with one valid profile, one unreadable profile and the input as
// the list file, so the list has real and broken entries to select among.
void profileList(const fs::path& folder, const std::string& input) {
  writeFile(folder / "default.Json", R"({"Device": [{"LightInfo": {}}]})");
  const auto user = folder / "user";
  fs::create_directories(user);
  writeFile(user / "2024_01_01_00_00_00_000.Json", R"({"profilename": "a", "Device": [{}]})");
  writeFile(user / "2024_01_01_00_00_00_001.Json", "broken");
  const auto listPath = user / ProfileList::kListFileName;
  writeFile(listPath, input);

  ProfileList list(zr::DeviceKind::Headset, user, folder / "default.Json");
  const ProfileResult loaded = list.Load();
  // Runs before the success check because a failed load must also leave the list file as it was,
  // or keep a whole copy of it. Only "profilelist" and "profileselect" may be rewritten.
  expectPreserved(listPath, input, loaded.keptCorrupt, {"profilelist", "profileselect"});
  if (!loaded) {
    return;
  }
  // A successful load must select an index within [0, Count).
  if (list.Count() == 0 || list.SelectedIndex() < 0 ||
      static_cast<std::size_t>(list.SelectedIndex()) >= list.Count()) {
    fail("a loaded list without a valid selection");
  }
  for (std::size_t i = 0; i < list.Count(); ++i) {
    // Whatever paths the input names, each profile must resolve directly inside the user folder.
    if (list.ProfilePathAt(i).parent_path() != user) {
      fail("a profile path outside the folder");
    }
  }
  // These edits exercise the loaded state and are run only for their side effects; nothing checks
  // their results.
  list.Rename("renamed");
  list.Copy();
  list.Reset();
  list.Export(folder / "out.json");
  list.Delete();
}

template <typename Data>
void profileAs(const fs::path& folder, const std::string& input) {
  // The input serves as both the profile and the effect file "e.light", which the light config
  // names through Guid "e".
  writeFile(
      folder / "default.Json",
      R"({"Device": [{"LightInfo": {"SelectItem": 1, "Light": 4}, "KeyList": [{"Assignment": 1}],
                "DPIStages": {"StageActive": 0, "StageDPIs": [{"StageDPIX": 10}]}}]})");
  writeFile(folder / "brimo_light.config", R"({"LightInfo": [[{"Guid": "e"}]]})");
  writeFile(folder / "e.light", input);
  const auto path = folder / "p.Json";
  writeFile(path, input);
  Data data(folder / "default.Json");
  data.SetLightConfigPath(folder / "brimo_light.config");
  const ProfileLoadResult loaded = data.LoadProfile(path);
  expectPreserved(path, input, loaded.keptCorrupt, {"Device", "profilename", "profileUUID"});
  data.GetLightInfo();
  data.GetCustomEffect();
  data.GetKeyList();
  // A successful load must leave a non-null section behind.
  if (loaded.ok && data.Section().isNull()) {
    fail("loaded without a section");
  }
}

void profile(const fs::path& folder, const std::string& input) {
  profileAs<CKeyboardProfiledata>(folder, input);
  // Empties the shared folder between profile kinds so that files written by one kind's load
  // cannot affect the next. The root path stays the same, so folder remains valid.
  zr::fuzzing::scratch();
  profileAs<CMouseProfiledata>(folder, input);
  zr::fuzzing::scratch();
  profileAs<CRi6533Profiledata>(folder, input);
}

void lighting(const fs::path& folder, const std::string& input) {
  const auto path = folder / "input.json";
  writeFile(path, input);
  // Rows 0 to 3, the same range the in-memory lighting target covers.
  for (std::size_t row = 0; row < 4; ++row) {
    loadDefaultLight(path, row).effectCodes();
    loadCustomEffects(path, row);
  }
  writeFile(folder / "input.light", input);
  // The name "input" refers to input.light in the folder.
  loadCustomEffect(folder, "input");
  // Only input.json is compared here; expectPreserved checks it again after the audio load.
  if (readFile(path) != input) {
    fail("a read-only loader changed its file");
  }
  writeFile(folder / "default_audio.json", R"({"Device": {"AudioLightInfo": {"nAudioStyle": 0}}})");
  // The input acts as the audio lighting user copy, with a fixed default beside it; only "Device"
  // may be rebuilt.
  AudioLightFile audio(path, folder / "default_audio.json");
  const auto loaded = audio.Load();
  expectPreserved(path, input, loaded.keptCorrupt, {"Device"});
  audio.Styles();
  audio.SelectedStyle();
}

void languages(const fs::path& folder, const std::string& input) {
  const auto path = folder / kLanguageFileName;
  writeFile(path, input);
  loadLanguageList(path);
  if (readFile(path) != input) {
    fail("the language list changed");
  }
}

void macroList(const fs::path& folder, const std::string& input) {
  zr::macro::MacroStore store(folder);
  // checkLoad writes the input as macro.config and aborts if the lambda throws or changes that
  // file.
  zr::fuzzing::checkLoad(
      folder / "macro.config", reinterpret_cast<const std::uint8_t*>(input.data()), input.size(),
      [&store] {
        const zr::macro::MacroListRead list = store.readList();
        // Numbers the first 64 entries at most, 0 to n-1, and builds their image with the same 128
        // * 255 capacity as the in-memory macro target.
        std::vector<std::size_t> numbers(std::min<std::size_t>(list.entries.size(), 64));
        std::iota(numbers.begin(), numbers.end(), std::size_t{0});
        (void)zr::macro::buildStoredMacroImage(store, numbers, 128 * 255);
        (void)zr::macro::planMacroDeletion(store, 0, {}, {});
      });
}

void macroFile(const fs::path& folder, const std::string& input) {
  // A fixed, readable list names one macro with Guid "fuzzed", so the input becomes that macro's
  // fuzzed.mac file.
  writeFile(folder / "macro.config", R"({"MacroInfo": [{"MacroName": "m", "Guid": "fuzzed"}]})");
  zr::macro::MacroStore store(folder);
  zr::fuzzing::checkLoad(folder / "fuzzed.mac", reinterpret_cast<const std::uint8_t*>(input.data()),
                         input.size(), [&store] {
                           (void)store.loadEvents(0);
                           // The same macro twice. Because the list is readable, an image is
                           // required whatever the .mac file holds.
                           const std::vector<std::size_t> numbers = {0, 0};
                           if (!zr::macro::buildStoredMacroImage(store, numbers, 128 * 255).ok) {
                             fail("no image from a readable list");
                           }
                         });
}

void fireKeys(const fs::path& folder, const std::string& input) {
  const zr::macro::FireKeyStore store(folder, std::nullopt);
  // The input becomes gun 1's fire-key file, and image() then reads it back through the store.
  zr::fuzzing::checkLoad(store.filePath(1), reinterpret_cast<const std::uint8_t*>(input.data()),
                         input.size(), [&store] {
                           // Each read goes through the file again; the shots between the
                           // first and the last take the same path (fuzz_fire_key_file reads
                           // them all from memory), and reading all 30 took a quarter of
                           // this target's time.
                           for (const int shot : {0, zr::macro::kShotCount - 1}) {
                             (void)store.readShot(1, shot);
                           }
                           (void)store.image();
                         });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  // An empty input has no selector byte.
  if (size == 0) {
    return 0;
  }
  // The bytes after the selector, which is empty when size is 1.
  const std::string input(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  // Empties the scratch folder so that files from earlier inputs cannot influence this one.
  const fs::path folder = zr::fuzzing::scratch();
  // Picks one of seven targets: byte 13 gives 6 (fire keys), and byte 255 gives 3 (languages).
  switch (bytes[0] % 7) {
    case 0:
      profileList(folder, input);
      break;
    case 1:
      profile(folder, input);
      break;
    case 2:
      lighting(folder, input);
      break;
    case 3:
      languages(folder, input);
      break;
    case 4:
      macroList(folder, input);
      break;
    case 5:
      macroFile(folder, input);
      break;
    default:
      fireKeys(folder, input);
      break;
  }
  return 0;
}
