#pragma once
// Byte-for-byte copies of the macro and fire-key files, checked before they are written.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/profiles/json_file.h"

namespace zr::macro {

namespace fs = std::filesystem;

// "<path>: <why>" on one line for a file that could not be read or parsed (the parser's
// multi-line report is joined into one line).
std::string describeReadFailure(const fs::path& path, const profiles::ReadResult& read);

// The bytes of a JSON object file that holds an "Events" array (the macro and fire-key
// formats) whose every event is a JSON object; nullopt with *error, which names the file,
// when the file is missing, not a regular file, too large, not JSON or of another shape.
std::optional<std::string> readEventFileBytes(const fs::path& source, std::string* error);

// Writes bytes to path atomically. An existing file there that cannot be read as JSON is first
// kept aside as "<name>.corrupt-<time>" (reported in keptCorrupt), never silently replaced.
profiles::WriteResult replaceFileBytes(const fs::path& path, std::string_view bytes);

}  // namespace zr::macro
