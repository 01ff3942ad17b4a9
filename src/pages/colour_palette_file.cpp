/*
 * Loads and saves the colour window's palette settings as JSON under one root object. readRoot
 * reads a file with a size cap and sorts the outcome into a usable object, absent, unusable
 * content or an I/O error. load tries the user's copy, then the program's default copy, and writes
 * the default into the user's place unless the user's copy hit an I/O error. Each save rereads the
 * user's file and replaces only its own keys, so presets and favourites saved at different times
 * keep each other.
 */
#include "pages/colour_palette_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/profiles/data_folders.h"
#include "core/profiles/json_file.h"
#include "core/util/file_read.h"

namespace zr::pages {
namespace {

constexpr auto kRoot = "coloroptioninfo";
constexpr auto kPresets = "palletDialogcoloroption";
constexpr auto kPresetSelected = "palletDialogcoloroption_selectitem";
constexpr auto kFavourites = "palletDialogcollectcoloroption";
constexpr auto kFavouriteSelected = "palletDialogcollectcoloroption_selectitem";

// Settings files are small; 1 MiB is far above any palette.
constexpr std::uintmax_t kMaxPaletteBytes = 1024 * 1024;

// What was found at the path: nothing usable (missing, a pipe or device), content that is no
// palette (*unreadable: kept aside before a rewrite), or an I/O error (*ioError: the file may
// be fine, so it is neither kept aside nor replaced).
std::optional<QJsonObject> readRoot(const std::filesystem::path& path, bool* unreadable,
                                    bool* ioError) {
  const util::FileRead read = util::readRegularFile(path, kMaxPaletteBytes);
  // The flags are only ever set to true here; callers start them at false.
  switch (read.status) {
    // Missing paths and non-regular files count as absent, with neither flag set.
    case util::FileReadStatus::Missing:
    case util::FileReadStatus::NotRegular:
      return std::nullopt;
    case util::FileReadStatus::IoError:
      *ioError = true;
      return std::nullopt;
    case util::FileReadStatus::TooLarge:
      *unreadable = true;
      return std::nullopt;
    case util::FileReadStatus::Ok:
      break;
  }
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(
      QByteArray(read.bytes.data(), static_cast<qsizetype>(read.bytes.size())), &error);
  // Valid JSON that is not an object, or has no root object, counts as unusable just like broken
  // JSON.
  if (error.error != QJsonParseError::NoError || !document.isObject() ||
      !document.object().value(QLatin1String(kRoot)).isObject()) {
    *unreadable = true;
    return std::nullopt;
  }
  return document.object();
}

// toInt returns fallback for a non-integer value, and any index outside 0 to kSlots-1 falls back
// too: 25 or -1 with fallback 4 gives 4.
int clampedIndex(const QJsonValue& value, int fallback) {
  const int index = value.toInt(fallback);
  return index >= 0 && index < ColourPaletteFile::kSlots ? index : fallback;
}

}  // namespace

ColourPaletteFile::ColourPaletteFile(std::filesystem::path userFile,
                                     std::filesystem::path defaultFile)
    : userFile_(std::move(userFile)), defaultFile_(std::move(defaultFile)) {}

ColourPaletteFile ColourPaletteFile::standard() {
  // Without a program data folder the default path stays empty, which load takes as no default
  // copy.
  const std::filesystem::path data =
      profiles::programDataFolder().value_or(std::filesystem::path());
  return ColourPaletteFile(profiles::userDataRoot() / kFileName,
                           data.empty() ? std::filesystem::path() : data / kFileName);
}

const std::array<QColor, ColourPaletteFile::kSlots>& ColourPaletteFile::presetColours() {
  static const std::array<QColor, kSlots> colours{
      QColor(255, 0, 0),   QColor(255, 64, 0),   QColor(255, 128, 0),   QColor(255, 192, 0),
      QColor(255, 255, 0), QColor(160, 255, 0),  QColor(0, 255, 0),     QColor(0, 255, 128),
      QColor(0, 255, 200), QColor(0, 255, 255),  QColor(0, 160, 255),   QColor(0, 64, 255),
      QColor(0, 0, 255),   QColor(96, 0, 255),   QColor(160, 0, 255),   QColor(255, 0, 255),
      QColor(255, 0, 144), QColor(255, 96, 128), QColor(255, 255, 255), QColor(128, 128, 128)};
  return colours;
}

void ColourPaletteFile::load() {
  bool unreadable = false;
  bool ioError = false;
  std::optional<QJsonObject> root = readRoot(userFile_, &unreadable, &ioError);
  // Unusable content is moved aside before anything can be written over it.
  if (!root && unreadable) {
    keptAside = profiles::keepCorruptFile(userFile_);
  }
  if (!root && !defaultFile_.empty()) {
    bool defaultUnreadable = false;
    bool defaultIoError = false;
    root = readRoot(defaultFile_, &defaultUnreadable, &defaultIoError);
    if (root && !ioError) {  // a copy that could not be read is not replaced
      // The default copy is rewritten as indented JSON of the parsed object, not copied byte for
      // byte.
      const QByteArray bytes = QJsonDocument(*root).toJson(QJsonDocument::Indented);
      std::error_code ec;
      // Folder creation errors are not checked; the atomic write that follows is the step that
      // succeeds or fails.
      std::filesystem::create_directories(userFile_.parent_path(), ec);
      profiles::writeFileAtomically(userFile_, std::string_view(bytes.constData(), bytes.size()));
    }
  }
  if (!root) {
    return;  // the built-in colours and white favourites
  }
  const QJsonObject info = root->value(QLatin1String(kRoot)).toObject();
  // Fallbacks match the member defaults: preset 4 and favourite 0.
  selectedPreset = clampedIndex(info.value(QLatin1String(kPresetSelected)), 4);
  selectedFavourite = clampedIndex(info.value(QLatin1String(kFavouriteSelected)), 0);
  const QJsonArray stored = info.value(QLatin1String(kFavourites)).toArray();
  // Stored entries past kSlots are ignored, and slots with no entry keep their current value.
  for (int i = 0; i < kSlots && i < stored.size(); ++i) {
    const QJsonObject entry = stored.at(i).toObject();
    Favourite& f = favourites[static_cast<std::size_t>(i)];
    // A slot counts as used only when "UserData" is "1" and "color" parses as hexadecimal:
    // "FF00FF00" gives opaque green, anything else leaves the slot white and unused.
    f.used = entry.value(QLatin1String("UserData")).toString() == QLatin1String("1");
    bool ok = false;
    const uint argb = entry.value(QLatin1String("color")).toString().toUInt(&ok, 16);
    f.colour = f.used && ok ? QColor::fromRgb(argb | 0xFF000000U) : QColor(Qt::white);
    f.used = f.used && ok;
  }
}

bool ColourPaletteFile::savePresets() {
  return write(true, false);
}

bool ColourPaletteFile::saveFavourites() {
  return write(false, true);
}

bool ColourPaletteFile::write(bool presets, bool favouritesPart) {
  // Each save reads the whole file, replaces its part and writes the whole file back.
  bool unreadable = false;
  bool ioError = false;
  // A missing or unusable file starts from an empty object, so only the part being saved is
  // written.
  QJsonObject root = readRoot(userFile_, &unreadable, &ioError).value_or(QJsonObject());
  if (ioError) {
    return false;  // its other part is unknown: not rewritten
  }
  if (unreadable) {
    keptAside = profiles::keepCorruptFile(userFile_);
  }
  QJsonObject info = root.value(QLatin1String(kRoot)).toObject();
  if (presets) {
    QJsonArray list;
    for (const QColor& c : presetColours()) {
      // Presets are written as the signed decimal of ARGB: opaque red 0xFFFF0000 becomes "-65536".
      list.append(
          QJsonObject{{QStringLiteral("color"), QString::number(static_cast<qint32>(c.rgba()))}});
    }
    info.insert(QLatin1String(kPresets), list);
    // load reads back only this index; the preset colours themselves come from presetColours().
    info.insert(QLatin1String(kPresetSelected), selectedPreset);
  }
  if (favouritesPart) {
    QJsonArray list;
    for (const Favourite& f : favourites) {
      // Favourites are eight upper-case hex digits of ARGB (white is "FFFFFFFF"), the form load
      // parses back, with "UserData" "1" or empty.
      list.append(QJsonObject{
          {QStringLiteral("color"),
           QStringLiteral("%1").arg(f.colour.rgba(), 8, 16, QLatin1Char('0')).toUpper()},
          {QStringLiteral("UserData"), f.used ? QStringLiteral("1") : QString()}});
    }
    info.insert(QLatin1String(kFavourites), list);
    info.insert(QLatin1String(kFavouriteSelected), selectedFavourite);
  }
  root.insert(QLatin1String(kRoot), info);
  const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
  std::error_code ec;
  std::filesystem::create_directories(userFile_.parent_path(), ec);
  return profiles::writeFileAtomically(userFile_, std::string_view(bytes.constData(), bytes.size()))
      .ok;
}

}  // namespace zr::pages
