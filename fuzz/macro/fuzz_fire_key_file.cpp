// Loads a fire-key file of any content: every shot and the image of the four sequences.

#include <cstddef>
#include <cstdint>

#include "core/macro/fire_key_store.h"
#include "file_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& folder = zr::fuzzing::fuzzFolder();
  const zr::macro::FireKeyStore store(folder, std::nullopt);
  zr::fuzzing::checkLoad(store.filePath(1), data, size, [&store] {
    for (int shot = 0; shot < zr::macro::kShotCount; ++shot) {
      (void)store.readShot(1, shot);
    }
    const auto image = store.image();
    (void)image;
  });
  return 0;
}
