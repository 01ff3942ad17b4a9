// Reads arbitrary bytes as "ProfileList.ini", from memory, as Load() reads the list before it
// looks at the folder. The file-system path (orphans, the kept copy, the operations on the
// list) is fuzzed by fuzz_loader_files.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "../fuzz_check.h"
#include "core/profiles/data_folders.h"
#include "core/profiles/json_file.h"
#include "core/profiles/profile_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace zr::profiles;
  using zr::fuzzing::fail;
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const ReadResult read = CJsonFile::ParseText(text);
  const ParsedProfileList parsed = parseProfileList(read);
  std::set<std::string> seen;
  for (const ProfileEntry& entry : parsed.entries) {
    if (!isSafeFileId(entry.uuid)) {
      fail("an entry whose identifier is no safe file name");
    }
    if (!seen.insert(entry.uuid).second) {
      fail("two entries with one identifier");
    }
    if (isBlankName(entry.name)) {
      fail("an entry without a name");
    }
  }
  if (!parsed.usable && !parsed.entries.empty()) {
    fail("entries from a document that is no list");
  }
  if (parsed.keepCopy && (!parsed.dirty || parsed.notes.empty())) {
    fail("a copy kept without a rewrite or a note");
  }
  if (read.ok() && !parsed.usable && !parsed.keepCopy) {
    fail("a document of the wrong shape would be replaced without a copy");
  }
  return 0;
}
