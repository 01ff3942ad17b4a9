// Reads arbitrary bytes as the language list, from memory.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../fuzz_check.h"
#include "core/profiles/json_file.h"
#include "core/profiles/language_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace zr::profiles;
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  // Whether or not the text parses, the value ParseText yields is handed straight to
  // parseLanguageList.
  const auto list = parseLanguageList(CJsonFile::ParseText(text).value);
  const std::size_t index = indexOfLanguageId(list, kDefaultLanguageId);
  // Any lookup into a non-empty list must land inside it; an empty list may return any index.
  if (!list.empty() && index >= list.size()) {
    zr::fuzzing::fail("language index out of range");
  }
  return 0;
}
