/*
 * Scans the .desktop files of the given folders in order and reads Name, Icon and Exec from the
 * [Desktop Entry] group only. Each entry is stored in a hash under two keys: the program its Exec
 * line starts and the file's base name. A key is inserted only if absent, so an entry from an
 * earlier folder beats a later one. find() is a plain, exact lookup in that hash.
 */
#include "shell/desktop_programs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace zr::shell {

namespace {

// Entries are small; anything larger is not one.
constexpr qint64 kMaxEntryBytes = 64 * 1024;

// The program an Exec line starts: its first word, skipping "env" and its NAME=value words,
// without quotes and folder.
QString programOfExec(const QString& exec) {
  // Words are split on single spaces and quotes are stripped per word, so a quoted path with
  // spaces is cut up. For `env LANG=C "/opt/game/run" --x`, "env" and "LANG=C" are skipped and
  // "run" is returned.
  const QStringList words = exec.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  bool afterEnv = false;
  for (QString word : words) {
    word.remove(QLatin1Char('"'));
    if (word == QLatin1String("env")) {
      afterEnv = true;
      continue;
    }
    if (afterEnv && word.contains(QLatin1Char('='))) {
      continue;
    }
    return QFileInfo(word).fileName();
  }
  // An empty Exec gives an empty key, so only the file's base name is used for that entry.
  return {};
}

}  // namespace

QIcon DesktopProgram::loadIcon() const {
  if (icon.isEmpty()) {
    return {};
  }
  // An absolute path is loaded as an icon file; anything else is looked up in the icon theme.
  if (QFileInfo(icon).isAbsolute()) {
    return QIcon(icon);
  }
  return QIcon::fromTheme(icon);
}

DesktopPrograms::DesktopPrograms()
    : DesktopPrograms(QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {}

DesktopPrograms::DesktopPrograms(const QStringList& folders) {
  read(folders);
}

void DesktopPrograms::read(const QStringList& folders) {
  for (const QString& folder : folders) {
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable);
    for (const QFileInfo& info : files) {
      // Oversized files are skipped by their size, before any reading.
      if (info.size() > kMaxEntryBytes) {
        continue;
      }
      QFile file(info.filePath());
      if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        continue;
      }
      DesktopProgram entry;
      QString exec;
      bool inEntry = false;
      bool sawEntry = false;
      const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
      for (const QString& line : lines) {
        // Every group header resets inEntry, so keys in other groups, such as action groups, are
        // ignored.
        if (line.startsWith(QLatin1Char('['))) {
          inEntry = line.trimmed() == QLatin1String("[Desktop Entry]");
          sawEntry = sawEntry || inEntry;
          continue;
        }
        if (!inEntry) {
          continue;
        }
        // "Name[xx]=" lines do not match "Name=", so the untranslated name is kept; a repeated key
        // overwrites the earlier one.
        if (line.startsWith(QLatin1String("Name="))) {
          entry.name = line.mid(5).trimmed();
        } else if (line.startsWith(QLatin1String("Icon="))) {
          entry.icon = line.mid(5).trimmed();
        } else if (line.startsWith(QLatin1String("Exec="))) {
          exec = line.mid(5).trimmed();
        }
      }
      // Files with no [Desktop Entry] group add nothing.
      if (!sawEntry) {
        continue;  // not a desktop entry
      }
      // For "org.example.Game.desktop" the base name is "org.example.Game". When both keys are
      // equal, contains() skips the second insert.
      for (const QString& key : {programOfExec(exec), info.completeBaseName()}) {
        // The first folder (the user's own) wins.
        if (!key.isEmpty() && !byProgram_.contains(key)) {
          byProgram_.insert(key, entry);
        }
      }
    }
  }
}

// The match is exact and case-sensitive.
std::optional<DesktopProgram> DesktopPrograms::find(const QString& program) const {
  const auto it = byProgram_.constFind(program);
  if (it == byProgram_.constEnd()) {
    return std::nullopt;
  }
  return *it;
}

}  // namespace zr::shell
