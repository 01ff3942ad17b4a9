#pragma once
// Support for the fuzzers of the macro and fire-key loaders: one private folder per process,
// the input written to a file in it, and a check that loading left the file byte for byte as
// it was. Any exception that escapes a loader aborts the run.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace zr::fuzzing {

// Created on first use and removed with everything in it when the process ends.
inline const std::filesystem::path& fuzzFolder() {
  struct Folder {
    std::filesystem::path path;
    Folder() {
      std::string pattern = (std::filesystem::temp_directory_path() / "zr-fuzz-XXXXXX").string();
      if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
      }
      path = pattern;
    }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
  };
  static const Folder folder;
  return folder.path;
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    std::abort();
  }
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    std::abort();
  }
  std::fclose(file);
}

inline std::string readBytes(const std::filesystem::path& path) {
  std::string bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    char buffer[8192];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
      bytes.append(buffer, n);
    }
    std::fclose(file);
  }
  return bytes;
}

// Writes the input to path, runs load and aborts when it throws or changes the file.
template <typename Load>
void checkLoad(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size,
               Load load) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  writeBytes(path, input);
  try {
    load();
  } catch (...) {
    std::abort();
  }
  if (readBytes(path) != input) {
    std::abort();
  }
}

}  // namespace zr::fuzzing
