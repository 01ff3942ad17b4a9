/*
 * Keeps a simulated product's firmware memory in a text file between runs. serialise writes a
 * header, the product line, one line per kRegions entry (name, byte count, lowercase hex) and a
 * check line hashing all text before it. parseInto checks the same parts in turn: check line,
 * header, product, each region's size and digits, and no trailing text. It copies into the
 * firmware only after every region has parsed. loadInto and save record the firmware's memory
 * revision, so saveIfChanged writes only after the revision moves. save writes to a unique
 * temporary file and renames it over the real one.
 */
#include "sim/sim_memory_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace zr::sim {
namespace {

// parseInto requires the first line to equal this text exactly, so changing it makes every
// existing file unusable.
constexpr std::string_view kHeader = "zr-keyboard simulated device memory 1";
// A memory file is a few tens of KiB; anything much larger is not one.
constexpr std::size_t kMaxFileSize = 4 * 1024 * 1024;

// Pairs a region's line name with the CommandFirmware accessor returning that region's bytes by
// reference, so one table drives both writing and reading.
struct Region {
  std::string_view name;
  std::vector<uint8_t>& (CommandFirmware::*memory)();
};

// The key table kept is the one the host wrote (the assignments); the firmware answers "read
// key table" with its factory table, which is never stored.
constexpr std::array<Region, 5> kRegions = {{
    {"settings", &CommandFirmware::settings},
    {"keys", &CommandFirmware::keyTable},
    {"lights", &CommandFirmware::indexedData},
    {"macros", &CommandFirmware::macroMemory},
    {"firekeys", &CommandFirmware::fireKeyMemory},
}};

// Hashes byte by byte, xoring the byte in and then multiplying, wrapping modulo 2^64; each char is
// widened as unsigned so bytes above 0x7F hash alike wherever char is signed.
std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

// Always 16 lowercase hex digits with leading zeros, e.g. 255 gives "00000000000000ff", so the
// check line can be compared as text.
std::string hex64(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// Accepts lowercase only, as serialise writes; "A".."F" give -1 and make the file unusable.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

// Splits off the next line (without its '\n'); false at the end of the text.
bool nextLine(std::string_view& text, std::string_view& line) {
  // A text ending in '\n' yields no empty last line: after "a\n" gives "a", text is empty and the
  // next call returns false; a last line without '\n' is still returned.
  if (text.empty()) {
    return false;
  }
  const std::size_t end = text.find('\n');
  line = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  return true;
}

// Reads a regular file of at most kMaxFileSize bytes; nullopt with *why otherwise (errno-like
// ENOENT reported through *missing).
std::optional<std::string> readSmallFile(const fs::path& path, bool* missing, std::string* why) {
  *missing = false;
  // With O_NOFOLLOW a symlink fails to open, and O_NONBLOCK keeps a FIFO from blocking the open;
  // the regular-file check below then refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      *missing = true;
    }
    *why = std::strerror(errno);
    return std::nullopt;
  }
  std::string text;
  struct stat info {};
  // The type and size come from fstat on the open descriptor, so the checks and the read refer to
  // the same file.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    *why = "not a regular file";
  } else if (static_cast<std::uint64_t>(info.st_size) > kMaxFileSize) {
    *why = "larger than a memory file can be";
  } else {
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
      // A read interrupted by a signal is retried; a zero return before the fstat size is reached
      // is reported as the file having shrunk.
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        *why = n < 0 ? std::strerror(errno) : "the file became shorter while read";
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    if (done == text.size()) {
      ::close(fd);
      return text;
    }
  }
  ::close(fd);
  return std::nullopt;
}

// Local time to the second, as year-month-day, a dash, then hour-minute-second.
std::string timeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Loops because write may take only part of the bytes; a failed or zero-length write returns
// false.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

// Each variable counts only if it is set, non-empty and absolute; otherwise the next one is tried,
// in the order below.
std::optional<fs::path> simulatorMemoryFolder() {
  const auto absolute = [](const char* name) -> std::optional<fs::path> {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0' || value[0] != '/') {
      return std::nullopt;
    }
    return fs::path(value);
  };
  // The override is used as given, without the subfolder the others get.
  if (auto own = absolute("ZR_SIM_STATE_DIR")) {
    return own;
  }
  if (auto runtime = absolute("XDG_RUNTIME_DIR")) {
    return *runtime / "zr-keyboard" / "simulator";
  }
  if (auto cache = absolute("XDG_CACHE_HOME")) {
    return *cache / "ZR Keyboard" / "simulator";
  }
  if (auto home = absolute("HOME")) {
    return *home / ".cache" / "ZR Keyboard" / "simulator";
  }
  return std::nullopt;
}

// Cable and receiver variants share one file, so a device keeps its memory when moved between
// them; the return after the switch covers values outside the listed enumerators.
std::string memoryFileName(SimProduct product) {
  switch (product) {
    case SimProduct::Keyboard:
    case SimProduct::KeyboardReceiver:
      return "keyboard.memory";
    case SimProduct::Mouse:
    case SimProduct::MouseReceiver:
      return "mouse.memory";
    case SimProduct::Pad:
      return "pad.memory";
    case SimProduct::Headset:
      return "headset.memory";
  }
  return "device.memory";
}

SimMemoryFile::SimMemoryFile(fs::path folder, SimProduct product)
    : folder_(std::move(folder)), path_(folder_ / memoryFileName(product)) {
  // The receiver's device is the same device as on its cable.
  const std::string file = memoryFileName(product);
  // The part before the '.', e.g. "keyboard", is written on the product line and must match when
  // the file is read back.
  productName_ = file.substr(0, file.find('.'));
}

std::string SimMemoryFile::serialise(std::string_view productName, CommandFirmware& firmware) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text += kHeader;
  text += "\nproduct ";
  text += productName;
  text += '\n';
  // Regions are written in kRegions order, the order parseInto reads them.
  for (const Region& region : kRegions) {
    const std::vector<uint8_t>& bytes = (firmware.*region.memory)();
    text += region.name;
    text += ' ';
    text += std::to_string(bytes.size());
    text += ' ';
    for (const uint8_t byte : bytes) {
      // High nibble first, e.g. 0x3C gives "3c".
      text += kDigits[byte >> 4];
      text += kDigits[byte & 0x0F];
    }
    text += '\n';
  }
  // The hash covers everything up to and including the newline before "check ", the same span
  // parseInto hashes.
  text += "check " + hex64(fnv1a(text)) + "\n";
  return text;
}

bool SimMemoryFile::parseInto(std::string_view text, std::string_view productName,
                              CommandFirmware& firmware, std::string* why) {
  // The last occurrence is taken, and it must start the text or a line.
  const std::size_t checkAt = text.rfind("check ");
  if (checkAt == std::string_view::npos || (checkAt > 0 && text[checkAt - 1] != '\n')) {
    *why = "it has no check line";
    return false;
  }
  // 6 is the length of "check "; one trailing newline is dropped, so a last line without it still
  // matches.
  std::string_view checkLine = text.substr(checkAt + 6);
  if (!checkLine.empty() && checkLine.back() == '\n') {
    checkLine.remove_suffix(1);
  }
  // The hash is checked first, so the later checks see only text as serialise wrote it or text
  // whose check was rewritten too.
  if (checkLine != hex64(fnv1a(text.substr(0, checkAt)))) {
    *why = "its check does not match (the file was changed or cut short)";
    return false;
  }
  std::string_view rest = text.substr(0, checkAt);
  std::string_view line;
  if (!nextLine(rest, line) || line != kHeader) {
    *why = "it is not a simulated device's memory file";
    return false;
  }
  if (!nextLine(rest, line) || line != "product " + std::string(productName)) {
    *why = "it holds another product's memory";
    return false;
  }
  std::array<std::vector<uint8_t>, kRegions.size()> read;
  for (std::size_t i = 0; i < kRegions.size(); ++i) {
    const Region& region = kRegions[i];
    // The expected size comes from the firmware's current region, so a file with regions of other
    // sizes is refused rather than resized.
    const std::size_t expected = (firmware.*region.memory)().size();
    // E.g. a 3-byte settings region needs a line starting "settings 3 " followed by exactly 6 hex
    // digits.
    const std::string prefix = std::string(region.name) + " " + std::to_string(expected) + " ";
    if (!nextLine(rest, line) || !line.starts_with(prefix)) {
      *why = "its " + std::string(region.name) + " are missing or of another size";
      return false;
    }
    const std::string_view digits = line.substr(prefix.size());
    if (digits.size() != expected * 2) {
      *why = "its " + std::string(region.name) + " are cut short";
      return false;
    }
    read[i].resize(expected);
    for (std::size_t b = 0; b < expected; ++b) {
      const int high = hexDigit(digits[2 * b]);
      const int low = hexDigit(digits[2 * b + 1]);
      if (high < 0 || low < 0) {
        *why = "its " + std::string(region.name) + " hold something other than hex digits";
        return false;
      }
      read[i][b] = static_cast<uint8_t>((high << 4) | low);
    }
  }
  // Anything after the last region line, even one extra empty line, is refused.
  if (!rest.empty()) {
    *why = "it holds more than a memory file does";
    return false;
  }
  // The staged bytes are moved in only now, so a failure part way through leaves the firmware as
  // it was.
  for (std::size_t i = 0; i < kRegions.size(); ++i) {
    (firmware.*kRegions[i].memory)() = std::move(read[i]);
  }
  return true;
}

SimMemoryFile::Load SimMemoryFile::loadInto(CommandFirmware& firmware, std::string* note) {
  // Taken before reading, so after a missing or unusable file nothing is saved until the
  // firmware's memory changes.
  savedRevision_ = firmware.memoryRevision();
  bool missing = false;
  std::string why;
  const std::optional<std::string> text = readSmallFile(path_, &missing, &why);
  // Only ENOENT counts as missing; any other open failure, such as a permission error, is handled
  // as unusable and the file is renamed aside.
  if (missing) {
    return Load::Missing;
  }
  if (text && parseInto(*text, productName_, firmware, &why)) {
    return Load::Loaded;
  }
  // The file is renamed, not deleted; if the rename fails, the note says the file will be replaced
  // at the next change.
  const fs::path kept = path_.string() + ".unusable-" + timeStamp();
  std::error_code ec;
  fs::rename(path_, kept, ec);
  if (note != nullptr) {
    *note = "the simulated " + productName_ + "'s memory file " + path_.string() +
            " cannot be used (" + why + "); " +
            (ec ? "it is replaced at the next change" : "it was kept as " + kept.string()) +
            " and the " + productName_ + " starts from its own settings";
  }
  return Load::Unusable;
}

bool SimMemoryFile::saveIfChanged(CommandFirmware& firmware, std::string* error) {
  if (firmware.memoryRevision() == savedRevision_) {
    return true;
  }
  return save(firmware, error);
}

bool SimMemoryFile::save(CommandFirmware& firmware, std::string* error) {
  // Taken before writing, so saveIfChanged does not retry a failed save until the memory changes
  // again.
  savedRevision_ = firmware.memoryRevision();
  std::error_code ec;
  fs::create_directories(folder_, ec);
  if (ec) {
    *error = "cannot make " + folder_.string() + ": " + ec.message();
    return false;
  }
  // Narrowing the folder to owner-only is best effort; its error code is not checked.
  fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace, ec);
  // A name no other writer (thread or process) uses at the same time.
  static std::atomic<unsigned> counter{0};
  // The pid and a per-process counter keep concurrent saves, in this process or another, from
  // sharing a name; O_EXCL fails rather than reuse an existing file.
  const fs::path temp = path_.string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                        std::to_string(counter.fetch_add(1));
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = "cannot write " + temp.string() + ": " + std::strerror(errno);
    return false;
  }
  const bool written = writeAll(fd, serialise(productName_, firmware));
  // errno is saved before close, which may overwrite it.
  const int savedErrno = errno;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    ::unlink(temp.c_str());
    *error = "cannot write " + temp.string() + ": " + std::strerror(written ? errno : savedErrno);
    return false;
  }
  // rename replaces the old file in one step, so a reader sees either the old text or the new.
  if (::rename(temp.c_str(), path_.c_str()) != 0) {
    *error = "cannot replace " + path_.string() + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

// std::filesystem::remove reports no error for a file that does not exist, so removing twice
// succeeds.
bool SimMemoryFile::remove(std::string* error) {
  std::error_code ec;
  fs::remove(path_, ec);
  if (ec) {
    *error = "cannot remove " + path_.string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace zr::sim
