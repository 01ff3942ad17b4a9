#pragma once
// Journalled operations: changes to several files of one folder that happen all or not at all.
//
// An operation that rewrites several files (deleting a macro repairs every profile; deleting a
// profile rewrites the list and removes a file) first writes its whole plan - every file's new
// content, every removal - as one journal file ".journal" in the folder (atomically, synced).
// Once that file exists the operation counts as done: its steps are carried out in order and
// the journal is removed. A process killed on the way leaves the journal behind, and the next
// load of the folder carries the steps out again (each step is a whole-file write or a removal,
// so doing one twice is harmless). A failure before the journal is written leaves every file
// as it was.
//
//   JournalPlan            the steps: write(name, bytes), writeJson(name, value), remove(name);
//                          names are plain file names inside the folder
//   runJournal(folder, plan)        commits and carries out a plan; the caller holds the
//                                   folder's FolderLock. A journal left by an earlier run is
//                                   completed first.
//   completePendingJournal(folder)  carries out a journal left behind (takes the lock itself)
//   recoverFolder(folder)           the same, then removes temp files of processes that no
//                                   longer run; every load of a folder starts with it

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include <json/value.h>

namespace zr::profiles {

class JournalPlan {
 public:
  enum class StepKind { Write, Remove };
  struct Step {
    StepKind kind = StepKind::Write;
    std::string name;
    std::string content;  // for Write
  };

  void write(std::string name, std::string content);
  void writeJson(std::string name, const Json::Value& value);  // styled, as every file is
  void remove(std::string name);

  const std::vector<Step>& steps() const { return steps_; }
  bool empty() const { return steps_.empty(); }

  // The journal's bytes, and the reverse; parse fails on anything malformed.
  std::string serialise() const;
  static bool parse(std::string_view text, JournalPlan* plan, std::string* error);

 private:
  std::vector<Step> steps_;
};

struct JournalResult {
  bool ok = false;         // every step is done and the journal is gone
  bool committed = false;  // the journal was written: the operation will be completed
  std::string error;       // what went wrong, for the user
  explicit operator bool() const { return ok; }
};

inline constexpr const char* kJournalFileName = ".journal";

JournalResult runJournal(const std::filesystem::path& folder, const JournalPlan& plan);

// ok with committed == false when there was no journal to complete.
JournalResult completePendingJournal(const std::filesystem::path& folder);

struct FolderRecovery {
  bool journalCompleted = false;
  std::size_t tempFilesRemoved = 0;
  std::string error;  // a journal that could not be completed
};
FolderRecovery recoverFolder(const std::filesystem::path& folder);

}  // namespace zr::profiles
