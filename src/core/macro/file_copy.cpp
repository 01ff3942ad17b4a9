/*
 * Reads event files only after checking that they parse as a JSON object whose Events list holds
 * only objects, and writes raw bytes over a target path. describeReadFailure turns any failed read
 * into a one-line message for these errors. replaceFileBytes moves an unusable existing file aside
 * before the atomic write and reports where it went.
 */
#include "core/macro/file_copy.h"

#include "core/profiles/json_access.h"

namespace zr::macro {

namespace json = profiles::json;

// Missing, empty and non-regular files get fixed wording. Other statuses fold the reader's error
// text into the message.
std::string describeReadFailure(const fs::path& path, const profiles::ReadResult& read) {
  using profiles::ReadStatus;
  switch (read.status) {
    case ReadStatus::Missing:
      return path.string() + ": no such file";
    case ReadStatus::Empty:
      return path.string() + ": the file is empty";
    case ReadStatus::NotRegular:
      return path.string() + ": not a regular file";
    default:
      break;
  }
  // The parser reports "* Line 1, Column 2\n  Missing '}' ...\n"; one line reads better.
  std::string why;
  std::size_t start = 0;
  while (start < read.error.size()) {
    std::size_t end = read.error.find('\n', start);
    if (end == std::string::npos) {
      end = read.error.size();
    }
    std::string_view line(read.error.data() + start, end - start);
    while (!line.empty() && (line.front() == ' ' || line.front() == '*')) {
      line.remove_prefix(1);
    }
    if (!line.empty()) {
      why += (why.empty() ? "" : ": ") + std::string(line);
    }
    start = end + 1;
  }
  if (read.status == ReadStatus::ParseError) {
    why = "not valid JSON" + (why.empty() ? std::string() : " (" + why + ")");
  }
  // When the error text folds to nothing, "cannot be read" is used instead.
  return path.string() + ": " + (why.empty() ? std::string("cannot be read") : why);
}

std::optional<std::string> readEventFileBytes(const fs::path& source, std::string* error) {
  const profiles::CJsonFile file;
  // The parsed value is only used for the shape check. The returned bytes come from a second, text
  // read, so a copy keeps the file's own formatting.
  const profiles::ReadResult read = file.ReadChecked(source);
  if (!read.ok()) {
    if (error != nullptr) {
      *error = describeReadFailure(source, read);
    }
    return std::nullopt;
  }
  const Json::Value* events = read.value.isObject() ? json::find(read.value, "Events") : nullptr;
  if (!json::isArray(events)) {
    if (error != nullptr) {
      *error = source.string() + " is not a macro file (a JSON object with an \"Events\" list)";
    }
    return std::nullopt;
  }
  // An event is an object; a list of numbers or texts is some other file.
  for (Json::ArrayIndex i = 0; i < events->size(); ++i) {
    if (!(*events)[i].isObject()) {
      if (error != nullptr) {
        *error = source.string() + " is not a macro file: event " + std::to_string(i + 1) +
                 " of its \"Events\" list is not an event object";
      }
      return std::nullopt;
    }
  }
  std::string bytes = file.ReadText(source);
  // An empty text after a successful check is treated as a read failure.
  if (bytes.empty()) {
    if (error != nullptr) {
      *error = source.string() + ": cannot be read";
    }
    return std::nullopt;
  }
  return bytes;
}

profiles::WriteResult replaceFileBytes(const fs::path& path, std::string_view bytes) {
  profiles::WriteResult result;
  std::error_code ec;
  // symlink_status sees a link itself, so a dangling link counts as existing. It then fails the
  // regular-file check and is not written through.
  if (fs::exists(fs::symlink_status(path, ec))) {
    if (!fs::is_regular_file(fs::status(path, ec))) {
      result.error = path.string() + " exists and is not a regular file";
      return result;
    }
    const profiles::ReadResult previous = profiles::CJsonFile().ReadChecked(path);
    // An existing file that cannot be read stops the write, so it is never replaced unseen.
    if (previous.ioFailed()) {
      result.error = "cannot read " + path.string() + " (" + previous.error + "); not replaced";
      result.ioError = true;
      return result;
    }
    // An unusable file is moved aside first. If that fails, nothing is written.
    if (previous.unusable()) {
      std::string error;
      auto kept = profiles::keepCorruptFile(path, &error);
      if (!kept) {
        result.error = "cannot keep the unreadable file " + path.string() + ": " + error;
        return result;
      }
      result.keptCorrupt = std::move(kept);
    }
  }
  profiles::WriteResult written = profiles::writeFileAtomically(path, bytes);
  // The kept-aside path is carried into the write's result, so callers see both.
  written.keptCorrupt = std::move(result.keptCorrupt);
  return written;
}

}  // namespace zr::macro
