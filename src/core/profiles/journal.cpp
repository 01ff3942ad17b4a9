/*
 * Carries out multi-file changes of one folder through a journal file. runJournal checks a plan's
 * names, finishes any leftover journal, writes the serialised plan atomically as the journal, then
 * replays its steps and removes it. completePendingJournal reads a leftover journal under the
 * folder's FolderLock, parses it back into a plan and replays it the same way. The journal on disk
 * is the only state shared between runs: while it exists, the change still has to be finished.
 */
#include "core/profiles/journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/profiles/folder_lock.h"
#include "core/profiles/json_file.h"
#include "core/util/file_read.h"
#include "core/util/log.h"

namespace zr::profiles {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeader = "ZR-JOURNAL 1\n";
constexpr std::string_view kTrailer = "END\n";

// Rejects names that could reach outside the folder (a slash, "." or ".."), an embedded NUL that
// c_str() would cut short, and the journal's own name, so no step can overwrite or remove the
// journal that drives it.
bool isPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos && name != kJournalFileName;
}

void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// The journal holds whole files, so it is read without the size cap of the JSON reader.
// A journal holds a whole change of a folder's files; 64 MiB is far above any real one.
constexpr std::uintmax_t kMaxJournalBytes = 64u * 1024u * 1024u;

// Non-blocking, regular files only (no symbolic link), capped: a pipe or device named like the
// journal must not hold the load of the folder.
bool readWholeFile(const fs::path& path, std::string* text, std::string* error) {
  util::FileRead read = util::readRegularFile(path, kMaxJournalBytes, util::Symlinks::Refuse);
  if (!read.ok()) {
    *error = read.error;
    return false;
  }
  *text = std::move(read.bytes);
  return true;
}

// Reads "<number> " or "<number>\n" at pos, advancing it.
bool readNumber(std::string_view text, std::size_t* pos, char end, std::size_t* value) {
  std::size_t n = 0;
  std::size_t digits = 0;
  // At most 12 digits are taken, and a 13th fails the step. For example, "12 " with end ' ' yields
  // 12 and leaves pos just after the space.
  while (*pos < text.size() && text[*pos] >= '0' && text[*pos] <= '9') {
    if (++digits > 12) {
      return false;
    }
    n = n * 10 + static_cast<std::size_t>(text[*pos] - '0');
    ++*pos;
  }
  if (digits == 0 || *pos >= text.size() || text[*pos] != end) {
    return false;
  }
  ++*pos;
  *value = n;
  return true;
}

bool readBytes(std::string_view text, std::size_t* pos, std::size_t count, std::string* out) {
  // pos never exceeds text.size() here, so the subtraction cannot wrap. A length that runs past
  // the text fails the step instead of giving a short read.
  if (count > text.size() - *pos) {
    return false;
  }
  out->assign(text.substr(*pos, count));
  *pos += count;
  return true;
}

// Carries out the steps; stops at the first that fails.
bool carryOut(const fs::path& folder, const JournalPlan& plan, std::string* error) {
  for (const JournalPlan::Step& step : plan.steps()) {
    const fs::path target = folder / step.name;
    if (step.kind == JournalPlan::StepKind::Write) {
      const WriteResult written = writeFileAtomically(target, step.content);
      if (!written) {
        *error = written.error;
        return false;
      }
      continue;
    }
    if (writeFaultInjected(WriteStep::Remove, target)) {
      *error = "removing " + target.string() + ": " + std::strerror(EIO);
      return false;
    }
    // A file that is already gone counts as removed, so replaying a journal whose removals were
    // partly done still succeeds.
    if (::unlink(target.c_str()) != 0 && errno != ENOENT) {
      *error = "removing " + target.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  // The removals are made durable before the journal that names them goes away.
  syncFolder(folder);
  return true;
}

JournalResult finish(const fs::path& folder, const JournalPlan& plan) {
  JournalResult result;
  // The journal is already on disk, so even a failure below leaves the change committed. The
  // journal stays, and the next load replays it.
  result.committed = true;
  std::string error;
  if (!carryOut(folder, plan, &error)) {
    result.error = error +
                   "; the change is recorded and will be finished when the folder is "
                   "next loaded";
    log::warning(result.error);
    return result;
  }
  const fs::path journal = folder / kJournalFileName;
  if (writeFaultInjected(WriteStep::Remove, journal)) {
    result.error = "removing " + journal.string() + ": " + std::strerror(EIO);
    return result;
  }
  // The journal is removed only after every step succeeded. If this unlink fails, ok stays false
  // and the next load repeats the whole-file steps, which does no harm.
  if (::unlink(journal.c_str()) != 0 && errno != ENOENT) {
    result.error = "removing " + journal.string() + ": " + std::strerror(errno);
    return result;
  }
  syncFolder(folder);
  result.ok = true;
  return result;
}

}  // namespace

void JournalPlan::write(std::string name, std::string content) {
  steps_.push_back({StepKind::Write, std::move(name), std::move(content)});
}

void JournalPlan::writeJson(std::string name, const Json::Value& value) {
  write(std::move(name), CJsonFile::ToStyledText(value));
}

void JournalPlan::remove(std::string name) {
  steps_.push_back({StepKind::Remove, std::move(name), {}});
}

// Per step the text is "W <name length> <content length>\n<name><content>\n" or "R <name
// length>\n<name>\n", between header and trailer. The lengths mean names and contents need no
// escaping: write("a", "xy") gives "W 1 2\naxy\n".
std::string JournalPlan::serialise() const {
  std::string text(kHeader);
  for (const Step& step : steps_) {
    if (step.kind == StepKind::Write) {
      text += "W " + std::to_string(step.name.size()) + " " + std::to_string(step.content.size()) +
              "\n" + step.name + step.content + "\n";
    } else {
      text += "R " + std::to_string(step.name.size()) + "\n" + step.name + "\n";
    }
  }
  text += kTrailer;
  return text;
}

bool JournalPlan::parse(std::string_view text, JournalPlan* plan, std::string* error) {
  plan->steps_.clear();
  auto bad = [error](std::string what) {
    *error = "malformed journal: " + std::move(what);
    return false;
  };
  if (text.substr(0, kHeader.size()) != kHeader) {
    return bad("no header");
  }
  std::size_t pos = kHeader.size();
  while (pos < text.size()) {
    // The trailer must be exactly the rest of the text. Bytes after END\n make the next round fail
    // as a bad step, and text that ends without the trailer reaches the end-marker error.
    if (text.substr(pos) == kTrailer) {
      return true;
    }
    if (text.size() - pos < 2 || text[pos + 1] != ' ') {
      return bad("step " + std::to_string(plan->steps_.size() + 1));
    }
    const char kind = text[pos];
    pos += 2;
    Step step;
    std::size_t nameLength = 0;
    std::size_t contentLength = 0;
    if (kind == 'W') {
      step.kind = StepKind::Write;
      if (!readNumber(text, &pos, ' ', &nameLength) ||
          !readNumber(text, &pos, '\n', &contentLength) ||
          !readBytes(text, &pos, nameLength, &step.name) ||
          !readBytes(text, &pos, contentLength, &step.content)) {
        return bad("write step " + std::to_string(plan->steps_.size() + 1));
      }
    } else if (kind == 'R') {
      step.kind = StepKind::Remove;
      if (!readNumber(text, &pos, '\n', &nameLength) ||
          !readBytes(text, &pos, nameLength, &step.name)) {
        return bad("removal step " + std::to_string(plan->steps_.size() + 1));
      }
    } else {
      return bad("unknown step kind");
    }
    // Tracing "W 1 2\naxy\n": both numbers are read, the name "a" and the content "xy" are taken
    // by length, and the final newline is checked here.
    if (pos >= text.size() || text[pos] != '\n') {
      return bad("step " + std::to_string(plan->steps_.size() + 1) + " not terminated");
    }
    ++pos;
    // A journal naming a file outside the folder fails as malformed, so none of its steps are
    // carried out.
    if (!isPlainFileName(step.name)) {
      return bad("file name \"" + step.name + "\" is not inside the folder");
    }
    plan->steps_.push_back(std::move(step));
  }
  return bad("no end marker");
}

JournalResult runJournal(const fs::path& folder, const JournalPlan& plan) {
  JournalResult result;
  for (const auto& step : plan.steps()) {
    // Names are checked before anything is written, so a bad plan fails with every file as it was.
    if (!isPlainFileName(step.name)) {
      result.error = "internal error: \"" + step.name + "\" is not a file of the folder";
      return result;
    }
  }
  // An older journal is finished first, since writing the new one would replace it and lose its
  // steps. The FolderLock that completePendingJournal takes nests inside the caller's, because
  // both are held by this thread.
  if (JournalResult pending = completePendingJournal(folder); !pending) {
    result.error = "an earlier change could not be finished: " + pending.error;
    return result;
  }
  // The commit point: once this file is complete on disk, the operation happens.
  const WriteResult written = writeFileAtomically(folder / kJournalFileName, plan.serialise());
  if (!written) {
    result.error = written.error;
    return result;
  }
  return finish(folder, plan);
}

JournalResult completePendingJournal(const fs::path& folder) {
  JournalResult result;
  const fs::path journal = folder / kJournalFileName;
  std::error_code ec;
  // The first check, made without the lock, keeps the usual case of no journal cheap.
  if (!fs::exists(fs::symlink_status(journal, ec))) {
    result.ok = true;
    return result;
  }
  FolderLock lock(folder);
  if (!fs::exists(fs::symlink_status(journal, ec))) {  // finished by another process meanwhile
    result.ok = true;
    return result;
  }
  std::string text;
  std::string readError;
  if (!readWholeFile(journal, &text, &readError)) {
    result.error = "cannot read " + journal.string() + ": " + readError;
    return result;
  }
  JournalPlan plan;
  std::string error;
  if (!JournalPlan::parse(text, &plan, &error)) {
    // Never written by this program (the journal appears whole or not at all): keep it for a
    // look and go on without it.
    auto kept = keepCorruptFile(journal, &error);
    result.error = journal.string() + ": " + error +
                   (kept ? "; kept as " + kept->string() : "; it could not be kept aside");
    log::warning(result.error);
    // Once the bad journal is moved aside, ok is true so loading can go on, while error still
    // informs the user. committed stays false because no step ran.
    result.ok = kept.has_value();
    return result;
  }
  log::warning("finishing an interrupted change in " + folder.string());
  return finish(folder, plan);
}

FolderRecovery recoverFolder(const fs::path& folder) {
  FolderRecovery recovery;
  const JournalResult journal = completePendingJournal(folder);
  // journalCompleted is true only when a journal was found and replayed to its end; when there is
  // no journal, ok is true and committed is false.
  recovery.journalCompleted = journal.ok && journal.committed;
  // An error is passed on even when ok is true, as with a malformed journal that was kept aside.
  if (!journal.ok || !journal.error.empty()) {
    recovery.error = journal.error;
  }
  recovery.tempFilesRemoved = removeStaleTempFiles(folder);
  return recovery;
}

}  // namespace zr::profiles
