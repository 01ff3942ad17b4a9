/*
 * Manages one event file per gun in the user folder, named by gun number. The files are seeded and
 * reset from the program's default folder, and imported or exported as raw bytes through the
 * checked copy helpers. A shot is a run of kEventsPerShot events in the file's Events list.
 * readShot decodes the movement from the run's third and fourth events, and writeShot rewrites the
 * run under a folder lock. Gun and shot numbers are clamped rather than refused. Each operation
 * reports an Outcome with the error, the gun index and any file kept aside.
 */
#include "core/macro/fire_key_store.h"

#include <algorithm>

#include "core/macro/file_copy.h"
#include "core/profiles/data_folders.h"
#include "core/profiles/folder_lock.h"
#include "core/profiles/json_access.h"
#include "core/util/log.h"

namespace zr::macro {

namespace json = profiles::json;

namespace {

Outcome refused(std::string error) {
  Outcome outcome;
  outcome.error = std::move(error);
  return outcome;
}

// ok, error and the kept path come from the write, and index records the gun.
Outcome fromWrite(const profiles::WriteResult& written, int gun) {
  Outcome outcome;
  outcome.ok = written.ok;
  outcome.error = written.error;
  outcome.keptCorrupt = written.keptCorrupt;
  outcome.index = static_cast<std::size_t>(gun);
  return outcome;
}

Json::Value event(std::string_view action, int button, int delay, int type) {
  Json::Value value(Json::objectValue);
  value["Action"] = std::string(action);
  value["Button"] = button;
  value["Delay"] = delay;
  value["Type"] = type;
  return value;
}

}  // namespace

std::string fireKeyFileName(int gun) {
  return "ShootData_" + std::to_string(gun) + ".Shoot";
}

// Out-of-range numbers, negative ones included, become the nearest valid gun rather than an error.
int clampGun(int gun) {
  return std::clamp(gun, 0, kGunCount - 1);
}
int clampShot(int shot) {
  return std::clamp(shot, 0, kShotCount - 1);
}

FireKeyStore::FireKeyStore(fs::path userFolder, std::optional<fs::path> programData)
    : userFolder_(std::move(userFolder)), programData_(std::move(programData)) {}

fs::path FireKeyStore::filePath(int gun) const {
  return userFolder_ / fireKeyFileName(clampGun(gun));
}

// Callers here pass a gun already in range: reset clamps it and ensureFiles loops over valid guns.
Outcome FireKeyStore::copyDefault(int gun) {
  if (!programData_) {
    return refused("the program's default data folder was not found");
  }
  const fs::path source = *programData_ / fireKeyFileName(gun);
  std::string error;
  // The default file is checked like an import, so a broken default is refused rather than copied.
  const auto bytes = readEventFileBytes(source, &error);
  if (!bytes) {
    return refused("default fire-key file: " + error);
  }
  if (!profiles::ensureFolder(userFolder_, &error)) {
    return refused(error);
  }
  return fromWrite(replaceFileBytes(filePath(gun), *bytes), gun);
}

Outcome FireKeyStore::ensureFiles() {
  Outcome result;
  result.ok = true;
  for (int gun = 0; gun < kGunCount; ++gun) {
    const profiles::ReadResult read = jsonFile_.ReadChecked(filePath(gun));
    // A file that reads and parses to anything but null is left alone. Missing, unreadable,
    // unparseable or null content is replaced by the default.
    if (read.ok() && !read.value.isNull()) {
      continue;
    }
    Outcome copied = copyDefault(gun);
    if (copied.keptCorrupt) {
      result.keptCorrupt = copied.keptCorrupt;
    }
    // Every gun is tried. The first failure's error and gun are reported, and the last kept-aside
    // path is the one returned.
    if (!copied && result.ok) {
      result.ok = false;
      result.error = copied.error;
      result.index = static_cast<std::size_t>(gun);
    }
  }
  return result;
}

Outcome FireKeyStore::reset(int gun) {
  return copyDefault(clampGun(gun));
}

Outcome FireKeyStore::importFile(int gun, const fs::path& source) {
  std::string error;
  const auto bytes = readEventFileBytes(source, &error);
  if (!bytes) {
    return refused(error);
  }
  if (!profiles::ensureFolder(userFolder_, &error)) {
    return refused(error);
  }
  return fromWrite(replaceFileBytes(filePath(gun), *bytes), clampGun(gun));
}

Outcome FireKeyStore::exportFile(int gun, const fs::path& target) const {
  const profiles::ReadResult read = jsonFile_.ReadChecked(filePath(gun));
  // A file that does not parse is still exported byte for byte. Any status other than Ok or
  // ParseError refuses the export.
  if (read.status != profiles::ReadStatus::Ok && read.status != profiles::ReadStatus::ParseError) {
    return refused(read.error.empty() ? filePath(gun).string() + " cannot be read" : read.error);
  }
  std::error_code ec;
  // An error from is_directory counts as not a directory.
  if (target.empty() || fs::is_directory(target, ec)) {
    return refused("no file to export to");
  }
  // The exported bytes come from a fresh text read, not from the parsed value.
  return fromWrite(profiles::writeFileAtomically(target, jsonFile_.ReadText(filePath(gun))),
                   clampGun(gun));
}

Shot FireKeyStore::readShot(int gun, int shot) const {
  return shotFromDocument(jsonFile_.Read(filePath(gun)), shot);
}

Shot shotFromDocument(const Json::Value& document, int shot) {
  const Json::Value* events = json::find(document, "Events");
  // A shot's run starts at shot × kEventsPerShot. For example, shot 2 starts at event 2 ×
  // kEventsPerShot, and its horizontal and vertical events sit 2 and 3 places in.
  const auto first = static_cast<std::size_t>(clampShot(shot) * kEventsPerShot);
  const Json::Value* horizontal = json::at(events, first + 2);
  const Json::Value* vertical = json::at(events, first + 3);
  const MacroEvent h = eventFromJson(horizontal);
  const MacroEvent v = eventFromJson(vertical);
  Shot result;
  result.left = h.isDown();
  // Button values are clamped to 0-255 and the delay to 0-65535 to fit the shot's fields. The
  // delay is read from the vertical event only.
  result.x = static_cast<std::uint8_t>(std::clamp<std::int64_t>(h.button, 0, 255));
  result.up = v.isDown();
  result.y = static_cast<std::uint8_t>(std::clamp<std::int64_t>(v.button, 0, 255));
  result.delay =
      static_cast<std::uint16_t>(std::clamp<std::int64_t>(decimalValue(v.delay), 0, 65535));
  return result;
}

Outcome FireKeyStore::writeShot(int gun, int shot, const Shot& value) {
  gun = clampGun(gun);
  std::string error;
  if (!profiles::ensureFolder(userFolder_, &error)) {
    return refused(error);
  }
  // Another program may write another shot of the same file meanwhile.
  const profiles::FolderLock lock(userFolder_);
  const profiles::ReadResult read = jsonFile_.ReadChecked(filePath(gun));
  // A file that failed to read or is not an object starts from an empty document, so the shot goes
  // into a fresh Events list.
  Json::Value document = read.ok() && read.value.isObject() ? read.value : Json::Value();
  Json::Value& events = json::arrayAt(document, "Events");
  const auto first = static_cast<std::size_t>(clampShot(shot) * kEventsPerShot);
  const std::string_view horizontal = value.left ? kActionDown : kActionUp;
  const std::string_view vertical = value.up ? kActionDown : kActionUp;
  // The run is fixed: a press and release of button 0x01, then the horizontal event carrying x
  // (type 4) and the vertical event carrying y and the shot's delay (type 5), each Down or Up by
  // the left and up flags, then the same two with value 0. readShot reads back the third and
  // fourth.
  const Json::Value shotEvents[kEventsPerShot] = {
      event(kActionDown, 0x01, 10, 1),  event(kActionUp, 0x01, 0, 1),
      event(horizontal, value.x, 5, 4), event(vertical, value.y, value.delay, 5),
      event(horizontal, 0, 0, 4),       event(vertical, 0, 0, 5),
  };
  for (std::size_t i = 0; i < kEventsPerShot; ++i) {
    Json::Value* element = json::elementAt(events, first + i);
    // If elementAt cannot reach a position, the shot is refused before anything is written or kept
    // aside.
    if (element == nullptr) {
      return refused("shot out of range");
    }
    *element = shotEvents[i];
  }
  // A parsed document of another shape is replaced; keep it like an unreadable one.
  std::optional<fs::path> kept;
  // Only a parsed, non-null, non-object document is kept aside here. This happens after the events
  // are placed, so a refused shot leaves the file as it was.
  if (read.ok() && !read.value.isObject() && !read.value.isNull()) {
    kept = profiles::keepCorruptFile(filePath(gun), &error);
    if (!kept) {
      return refused("cannot keep the unusable file " + filePath(gun).string() + ": " + error);
    }
  }
  Outcome outcome = fromWrite(jsonFile_.Write(filePath(gun), document), gun);
  if (kept) {
    outcome.keptCorrupt = std::move(kept);
  }
  return outcome;
}

MacroImage FireKeyStore::image() const {
  std::array<Json::Value, kGunCount> documents;
  for (int gun = 0; gun < kGunCount; ++gun) {
    // Each gun's document is read in gun order, so the image's sequences follow gun numbers.
    documents[static_cast<std::size_t>(gun)] = jsonFile_.Read(filePath(gun));
  }
  return fireKeyImage(documents);
}

MacroImage fireKeyImage(std::span<const Json::Value, kGunCount> documents) {
  std::vector<MacroSequence> sequences;
  // Each document's events become one record sequence, and the image is built from all of them in
  // order.
  for (const Json::Value& document : documents) {
    sequences.push_back(toRecords(eventsFromDocument(document)));
  }
  return buildMacroImage(sequences);
}

}  // namespace zr::macro
