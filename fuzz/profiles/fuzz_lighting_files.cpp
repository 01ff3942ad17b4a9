// Reads arbitrary bytes, from memory, as each lighting file: the built-in modes and the custom
// effect list of every row, the effect file each entry names, and the steps of an effect. The
// file-system path (and the audio lighting user copy) is fuzzed by fuzz_loader_files.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../fuzz_check.h"
#include "core/profiles/json_file.h"
#include "core/profiles/light_effect.h"
#include "core/profiles/lighting_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace zr::profiles;
  static const fs::path folder = "/fuzz/device";
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const Json::Value document = CJsonFile::ParseText(text).value;
  for (std::size_t row = 0; row < 4; ++row) {
    const DefaultLightTable table = parseDefaultLight(document, row);
    if (table.effectCodes().size() != table.modes.size()) {
      zr::fuzzing::fail("an effect code count other than the mode count");
    }
    for (const auto& entry : parseCustomEffects(document, row)) {
      if (auto effect = customEffectPath(folder, entry.guid);
          effect && effect->parent_path() != folder) {
        zr::fuzzing::fail("an effect file outside the folder");
      }
    }
  }
  (void)parseLightEffect(document);
  return 0;
}
