/*
 * Reads and writes small INI files without QSettings. load() reads the file with a size cap, vets
 * it with isReadableIniText, and parses it into an ordered list of "GROUP/KEY" and value pairs;
 * content that cannot be used is renamed aside. The accessors work only on that list, and a key
 * without a slash belongs to General. serialised() turns the list back into QSettings-style
 * escaped text, and save() writes that text atomically after creating the folder.
 */
#include "shell/settings_file.h"

#include <QStringDecoder>
#include <algorithm>
#include <filesystem>

#include "core/profiles/data_folders.h"
#include "core/profiles/json_file.h"
#include "core/util/file_read.h"
#include "core/util/log.h"

namespace zr::shell {

namespace {

const QString kGeneral = QStringLiteral("General");

// Any slash means the key already names its group: "lang" becomes "General/lang", while "Ui/skin"
// stays as given.
QString fullKey(const QString& key) {
  return key.contains(QLatin1Char('/')) ? key : kGeneral + QLatin1Char('/') + key;
}

// Characters that escapedKey copies unchanged; any other character, including '/' and spaces, is
// percent-encoded.
bool plainKeyChar(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
         (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
         c == QLatin1Char('-') || c == QLatin1Char('.');
}

// "%XX" for each byte of a character outside the plain ones, as QSettings writes keys.
QString escapedKey(const QString& key) {
  QString out;
  for (const QChar c : key) {
    if (plainKeyChar(c)) {
      out += c;
      continue;
    }
    // Each UTF-8 byte becomes its own escape: a space gives "%20", and 'é' (bytes C3 A9) gives
    // "%C3%A9".
    for (const char byte : QString(c).toUtf8()) {
      out += QStringLiteral("%%1")
                 .arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0'))
                 .toUpper();
    }
  }
  return out;
}

QString unescapedKey(const QString& key) {
  // Undoes escapedKey: %XX sequences become bytes, which are then read as UTF-8. Text without '%'
  // comes back unchanged.
  return QString::fromUtf8(QByteArray::fromPercentEncoding(key.toUtf8()));
}

// Plain text stays as it is; anything QSettings would misread is quoted with its escapes.
QString escapedValue(const QString& value) {
  // Reading trims each line, so leading or trailing whitespace survives only inside quotes.
  bool quote = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
  for (const QChar c : value) {
    if (c == QLatin1Char(';') || c == QLatin1Char(',') || c == QLatin1Char('=') ||
        c == QLatin1Char('"') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) {
      quote = true;
    }
  }
  if (!quote) {
    return value;
  }
  QString out = QStringLiteral("\"");
  for (const QChar c : value) {
    if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
      out += QLatin1Char('\\');
      out += c;
    } else if (c == QLatin1Char('\n')) {
      out += QStringLiteral("\\n");
    } else if (c == QLatin1Char('\t')) {
      out += QStringLiteral("\\t");
    } else if (c == QLatin1Char('\r')) {
      out += QStringLiteral("\\r");
    } else if (c.category() == QChar::Other_Control) {
      // Hex without padding: U+0001 is written as "\x1", and unescapedValue reads up to four hex
      // digits back.
      out += QStringLiteral("\\x%1").arg(c.unicode(), 0, 16);
    } else {
      out += c;
    }
  }
  return out + QLatin1Char('"');
}

// The value part of a line: quoted pieces and backslash escapes, as QSettings reads them.
QString unescapedValue(const QString& line) {
  // A double quote is dropped rather than copied. A backslash escapes the next character: \n, \t
  // and \r become those characters, \x reads hex, and any other character is kept, so "\\" gives
  // one backslash. A backslash at the very end is kept as it is.
  const QString raw = line.trimmed();
  QString out;
  bool inQuotes = false;
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const QChar c = raw.at(i);
    if (c == QLatin1Char('"')) {
      inQuotes = !inQuotes;
    } else if (c == QLatin1Char('\\') && i + 1 < raw.size()) {
      const QChar next = raw.at(++i);
      if (next == QLatin1Char('n')) {
        out += QLatin1Char('\n');
      } else if (next == QLatin1Char('t')) {
        out += QLatin1Char('\t');
      } else if (next == QLatin1Char('r')) {
        out += QLatin1Char('\r');
      } else if (next == QLatin1Char('x')) {
        // Reads at most four hex digits after the 'x': "\x41" gives 'A'. With no digits, the empty
        // number converts to 0.
        qsizetype end = i + 1;
        while (end < raw.size() && end < i + 5 &&
               QStringLiteral("0123456789abcdefABCDEF").contains(raw.at(end))) {
          ++end;
        }
        out += QChar(raw.mid(i + 1, end - i - 1).toUShort(nullptr, 16));
        i = end - 1;
      } else {
        out += next;
      }
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// Accepts only text with no NUL byte and valid UTF-8, where every line is blank, a ';' or '#'
// comment, a bracketed section with something inside, or has '=' after at least one character. An
// empty file passes.
bool isReadableIniText(const QByteArray& bytes) {
  if (bytes.contains('\0')) {
    return false;
  }
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder.decode(bytes);
  if (decoder.hasError()) {
    return false;
  }
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (QString line : lines) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) {
      continue;
    }
    if (line.startsWith(QLatin1Char('['))) {
      // "[]" fails because its size is 2; "[a]" passes.
      if (!line.endsWith(QLatin1Char(']')) || line.size() < 3) {
        return false;
      }
      continue;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // -1 (no '=') and 0 (an empty key) both reject the whole file.
    if (equals <= 0) {
      return false;
    }
  }
  return true;
}

QList<QPair<QString, QString>> IniFile::parse(const QByteArray& bytes) {
  QList<QPair<QString, QString>> entries;
  QString group = kGeneral;
  for (QString line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) {
      continue;
    }
    // Lines that isReadableIniText would reject are skipped here instead, so parse never fails.
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      group = unescapedKey(line.mid(1, line.size() - 2).trimmed());
      continue;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals <= 0) {
      continue;
    }
    // After "[Ui]", the line "skin=dark" gives ("Ui/skin", "dark"); lines before any header go
    // under General.
    const QString key = group + QLatin1Char('/') + unescapedKey(line.left(equals).trimmed());
    const QString value = unescapedValue(line.mid(equals + 1));
    // A key given twice: the last one counts, as for QSettings.
    entries.removeIf([&key](const auto& entry) { return entry.first == key; });
    entries.append({key, value});
  }
  return entries;
}

IniFile::IniFile(QString path) : path_(std::move(path)) {
  load();
}

void IniFile::load() {
  const std::filesystem::path file = path_.toStdString();
  util::FileRead read = util::readRegularFile(file, static_cast<std::uintmax_t>(kMaxBytes));
  switch (read.status) {
    case util::FileReadStatus::Missing:
      state_ = ReadState::Missing;
      return;
    case util::FileReadStatus::NotRegular:
      state_ = ReadState::NotAFile;
      problem_ = QString::fromStdString(read.error);
      log::warning("settings file " + file.string() + " is " + read.error + "; defaults used");
      return;
    case util::FileReadStatus::IoError:
      state_ = ReadState::Unreadable;
      problem_ = QString::fromStdString(read.error);
      log::warning("settings file " + file.string() + " cannot be read (" + read.error +
                   "); defaults used and the file left as it is");
      return;
    // Too large is treated like content that is not INI: problem_ is set and the break leads to
    // keeping the file aside.
    case util::FileReadStatus::TooLarge:
      problem_ = QString::fromStdString(read.error);
      break;
    case util::FileReadStatus::Ok: {
      const QByteArray bytes(read.bytes.data(), static_cast<qsizetype>(read.bytes.size()));
      if (isReadableIniText(bytes)) {
        entries_ = parse(bytes);
        state_ = ReadState::Read;
        return;
      }
      problem_ = QStringLiteral("not INI text");
      break;
    }
  }
  // Content that was read (or measured) and is no settings file: kept for a look.
  state_ = ReadState::KeptAside;
  std::string error;
  // If renaming fails, state_ is still KeptAside and keptAside_ stays empty; save() then writes
  // over the path, because it refuses only Unreadable.
  if (auto kept = profiles::keepCorruptFile(file, &error)) {
    keptAside_ = QString::fromStdString(kept->string());
    log::warning("settings file " + file.string() + " could not be used (" +
                 problem_.toStdString() + "); kept as " + kept->string() + ", defaults used");
  } else {
    log::warning("settings file " + file.string() + " could not be used or kept aside: " + error);
  }
}

bool IniFile::contains(const QString& key) const {
  const QString full = fullKey(key);
  return std::any_of(entries_.begin(), entries_.end(),
                     [&full](const auto& entry) { return entry.first == full; });
}

// Returns the first match; parse and setValue keep at most one entry per full key.
QString IniFile::value(const QString& key, const QString& fallback) const {
  const QString full = fullKey(key);
  for (const auto& entry : entries_) {
    if (entry.first == full) {
      return entry.second;
    }
  }
  return fallback;
}

void IniFile::setValue(const QString& key, const QString& value) {
  const QString full = fullKey(key);
  for (auto& entry : entries_) {
    if (entry.first == full) {
      entry.second = value;
      return;
    }
  }
  // A new key goes to the end, so it is written after the keys already in its group.
  entries_.append({full, value});
}

void IniFile::remove(const QString& key) {
  const QString full = fullKey(key);
  entries_.removeIf([&full](const auto& entry) { return entry.first == full; });
}

QByteArray IniFile::serialised() const {
  // Groups in the order they first appear, each key under its own group.
  QStringList groups;
  for (const auto& entry : entries_) {
    // The text before the first '/' is the group; every stored key has a slash because of fullKey
    // and parse. For example, General/a and Ui/b give "[General]\na=…\n\n[Ui]\nb=…\n".
    const QString group = entry.first.section(QLatin1Char('/'), 0, 0);
    if (!groups.contains(group)) {
      groups.append(group);
    }
  }
  QString text;
  for (const QString& group : groups) {
    if (!text.isEmpty()) {
      text += QLatin1Char('\n');
    }
    text += QLatin1Char('[') + escapedKey(group) + QStringLiteral("]\n");
    for (const auto& entry : entries_) {
      if (entry.first.section(QLatin1Char('/'), 0, 0) == group) {
        text += escapedKey(entry.first.section(QLatin1Char('/'), 1)) + QLatin1Char('=') +
                escapedValue(entry.second) + QLatin1Char('\n');
      }
    }
  }
  return text.toUtf8();
}

bool IniFile::save(QString* error) const {
  const auto fail = [&](const QString& why) {
    log::warning("settings file " + path_.toStdString() + ": " + why.toStdString());
    if (error != nullptr) {
      *error = why;
    }
    return false;
  };
  // A file that exists but could not be read is never replaced with defaults. Missing, NotAFile
  // and KeptAside all go on to write.
  if (state_ == ReadState::Unreadable) {
    return fail(QStringLiteral("not written: it could not be read (%1)").arg(problem_));
  }
  const std::filesystem::path file = path_.toStdString();
  std::string folderError;
  if (!profiles::ensureFolder(file.parent_path(), &folderError)) {
    return fail(QString::fromStdString(folderError));
  }
  const QByteArray bytes = serialised();
  const profiles::WriteResult written = profiles::writeFileAtomically(
      file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (!written) {
    return fail(QString::fromStdString(written.error));
  }
  return true;
}

}  // namespace zr::shell
