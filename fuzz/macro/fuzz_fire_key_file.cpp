// Reads arbitrary bytes as a fire-key file, from memory: every shot and the image of the four
// sequences (this file for gun 0, no file for the others). The file-system path is fuzzed by
// fuzz_loader_files.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../fuzz_check.h"
#include "core/macro/fire_key_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zr::macro;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const zr::profiles::ReadResult read = zr::profiles::CJsonFile::ParseText(text);
  for (int shot = 0; shot < kShotCount; ++shot) {
    (void)shotFromDocument(read.value, shot);
  }
  const std::array<Json::Value, kGunCount> documents = {read.value, {}, {}, {}};
  const MacroImage image = fireKeyImage(documents);
  // No capacity applies to fire keys: only a header that cannot describe the image refuses it.
  if (image.ok() != (image.length <= kMacroImageMaxBytes) ||
      (image.ok() && image.bytes.size() != image.length)) {
    zr::fuzzing::fail("the fire-key image length and status disagree");
  }
  return 0;
}
