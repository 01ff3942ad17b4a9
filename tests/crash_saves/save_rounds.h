#pragma once
// One "round" of saves through the core's own save functions, every file of the round tagged
// with the round's generation number, and the check that reads every file back.
//
// A round writes, for each kind, the current profile's lighting (the generation in its colour
// bytes) and renames the profile in the profile list to "gen <n>" (a journalled change of the
// list and the profile file); for the keyboard and the mouse it renames macro 0 in the macro
// list to "m<n>" and saves the events of macros 0 and 1 with every delay set to n.
//
// The check tells for each file which generation it holds, or why it cannot be read; a file
// that is partial, missing, replaced from the defaults or kept aside as corrupt is a failure.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/macro/macro_store.h"
#include "core/profiles/data_folders.h"
#include "core/profiles/json_file.h"
#include "core/profiles/profile_data.h"
#include "core/profiles/profile_list.h"
#include "core/util/device_kind.h"

namespace zr::crash {

namespace fs = std::filesystem;

inline constexpr std::array<DeviceKind, 2> kMacroKinds{DeviceKind::Keyboard, DeviceKind::Mouse};
inline constexpr std::size_t kMacroCount = 2;
inline constexpr std::size_t kEventsPerMacro = 40;

inline fs::path kindFolder(DeviceKind kind) {
  return profiles::userDataRoot() / std::string(folderName(kind));
}

inline profiles::ProfileList profileListOf(DeviceKind kind) {
  return profiles::ProfileList(kind, kindFolder(kind),
                               profiles::defaultProfilePath(kind).value_or(fs::path()));
}

inline profiles::LightInfoRecord generationColour(uint32_t generation) {
  profiles::LightInfoRecord light;
  light.red = static_cast<uint8_t>(generation >> 16);
  light.green = static_cast<uint8_t>(generation >> 8);
  light.blue = static_cast<uint8_t>(generation);
  return light;
}

inline std::string profileName(uint32_t generation) {
  return "gen " + std::to_string(generation);
}
inline std::string macroName(uint32_t generation) {
  return "m" + std::to_string(generation);
}

// The generation in "<prefix><n>", or nullopt.
inline std::optional<uint32_t> generationIn(const std::string& text, const std::string& prefix) {
  if (text.rfind(prefix, 0) != 0 || text.size() == prefix.size()) {
    return std::nullopt;
  }
  uint32_t n = 0;
  for (std::size_t i = prefix.size(); i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') {
      return std::nullopt;
    }
    n = n * 10 + static_cast<uint32_t>(text[i] - '0');
  }
  return n;
}

// Makes the folders, profile lists, profiles and macros a round rewrites. "" on success.
inline std::string prepare() {
  for (DeviceKind kind : kAllDeviceKinds) {
    profiles::ProfileList list = profileListOf(kind);
    const profiles::ProfileResult loaded = list.Load();
    if (!loaded || list.Count() == 0) {
      return "profile list of " + std::string(folderName(kind)) + ": " + loaded.reason;
    }
  }
  for (DeviceKind kind : kMacroKinds) {
    macro::MacroStore store(kindFolder(kind));
    while (store.list().size() < kMacroCount) {
      const macro::Outcome added = store.add();
      if (!added) {
        return "macro add: " + added.error;
      }
    }
  }
  return {};
}

// Writes every file of one round, going on past a failed save. step() is called before each
// save (the harness counts them). Returns what failed, empty on success.
template <class Step>
std::vector<std::string> writeRound(uint32_t generation, Step&& step) {
  std::vector<std::string> failures;
  for (DeviceKind kind : kAllDeviceKinds) {
    const std::string k(folderName(kind));
    profiles::ProfileList list = profileListOf(kind);
    if (const auto loaded = list.Load(); !loaded) {
      failures.push_back(k + " load list: " + loaded.reason);
      continue;
    }
    profiles::CBasicProfiledata data(profiles::defaultProfilePath(kind).value_or(fs::path()));
    data.SetProfilePath(list.CurrentProfilePath());
    if (const auto loaded = data.LoadProfile(list.CurrentProfilePath()); !loaded) {
      failures.push_back(k + " load profile: " + loaded.error);
      continue;
    }
    profiles::LightInfoRecord light = data.GetLightInfo();
    const profiles::LightInfoRecord tag = generationColour(generation);
    light.red = tag.red;
    light.green = tag.green;
    light.blue = tag.blue;
    data.SetLightInfo(light);
    step();
    if (const auto saved = data.SaveProfile(); !saved) {
      failures.push_back(k + " save profile: " + saved.error);
    }
    step();
    if (const auto renamed = list.Rename(profileName(generation)); !renamed) {
      failures.push_back(k + " rename profile: " + renamed.reason);
    }
  }
  for (DeviceKind kind : kMacroKinds) {
    const std::string k(folderName(kind));
    macro::MacroStore store(kindFolder(kind));
    step();
    if (const auto renamed = store.rename(0, macroName(generation)); !renamed) {
      failures.push_back(k + " rename macro: " + renamed.error);
    }
    const std::vector<macro::MacroEvent> events(
        kEventsPerMacro, macro::MacroEvent{"down", 10, 4, std::to_string(generation)});
    for (std::size_t i = 0; i < kMacroCount; ++i) {
      step();
      if (const auto saved = store.saveEvents(i, events); !saved) {
        failures.push_back(k + " save macro " + std::to_string(i) + ": " + saved.error);
      }
    }
  }
  return failures;
}

// What the check found: the generation of every tagged item ("keyboard/list", "keyboard/profile",
// "keyboard/macro list", "keyboard/macro 0", ...), and every problem.
struct Reading {
  std::map<std::string, uint32_t> generations;
  std::vector<std::string> problems;
  int journalsCompleted = 0;  // changes a kill interrupted, finished by the load
  int tempFilesFound = 0;     // temp files of writes a kill interrupted
};

// Reads everything as a fresh start of the program would (which completes or rolls back a
// journal left behind), after checking that every file on disk parses as it stands.
inline Reading readAll() {
  Reading out;
  auto problem = [&](const std::string& what) { out.problems.push_back(what); };
  const profiles::CJsonFile json;
  for (DeviceKind kind : kAllDeviceKinds) {
    const std::string k(folderName(kind));
    const fs::path folder = kindFolder(kind);
    // As the files stand, before any recovery: each one whole (a pending journal only means
    // the folder is between two whole versions).
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      if (name.find(".tmp-") != std::string::npos) {
        ++out.tempFilesFound;
      }
      if (name.find(".corrupt-") != std::string::npos) {
        problem(k + ": a file was kept aside as unreadable: " + name);
      }
      const std::string ext = entry.path().extension().string();
      if (name[0] != '.' &&
          (ext == ".Json" || ext == ".ini" || ext == ".config" || ext == ".mac")) {
        const profiles::ReadResult read = json.ReadChecked(entry.path());
        if (!read.ok()) {
          problem(k + ": " + name + " does not read: " + read.error);
        }
      }
    }
    profiles::ProfileList list = profileListOf(kind);
    const profiles::ProfileResult loaded = list.Load();
    for (const std::string& note : loaded.notes) {
      if (note == "an interrupted change was finished") {
        ++out.journalsCompleted;
      } else {
        problem(k + ": list load note: " + note);
      }
    }
    if (!loaded || list.Count() != 1) {
      problem(k + ": profile list does not load with its one profile: " + loaded.reason);
      continue;
    }
    const auto listGeneration = generationIn(list.Entries()[0].name, "gen ");
    if (!listGeneration) {
      problem(k + ": profile list name " + list.Entries()[0].name);
      continue;
    }
    out.generations[k + "/list"] = *listGeneration;
    const fs::path profilePath = list.CurrentProfilePath();
    const profiles::ReadResult raw = json.ReadChecked(profilePath);
    if (!raw.ok()) {
      problem(k + ": profile file does not read: " + raw.error);
      continue;
    }
    // The journalled rename changes the list and the profile file together.
    if (raw.value["profilename"].asString() != list.Entries()[0].name) {
      problem(k + ": profile file is named " + raw.value["profilename"].asString() +
              ", the list says " + list.Entries()[0].name);
    }
    profiles::CBasicProfiledata data(profiles::defaultProfilePath(kind).value_or(fs::path()));
    const profiles::ProfileLoadResult profile = data.LoadProfile(profilePath);
    if (!profile || profile.createdFromDefault || profile.keptCorrupt) {
      problem(k + ": profile does not load as stored: " + profile.error);
      continue;
    }
    const profiles::LightInfoRecord light = data.GetLightInfo();
    out.generations[k + "/profile"] =
        (uint32_t{light.red} << 16) | (uint32_t{light.green} << 8) | uint32_t{light.blue};
  }
  for (DeviceKind kind : kMacroKinds) {
    const std::string k(folderName(kind));
    macro::MacroStore store(kindFolder(kind));
    const macro::MacroListRead listed = store.readList();
    if (listed.status != profiles::ReadStatus::Ok || listed.entries.size() != kMacroCount) {
      problem(k + ": macro list does not read with its macros: " + listed.error);
      continue;
    }
    const auto listGeneration = generationIn(listed.entries[0].name, "m");
    if (!listGeneration) {
      problem(k + ": macro name " + listed.entries[0].name);
    } else {
      out.generations[k + "/macro list"] = *listGeneration;
    }
    for (std::size_t i = 0; i < kMacroCount; ++i) {
      const std::string item = k + "/macro " + std::to_string(i);
      const auto path = store.macroFilePath(listed.entries[i].guid);
      if (!path || !fs::exists(*path)) {
        // A macro whose events were never saved has no file yet; after the first round it must.
        continue;
      }
      const std::vector<macro::MacroEvent> events = store.loadEvents(i);
      if (events.size() != kEventsPerMacro) {
        problem(item + ": " + std::to_string(events.size()) + " events");
        continue;
      }
      for (const macro::MacroEvent& event : events) {
        if (event.delay != events[0].delay) {
          problem(item + ": events of two versions");
          break;
        }
      }
      out.generations[item] = static_cast<uint32_t>(std::stoul(events[0].delay));
    }
  }
  // Temp files a kill left behind are cleared by the next start.
  for (DeviceKind kind : kAllDeviceKinds) {
    profiles::removeStaleTempFiles(kindFolder(kind));
    for (const auto& entry : fs::directory_iterator(kindFolder(kind))) {
      if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
        problem(std::string(folderName(kind)) +
                ": temp file left: " + entry.path().filename().string());
      }
    }
  }
  return out;
}

// Items every round writes (so every check must find them).
inline std::vector<std::string> expectedItems() {
  std::vector<std::string> items;
  for (DeviceKind kind : kAllDeviceKinds) {
    items.push_back(std::string(folderName(kind)) + "/list");
    items.push_back(std::string(folderName(kind)) + "/profile");
  }
  for (DeviceKind kind : kMacroKinds) {
    items.push_back(std::string(folderName(kind)) + "/macro list");
    for (std::size_t i = 0; i < kMacroCount; ++i) {
      items.push_back(std::string(folderName(kind)) + "/macro " + std::to_string(i));
    }
  }
  return items;
}

}  // namespace zr::crash
