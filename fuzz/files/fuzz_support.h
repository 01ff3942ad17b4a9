#pragma once
// Shared by the loader fuzzers: a private scratch folder, writing the input as a file, and the
// check that a loader kept what the file held.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <json/value.h>

#include "core/profiles/json_file.h"
#include "core/util/log.h"

namespace zr::fuzzing {

namespace fs = std::filesystem;

[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::abort();
}

// A folder of this process, emptied for every input.
inline fs::path scratch() {
  static const fs::path root = [] {
    zr::log::setSink([](zr::log::Level, std::string_view) {});  // keep the output quiet
    zr::profiles::setSyncEnabledForTesting(false);
    std::string pattern = (fs::temp_directory_path() / "zr-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      fail("no scratch folder");
    }
    return fs::path(pattern);
  }();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root, ec)) {
    fs::remove_all(entry.path(), ec);
  }
  return root;
}

inline void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const fs::path& path) {
  return zr::profiles::CJsonFile().ReadText(path);
}

// What a loader may do with a file it was given: leave it as it was; keep it aside whole when it
// could not be used; or, for a JSON object, rewrite it with every member except `rebuiltKey`
// unchanged.
inline void expectPreserved(const fs::path& path, const std::string& input,
                            const std::optional<fs::path>& kept,
                            std::initializer_list<std::string_view> rebuiltKeys) {
  if (kept) {
    if (readFile(*kept) != input) {
      fail("the kept copy differs from the input");
    }
    return;
  }
  const std::string now = readFile(path);
  if (now == input) {
    return;
  }
  const auto before = zr::profiles::CJsonFile::ParseText(input);
  const auto after = zr::profiles::CJsonFile::ParseText(now);
  if (!before.ok() || !before.value.isObject()) {
    if (input.empty()) {
      return;  // nothing to lose
    }
    fail("an unusable input was replaced without being kept");
  }
  if (!after.ok() || !after.value.isObject()) {
    fail("the rewritten file is not a JSON object");
  }
  for (const auto& name : before.value.getMemberNames()) {
    const bool rebuilt =
        std::find(rebuiltKeys.begin(), rebuiltKeys.end(), name) != rebuiltKeys.end();
    if (!rebuilt && before.value[name] != after.value[name]) {
      fail("member " + name + " changed");
    }
  }
}

}  // namespace zr::fuzzing
