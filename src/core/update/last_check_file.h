#pragma once
// "updatetime.config" in the user data folder: the date of the last update check that got at
// least one valid answer.
//
//   { "updatelasttime": { "value": "2026-12-3" } }      (year-month-day, no leading zeros)

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zr::update {

inline constexpr std::string_view kLastCheckFileName = "updatetime.config";

// The local date of time as "%d-%d-%d".
std::string formatCheckDate(std::chrono::system_clock::time_point time);

// The stored date; nullopt when the file is missing, unreadable or has no string value.
std::optional<std::string> readLastCheckDate(const std::filesystem::path& dataFolder);
// Writes the date (atomically; the folder is created when missing). False with *error filled
// when that fails.
bool writeLastCheckDate(const std::filesystem::path& dataFolder, std::string_view date,
                        std::string* error = nullptr);

}  // namespace zr::update
