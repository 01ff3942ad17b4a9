#pragma once
// CJsonFile: reading and writing the program's JSON files.
//
//   ReadChecked(path) -> ReadResult   status (Ok, Missing, NotRegular, TooLarge, IoError,
//                                     Empty, ParseError), the parsed value (null unless Ok)
//                                     and a reason text
//   Read(path)        -> Json::Value  the value, null for a missing, empty or unusable file
//   ReadText(path)    -> std::string  the raw bytes, empty on any failure
//   Write(path, value) -> WriteResult styled text plus one newline, written atomically;
//                                     an existing file that cannot be parsed is first kept
//                                     as "<name>.corrupt-<timestamp>" (WriteResult::keptCorrupt);
//                                     one that cannot be read at all (an I/O error) is left
//                                     alone and the write fails (WriteResult::ioError)
//   ParseText(text)   -> ReadResult   parse with comments allowed
//   ToStyledText(value) -> text       the styled (indented) form used for every file
//   RewriteLoses(text, value) -> bool true when rewriting the file read as text (and parsed
//                                     as value) in the styled form would lose something: text
//                                     after the JSON value, a key given twice in one object, or
//                                     strings (bytes that are not UTF-8) that do not read back
//                                     as they were read
//   MakeTimestampId([time])           local time as "%d_%02d_%02d_%02d_%02d_%02d_%03d"
//   FileTitle(path)                   file name without folder and extension
//
// Free helpers:
//   writeFileAtomically(path, bytes)  temp file in the same folder, write, fsync, rename,
//                                     fsync of the folder; the target is never left partial
//   keepCorruptFile(path)             renames an unusable file aside; returns its new path
//   keepCopyOfFile(path)              the same name for a copy; the original stays in place
//   removeStaleTempFiles(folder)      deletes temp files left by processes that no longer run
//   setWriteFaultHookForTesting(hook) lets tests fail a chosen step of the atomic write
//   setSyncEnabledForTesting(false)   skips the fsync calls in scratch folders
//
// Only regular files of at most kMaxFileBytes are read (util::readRegularFile). No library
// exception leaves this class: every parse and every serialisation is caught here.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <json/value.h>

namespace zr::profiles {

namespace fs = std::filesystem;

enum class ReadStatus {
  Ok,
  Missing,     // no file at the path
  NotRegular,  // a folder, device, pipe ...
  TooLarge,    // above kMaxFileBytes
  IoError,     // could not be opened or read
  Empty,       // zero bytes
  ParseError,  // not JSON
};

struct ReadResult {
  ReadStatus status = ReadStatus::Missing;
  Json::Value value;  // null unless status is Ok
  std::string error;  // empty when Ok

  bool ok() const { return status == ReadStatus::Ok; }
  // True when a file is present whose content was read (or measured) and cannot be used;
  // such a file is kept aside, never overwritten.
  bool unusable() const {
    return status == ReadStatus::TooLarge || status == ReadStatus::ParseError;
  }
  // True when the file could not be opened or read (EMFILE, ENFILE, EIO, EACCES): its content
  // is unknown, so it is neither replaced nor kept aside; the failure is reported instead.
  bool ioFailed() const { return status == ReadStatus::IoError; }
};

struct WriteResult {
  bool ok = false;
  std::string error;                    // why the write failed
  std::optional<fs::path> keptCorrupt;  // where an unparseable previous file was kept
  bool ioError = false;                 // the existing file could not be read: left alone
  bool entryGone = false;               // a profile whose list entry is gone: not re-created

  explicit operator bool() const { return ok; }
};

class CJsonFile {
 public:
  static constexpr std::uintmax_t kMaxFileBytes = 4u * 1024u * 1024u;

  std::string ReadText(const fs::path& path) const;
  Json::Value Read(const fs::path& path) const;
  ReadResult ReadChecked(const fs::path& path) const;
  WriteResult Write(const fs::path& path, const Json::Value& value) const;

  static ReadResult ParseText(std::string_view text);
  static std::string ToStyledText(const Json::Value& value);
  static bool RewriteLoses(std::string_view text, const Json::Value& value);
  static std::string MakeTimestampId();
  static std::string MakeTimestampId(std::chrono::system_clock::time_point time);
  static std::string FileTitle(const fs::path& path);
};

WriteResult writeFileAtomically(const fs::path& path, std::string_view bytes);

// Renames the file to "<name>.corrupt-<timestamp>" (stepping the timestamp while that name is
// taken). Returns the new path, or nullopt with *error filled.
std::optional<fs::path> keepCorruptFile(const fs::path& path, std::string* error = nullptr);

// Writes "<name>.corrupt-<timestamp>" with the bytes of the file at path (a file that is about
// to be rewritten without part of its content). Returns the copy's path, or nullopt.
std::optional<fs::path> keepCopyOfFile(const fs::path& path, std::string* error = nullptr);

// Temp files are ".<name>.tmp-<pid>-<n>"; those whose process is gone are removed (a kill
// during a write leaves one behind). Returns how many were removed.
std::size_t removeStaleTempFiles(const fs::path& folder);

// Files written here and the folders the program creates are private to the user.
inline constexpr unsigned kPrivateFileMode = 0600;

enum class WriteStep { Open, Write, Sync, Rename, Remove };
// The hook is asked before each step of writeFileAtomically (and before each removal a journal
// carries out); returning true makes that step
// fail as an I/O error would (a failing Write step leaves half the bytes in the temp file).
// An empty function removes the hook.
using WriteFaultHook = std::function<bool(WriteStep step, const fs::path& target)>;
void setWriteFaultHookForTesting(WriteFaultHook hook);
// Asks the hook about one step; other writers (the journal's removals) use it too.
bool writeFaultInjected(WriteStep step, const fs::path& target);
// Fuzzers and tests that write thousands of scratch files turn the fsync calls off; the
// order of steps (temp file, rename) is unchanged.
void setSyncEnabledForTesting(bool enabled);

}  // namespace zr::profiles
