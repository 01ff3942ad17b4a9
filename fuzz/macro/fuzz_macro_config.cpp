// Loads a "macro.config" of any content: the list, the image of every listed macro, and the
// planning of a deletion (which reads but never writes).

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

#include "core/macro/macro_deletion.h"
#include "core/macro/macro_store.h"
#include "file_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& folder = zr::fuzzing::fuzzFolder();
  zr::macro::MacroStore store(folder);
  zr::fuzzing::checkLoad(folder / "macro.config", data, size, [&store] {
    const zr::macro::MacroListRead list = store.readList();
    std::vector<std::size_t> numbers(std::min<std::size_t>(list.entries.size(), 64));
    std::iota(numbers.begin(), numbers.end(), std::size_t{0});
    const auto image = zr::macro::buildStoredMacroImage(store, numbers, 128 * 255);
    (void)image;
    for (const auto& entry : list.entries) {
      (void)store.macroFilePath(entry.guid);
    }
    const auto plan = zr::macro::planMacroDeletion(store, 0, {}, {});
    (void)plan;
  });
  return 0;
}
