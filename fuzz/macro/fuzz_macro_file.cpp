// Reads arbitrary bytes as a ".mac" file, from memory: its events, their device records and
// the macro image of two macros made of them, with and without the device's capacity. The
// file-system path is fuzzed by fuzz_loader_files.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../fuzz_check.h"
#include "core/macro/macro_event.h"
#include "core/macro/macro_image.h"
#include "core/profiles/json_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zr::macro;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto events = eventsFromDocument(zr::profiles::CJsonFile::ParseText(text).value);
  const MacroSequence records = toRecords(events);
  const std::array<MacroSequence, 2> sequences = {records, records};
  constexpr std::size_t kCapacity = 128 * 255;
  const MacroImage limited = buildMacroImage(sequences, kCapacity);
  const MacroImage unlimited = buildMacroImage(sequences);
  if (limited.length != unlimited.length ||
      (limited.ok() && (!unlimited.ok() || limited.bytes != unlimited.bytes))) {
    zr::fuzzing::fail("the capacity changed more than the verdict");
  }
  if (limited.ok() && (limited.length > kCapacity || limited.bytes.size() != limited.length)) {
    zr::fuzzing::fail("an image beyond the capacity was accepted");
  }
  return 0;
}
