// Reads arbitrary bytes, from memory, as a profile document into each profile-data class and
// reads every record of the section. The file-system path (the rebuild from the default
// profile and what it writes) is fuzzed by fuzz_loader_files.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../fuzz_check.h"
#include "core/profiles/json_file.h"
#include "core/profiles/profile_data.h"

namespace {

using namespace zr::profiles;

void readEverything(CBasicProfiledata& data) {
  data.GetLightInfo();
  data.GetAudioLightInfo();
  data.GetLightList();
  data.GetCustomEffect();
  KeyList keys = data.GetKeyList();
  keysPlayingMacro(keys, 0);
}

template <typename Data, typename Extra>
void loadAs(const Json::Value& document, Extra extra) {
  // One object per class for the whole run: loading resets everything a section left behind.
  static Data data("/fuzz/default.Json");
  const bool loaded = data.LoadProfileDocument(document);
  if (loaded == data.Section().isNull()) {
    zr::fuzzing::fail("the result disagrees with the section");
  }
  readEverything(data);
  extra(data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const Json::Value document = CJsonFile::ParseText(text).value;
  loadAs<CKeyboardProfiledata>(document, [](CKeyboardProfiledata& d) {
    d.GetSystemStages();
    d.GetCustomLightGroup();
    // 16 LEDs rather than the keyboard's 126: each LED takes the same path, and filling 126
    // missing ones (and dropping them at the next load) took most of the time of an input.
    d.GetCustomLightColors(1, 16);
  });
  loadAs<CMouseProfiledata>(document, [](CMouseProfiledata& d) {
    d.GetDpiStages();
    d.GetSystemStages();
    chosenCorrection(d.GetCorrectList());
  });
  loadAs<CRi6533Profiledata>(document, [](CRi6533Profiledata& d) {
    const auto audio = d.GetAudioSettings();
    d.GetEqPreset(audio.eqType);
    d.GetCustomEqNames();
    d.GetCustomEq(static_cast<std::size_t>(audio.customEqSelectIndex) % 64);
  });
  return 0;
}
