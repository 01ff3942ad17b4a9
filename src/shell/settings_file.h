#pragma once
// Small INI files of the window ("settings.ini" for the language and the SDK switch, "main.ini"
// for the skin), read and written by the program itself rather than through QSettings, which
// opens the path as it finds it (a pipe blocks it, /dev/zero fills memory) and writes through
// a symbolic link into whatever it points at.
//
//   IniFile file(path);        reads the file at once: non-blocking, regular files only, at
//                              most kMaxBytes. What was found is readState():
//                                Read        the file's keys are loaded
//                                Missing     no file: defaults
//                                KeptAside   content that is no INI text (binary bytes, invalid
//                                            UTF-8, stray lines) or too large: renamed to
//                                            "<name>.corrupt-<time>" (keptAside()), defaults
//                                NotAFile    a pipe, device or folder: defaults; a save replaces
//                                            the name with a file
//                                Unreadable  an I/O error (too many open files, EIO, no
//                                            permission): defaults, and save() refuses, so a
//                                            file that may be fine is never overwritten
//   value(key) / contains / setValue / remove   keys are "GROUP/KEY", or "KEY" for [General]
//   save(&error)               the whole file through the atomic write of the data files:
//                              temporary file 0600, fsync, rename; a symbolic link at the path
//                              is replaced, never written through; missing folders are made
//                              0700
//
// The text is the one QSettings writes for plain values (keys %-escaped, values quoted when
// they need it), so files of earlier versions read as before.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace zr::shell {

bool isReadableIniText(const QByteArray& bytes);

class IniFile {
 public:
  // Settings files are a few lines; anything this large is not one of ours.
  static constexpr qint64 kMaxBytes = 1 << 20;

  enum class ReadState { Read, Missing, KeptAside, NotAFile, Unreadable };

  explicit IniFile(QString path);

  ReadState readState() const { return state_; }
  // Plain words for a state other than Read and Missing (for the log and the tests).
  const QString& problem() const { return problem_; }
  const QString& keptAside() const { return keptAside_; }
  const QString& path() const { return path_; }

  bool contains(const QString& key) const;
  QString value(const QString& key, const QString& fallback = {}) const;
  void setValue(const QString& key, const QString& value);
  void setValue(const QString& key, qint64 value) { setValue(key, QString::number(value)); }
  void remove(const QString& key);

  bool save(QString* error = nullptr) const;

  // The file's text as save() writes it.
  QByteArray serialised() const;
  // Keys and values of INI text (as isReadableIniText accepts it).
  static QList<QPair<QString, QString>> parse(const QByteArray& bytes);

 private:
  void load();

  QString path_;
  ReadState state_ = ReadState::Missing;
  QString problem_;
  QString keptAside_;
  QList<QPair<QString, QString>> entries_;  // "GROUP/KEY" -> value, in file order
};

}  // namespace zr::shell
