// Loads a ".mac" file of any content: its events, their device records and the macro image.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/macro/macro_store.h"
#include "file_fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto& folder = zr::fuzzing::fuzzFolder();
  static const bool listWritten = [&folder] {
    zr::fuzzing::writeBytes(folder / "macro.config",
                            R"({"MacroInfo": [{"MacroName": "m", "Guid": "fuzzed"}]})");
    return true;
  }();
  (void)listWritten;
  zr::macro::MacroStore store(folder);
  zr::fuzzing::checkLoad(folder / "fuzzed.mac", data, size, [&store] {
    const auto events = store.loadEvents(0);
    const auto records = zr::macro::toRecords(events);
    (void)records;
    const std::vector<std::size_t> numbers = {0, 0};
    const auto image = zr::macro::buildStoredMacroImage(store, numbers, 128 * 255);
    if (!image.ok) {
      std::abort();  // the list is fixed and readable
    }
  });
  return 0;
}
