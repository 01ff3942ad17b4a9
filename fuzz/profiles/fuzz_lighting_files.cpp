// Reads arbitrary bytes as each lighting file: built-in modes, custom effect list, effect
// steps and the audio lighting user copy.

#include <cstddef>
#include <cstdint>

#include "core/profiles/lighting_files.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace zr::profiles;
  const std::string input(reinterpret_cast<const char*>(bytes), size);
  const auto folder = zr::fuzzing::scratch();
  const auto path = folder / "input.json";
  zr::fuzzing::writeFile(path, input);
  for (std::size_t row = 0; row < 4; ++row) {
    loadDefaultLight(path, row).effectCodes();
    for (const auto& entry : loadCustomEffects(path, row)) {
      if (auto effect = customEffectPath(folder, entry.guid);
          effect && effect->parent_path() != folder) {
        zr::fuzzing::fail("an effect file outside the folder");
      }
    }
  }
  zr::fuzzing::writeFile(folder / "input.light", input);
  loadCustomEffect(folder, "input");
  if (zr::fuzzing::readFile(path) != input) {
    zr::fuzzing::fail("a read-only loader changed its file");
  }

  zr::fuzzing::writeFile(folder / "default_audio.json",
                         R"({"Device": {"AudioLightInfo": {"nAudioStyle": 0}}})");
  AudioLightFile audio(path, folder / "default_audio.json");
  const auto loaded = audio.Load();
  zr::fuzzing::expectPreserved(path, input, loaded.keptCorrupt, {"Device"});
  audio.Styles();
  audio.SelectedStyle();
  return 0;
}
