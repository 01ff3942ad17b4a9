// Reads arbitrary bytes as the language list.

#include <cstddef>
#include <cstdint>

#include "core/profiles/language_list.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace zr::profiles;
  const std::string input(reinterpret_cast<const char*>(bytes), size);
  const auto path = zr::fuzzing::scratch() / kLanguageFileName;
  zr::fuzzing::writeFile(path, input);
  const auto list = loadLanguageList(path);
  const std::size_t index = indexOfLanguageId(list, kDefaultLanguageId);
  if (!list.empty() && index >= list.size()) {
    zr::fuzzing::fail("language index out of range");
  }
  if (zr::fuzzing::readFile(path) != input) {
    zr::fuzzing::fail("the language list changed");
  }
  return 0;
}
