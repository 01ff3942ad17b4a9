#pragma once
// The names and icons the desktop gives programs: the ".desktop" files of the applications
// folders (the user's first), read once. A program is found by the file name of the first word
// of an entry's Exec line (after "env NAME=value" words), or by the entry's file name.
//
//   DesktopPrograms programs;              reads the standard folders
//   DesktopPrograms programs(folders);     reads these (tests)
//   programs.find("supertuxkart")          the entry's Name and Icon, if any

#include <QHash>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <optional>

namespace zr::shell {

struct DesktopProgram {
  QString name;  // the entry's Name (the untranslated one)
  QString icon;  // the entry's Icon: a theme name or a path
  QIcon loadIcon() const;
};

class DesktopPrograms {
 public:
  DesktopPrograms();
  explicit DesktopPrograms(const QStringList& folders);
  std::optional<DesktopProgram> find(const QString& program) const;

 private:
  void read(const QStringList& folders);
  QHash<QString, DesktopProgram> byProgram_;
};

}  // namespace zr::shell
