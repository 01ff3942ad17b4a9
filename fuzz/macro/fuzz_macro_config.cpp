// Reads arbitrary bytes as "macro.config", from memory, as the store reads its list; then the
// file name of every listed macro. The file-system path (with the image of the listed macros
// and the planning of a deletion) is fuzzed by fuzz_loader_files.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../fuzz_check.h"
#include "core/macro/macro_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zr::macro;
  static const MacroStore store("/fuzz/macros");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const MacroListRead list = MacroStore::parseList(text);
  const bool read = list.status == zr::profiles::ReadStatus::Ok;
  if (!read && !list.entries.empty()) {
    zr::fuzzing::fail("entries from a list that could not be read");
  }
  if (list.status == zr::profiles::ReadStatus::ParseError && list.error.empty()) {
    zr::fuzzing::fail("an unreadable list without a reason");
  }
  for (const MacroEntry& entry : list.entries) {
    if (const auto path = store.macroFilePath(entry.guid);
        path && path->parent_path() != store.folder()) {
      zr::fuzzing::fail("a macro file outside the folder");
    }
  }
  return 0;
}
