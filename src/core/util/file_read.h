#pragma once
// Reading a file the program owns without trusting what is at its path.
//
//   readRegularFile(path, maxBytes) -> FileRead
//
// The file is opened non-blocking (a named pipe cannot hold the open), must be a regular file
// (checked on the open descriptor, so a swap after a check cannot slip through), and is read
// up to maxBytes; a larger file, or one that grows past the cap while being read, is refused
// without reading it whole. A failed open or read is an I/O error (errorCode holds errno): it
// says nothing about the content, so callers report it and leave the file alone; only content
// that was read and cannot be used may be kept aside as corrupt.
//
//   setReadFaultHookForTesting(hook)   makes the open of a chosen path fail with the errno the
//                                      hook returns (0: no fault), as descriptor exhaustion,
//                                      EIO or EACCES would

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace zr::util {

enum class FileReadStatus {
  Ok,          // bytes holds the whole file (maybe empty)
  Missing,     // nothing at the path (ENOENT, ENOTDIR)
  NotRegular,  // a folder, pipe, device or socket
  TooLarge,    // above the cap
  IoError,     // open, fstat or read failed; the content is unknown
};

struct FileRead {
  FileReadStatus status = FileReadStatus::Missing;
  std::string bytes;
  int errorCode = 0;  // errno of an I/O error
  std::string error;  // plain words, empty when Ok

  bool ok() const { return status == FileReadStatus::Ok; }
};

enum class Symlinks { Follow, Refuse };
FileRead readRegularFile(const std::filesystem::path& path, std::uintmax_t maxBytes,
                         Symlinks symlinks = Symlinks::Follow);

// Errno of a failed open for tests; returning 0 lets the open go ahead.
using ReadFaultHook = std::function<int(const std::filesystem::path& path)>;
void setReadFaultHookForTesting(ReadFaultHook hook);

}  // namespace zr::util
