#include "core/profiles/json_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <sstream>

#include <json/reader.h>
#include <json/writer.h>

#include "core/util/file_read.h"
#include "core/util/log.h"

namespace zr::profiles {

namespace {

std::mutex& hookMutex() {
  static std::mutex mutex;
  return mutex;
}

WriteFaultHook& hookSlot() {
  static WriteFaultHook hook;
  return hook;
}

std::atomic<bool> syncEnabled{true};

bool injectFault(WriteStep step, const fs::path& target) {
  // The hook runs outside the lock: a test hook may end the process or write files itself.
  WriteFaultHook hook;
  {
    std::lock_guard lock(hookMutex());
    hook = hookSlot();
  }
  return hook && hook(step, target);
}

enum class Strictness { Usual, Strict };

// The reader settings are built once: building them is a small JSON document of its own, which
// cost more than parsing a short file. newCharReader() only reads them, so threads may share them.
const Json::CharReaderBuilder& readerSettings(Strictness strictness) {
  const auto build = [](Strictness wanted) {
    auto builder = std::make_unique<Json::CharReaderBuilder>();
    (*builder)["allowComments"] = true;
    (*builder)["collectComments"] = true;
    (*builder)["stackLimit"] = 200;  // the program's files are a few levels deep
    if (wanted == Strictness::Strict) {
      (*builder)["failIfExtra"] = true;
      (*builder)["rejectDupKeys"] = true;  // only the last of two equal keys would be written back
    }
    return builder;
  };
  // Never destroyed: a file may still be read while other objects are torn down at exit.
  static const Json::CharReaderBuilder& usual = *build(Strictness::Usual).release();
  static const Json::CharReaderBuilder& strict = *build(Strictness::Strict).release();
  return strictness == Strictness::Strict ? strict : usual;
}

std::string errnoText(int code) {
  return std::strerror(code);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

ReadResult failure(ReadStatus status, std::string error) {
  ReadResult result;
  result.status = status;
  result.error = std::move(error);
  return result;
}

// Reads the whole file into *text; the status says why not.
ReadStatus readBytes(const fs::path& path, std::string* text, std::string* error) {
  util::FileRead read = util::readRegularFile(path, CJsonFile::kMaxFileBytes);
  *error = std::move(read.error);
  switch (read.status) {
    case util::FileReadStatus::Ok:
      *text = std::move(read.bytes);
      return text->empty() ? ReadStatus::Empty : ReadStatus::Ok;
    case util::FileReadStatus::Missing:
      return ReadStatus::Missing;
    case util::FileReadStatus::NotRegular:
      return ReadStatus::NotRegular;
    case util::FileReadStatus::TooLarge:
      return ReadStatus::TooLarge;
    case util::FileReadStatus::IoError:
      break;
  }
  return ReadStatus::IoError;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

constexpr std::string_view kTempMarker = ".tmp-";

std::string tempNameFor(const fs::path& target) {
  static std::atomic<unsigned> counter{0};
  return "." + target.filename().string() + std::string(kTempMarker) + std::to_string(::getpid()) +
         "-" + std::to_string(counter.fetch_add(1));
}

bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The writing process of a temp file name, when the name has the form tempNameFor makes.
std::optional<pid_t> tempFileOwner(std::string_view name) {
  if (name.empty() || name[0] != '.') {
    return std::nullopt;
  }
  const std::size_t marker = name.rfind(kTempMarker);
  if (marker == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view rest = name.substr(marker + kTempMarker.size());
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || !allDigits(rest.substr(0, dash)) ||
      !allDigits(rest.substr(dash + 1)) || dash > 9) {
    return std::nullopt;
  }
  return static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
}

bool processRuns(pid_t pid) {
  return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

}  // namespace

void setSyncEnabledForTesting(bool enabled) {
  syncEnabled = enabled;
}

bool writeFaultInjected(WriteStep step, const fs::path& target) {
  return injectFault(step, target);
}

void setWriteFaultHookForTesting(WriteFaultHook hook) {
  std::lock_guard lock(hookMutex());
  hookSlot() = std::move(hook);
}

ReadResult CJsonFile::ParseText(std::string_view text) {
  if (text.empty()) {
    return failure(ReadStatus::Empty, "empty file");
  }
  try {
    std::unique_ptr<Json::CharReader> reader(readerSettings(Strictness::Usual).newCharReader());
    ReadResult result;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &result.value, &errors)) {
      return failure(ReadStatus::ParseError, errors.empty() ? "not valid JSON" : errors);
    }
    result.status = ReadStatus::Ok;
    return result;
  } catch (const std::exception& e) {
    return failure(ReadStatus::ParseError, e.what());
  }
}

std::string CJsonFile::ToStyledText(const Json::Value& value) {
  try {
    Json::StyledWriter writer;
    return writer.write(value);  // ends with one newline
  } catch (const std::exception& e) {
    log::error(std::string("JSON serialisation failed: ") + e.what());
    return "null\n";
  }
}

bool CJsonFile::RewriteLoses(std::string_view text, const Json::Value& value) {
  try {
    // Anything after the value, or a member whose key comes again later (the normal reading
    // ignores both), would be dropped.
    std::unique_ptr<Json::CharReader> reader(readerSettings(Strictness::Strict).newCharReader());
    Json::Value strict;
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &strict, &errors)) {
      return true;
    }
  } catch (const std::exception&) {
    return true;
  }
  // Text the writer cannot give back byte for byte reads back changed.
  const ReadResult again = ParseText(ToStyledText(value));
  return !again.ok() || again.value != value;
}

std::string CJsonFile::ReadText(const fs::path& path) const {
  std::string text;
  std::string error;
  if (readBytes(path, &text, &error) != ReadStatus::Ok) {
    return {};
  }
  return text;
}

ReadResult CJsonFile::ReadChecked(const fs::path& path) const {
  std::string text;
  std::string error;
  const ReadStatus status = readBytes(path, &text, &error);
  if (status != ReadStatus::Ok) {
    if (status != ReadStatus::Missing) {
      log::trace("read " + path.string() + ": " + error);
    }
    return failure(status, std::move(error));
  }
  ReadResult result = ParseText(text);
  if (!result.ok()) {
    log::trace("read " + path.string() + ": " + result.error);
  }
  return result;
}

Json::Value CJsonFile::Read(const fs::path& path) const {
  return ReadChecked(path).value;
}

WriteResult CJsonFile::Write(const fs::path& path, const Json::Value& value) const {
  WriteResult result;
  std::error_code ec;
  const auto status = fs::symlink_status(path, ec);
  if (!ec && fs::exists(status)) {
    const auto target = fs::status(path, ec);
    if (ec || !fs::is_regular_file(target)) {
      result.error = path.string() + " exists and is not a regular file";
      return result;
    }
    const ReadResult previous = ReadChecked(path);
    if (previous.status == ReadStatus::IoError) {
      // Nothing is known of what it holds (too many open files, EIO, no permission): replacing
      // it could lose it, keeping it aside would call good data corrupt. Left as it is.
      result.error =
          "cannot read " + path.string() + " (" + previous.error + "); it was not replaced";
      result.ioError = true;
      return result;
    }
    if (previous.unusable()) {
      std::string error;
      auto kept = keepCorruptFile(path, &error);
      if (!kept) {
        result.error = "cannot keep the unreadable file " + path.string() + ": " + error;
        return result;
      }
      // Reported to the caller through keptCorrupt; the front end says it once.
      log::trace("kept unreadable file " + path.string() + " as " + kept->string());
      result.keptCorrupt = std::move(kept);
    }
  }
  WriteResult written = writeFileAtomically(path, ToStyledText(value));
  written.keptCorrupt = std::move(result.keptCorrupt);
  return written;
}

std::string CJsonFile::MakeTimestampId() {
  return MakeTimestampId(std::chrono::system_clock::now());
}

std::string CJsonFile::MakeTimestampId(std::chrono::system_clock::time_point time) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch());
  const std::time_t seconds = static_cast<std::time_t>(ms.count() / 1000);
  long millis = static_cast<long>(ms.count() % 1000);
  if (millis < 0) {
    millis += 1000;
  }
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[200];
  std::snprintf(text, sizeof text, "%d_%02d_%02d_%02d_%02d_%02d_%03d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(millis));
  return text;
}

std::string CJsonFile::FileTitle(const fs::path& path) {
  return path.stem().string();
}

WriteResult writeFileAtomically(const fs::path& path, std::string_view bytes) {
  WriteResult result;
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const fs::path temp = folder / tempNameFor(path);
  auto fail = [&](std::string what, int code) {
    result.ok = false;
    result.error = "writing " + path.string() + ": " + what + ": " + errnoText(code);
    ::unlink(temp.c_str());
    // Returned to the caller, which says it; logged here only when tracing.
    log::trace(result.error);
    return result;
  };

  if (injectFault(WriteStep::Open, path)) {
    return fail("create temporary file", EIO);
  }
  FileDescriptor fd(
      ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kPrivateFileMode));
  if (fd.get() < 0) {
    return fail("create temporary file", errno);
  }
  if (injectFault(WriteStep::Write, path)) {
    writeAll(fd.get(), bytes.substr(0, bytes.size() / 2));
    return fail("write", EIO);
  }
  if (!writeAll(fd.get(), bytes)) {
    return fail("write", errno);
  }
  if (injectFault(WriteStep::Sync, path)) {
    return fail("sync", EIO);
  }
  if (syncEnabled && ::fsync(fd.get()) != 0) {
    return fail("sync", errno);
  }
  if (::close(fd.release()) != 0) {
    return fail("close", errno);
  }
  if (injectFault(WriteStep::Rename, path)) {
    return fail("rename", EIO);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    return fail("rename", errno);
  }
  // Make the rename itself durable; a failure here does not undo the write.
  FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0 && syncEnabled) {
    ::fsync(dir.get());
  }
  result.ok = true;
  return result;
}

std::optional<fs::path> keepCorruptFile(const fs::path& path, std::string* error) {
  auto time = std::chrono::system_clock::now();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fs::path kept = path;
    kept += ".corrupt-" + CJsonFile::MakeTimestampId(time);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(kept, ec))) {
      // link() + unlink() would refuse to replace; a fresh name checked just before is enough
      // here, since only this program writes into its data folders.
      if (::rename(path.c_str(), kept.c_str()) != 0) {
        if (error != nullptr) {
          *error = errnoText(errno);
        }
        return std::nullopt;
      }
      return kept;
    }
    time += std::chrono::milliseconds(1);
  }
  if (error != nullptr) {
    *error = "no free name for the kept copy";
  }
  return std::nullopt;
}

std::optional<fs::path> keepCopyOfFile(const fs::path& path, std::string* error) {
  std::string text;
  std::string readError;
  const ReadStatus status = readBytes(path, &text, &readError);
  if (status != ReadStatus::Ok && status != ReadStatus::Empty && status != ReadStatus::TooLarge) {
    if (error != nullptr) {
      *error = readError;
    }
    return std::nullopt;
  }
  auto time = std::chrono::system_clock::now();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    fs::path kept = path;
    kept += ".corrupt-" + CJsonFile::MakeTimestampId(time);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(kept, ec))) {
      if (status == ReadStatus::TooLarge) {
        // Too large to hold in memory here: a byte copy by the file system instead.
        fs::copy_file(path, kept, ec);
        if (ec) {
          if (error != nullptr) {
            *error = ec.message();
          }
          return std::nullopt;
        }
        return kept;
      }
      WriteResult written = writeFileAtomically(kept, text);
      if (!written) {
        if (error != nullptr) {
          *error = written.error;
        }
        return std::nullopt;
      }
      return kept;
    }
    time += std::chrono::milliseconds(1);
  }
  if (error != nullptr) {
    *error = "no free name for the kept copy";
  }
  return std::nullopt;
}

std::size_t removeStaleTempFiles(const fs::path& folder) {
  std::size_t removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const auto owner = tempFileOwner(name);
    if (!owner || *owner == ::getpid() || processRuns(*owner)) {
      continue;  // not a temp file, or its writer may still be busy with it
    }
    std::error_code removeError;
    if (fs::remove(it->path(), removeError)) {
      ++removed;
      log::trace("removed stale temporary file " + it->path().string());
    }
  }
  return removed;
}

}  // namespace zr::profiles
