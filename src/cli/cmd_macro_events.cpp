// zrctl macro-events KIND INDEX ...: shows and edits the event list of one macro (its ".mac"
// file), as the macro editor does.

#include <charconv>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command_registry.h"
#include "cli/index_argument.h"
#include "cli/kind_argument.h"
#include "core/keys/key_code_text.h"
#include "core/macro/file_copy.h"
#include "core/macro/macro_event.h"
#include "core/macro/macro_store.h"
#include "core/profiles/data_folders.h"
#include "core/profiles/json_file.h"

namespace zr::cli {
namespace {

using macro::MacroEvent;
using macro::MacroEventType;

constexpr std::string_view kCommand = "zrctl macro-events";
constexpr std::string_view kUsage =
    "usage: zrctl macro-events KIND INDEX [list]\n"
    "       zrctl macro-events KIND INDEX add [--at N] down|up TYPE BUTTON [DELAY]\n"
    "       zrctl macro-events KIND INDEX set N down|up TYPE BUTTON [DELAY]\n"
    "       zrctl macro-events KIND INDEX remove N\n"
    "       zrctl macro-events KIND INDEX clear\n";

int usage(Invocation& call, std::string_view problem) {
  return usageError(call, kCommand, kUsage, problem);
}

int refuse(Invocation& call, std::string_view reason) {
  return refusal(call, kCommand, reason);
}

struct TypeName {
  std::string_view name;
  MacroEventType type;
};
// Names accepted for TYPE and used when printing. Types not listed are entered and shown as plain
// numbers.
constexpr TypeName kTypeNames[] = {
    {"mouse", MacroEventType::MouseButton},
    {"hmove", MacroEventType::HorizontalMove},
    {"vmove", MacroEventType::VerticalMove},
    {"modifier", MacroEventType::ModifierKey},
    {"key", MacroEventType::Key},
};

// Returns an empty view for an unnamed type, and printEvents then prints the number instead.
std::string_view typeName(std::int64_t type) {
  for (const TypeName& entry : kTypeNames) {
    if (static_cast<std::int64_t>(entry.type) == type) {
      return entry.name;
    }
  }
  return "";
}

// A whole number in decimal or, with "0x", hexadecimal, at most max.
std::optional<unsigned> parseNumber(std::string_view text, unsigned max) {
  int base = 10;
  // "0x" alone is not taken as a prefix: it parses as 0, stops at the x and is refused. "0x1F" and
  // "31" both give 31.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > max) {
    return std::nullopt;
  }
  return value;
}

// The event of the words ACTION TYPE BUTTON [DELAY]; empty error on success.
std::string parseEvent(const std::vector<std::string>& words, MacroEvent& event) {
  // The words exclude the action verb and any --at pair, so only three or four remain.
  if (words.size() < 3 || words.size() > 4) {
    return "an event is down|up TYPE BUTTON [DELAY]";
  }
  if (words[0] != macro::kActionDown && words[0] != macro::kActionUp) {
    return "the action must be down or up, not \"" + words[0] + "\"";
  }
  event.action = words[0];
  std::optional<std::int64_t> type;
  // A name match comes first, and a number is tried only when no name matched. Any TYPE from 0 to
  // 127 can therefore be stored, named or not.
  for (const TypeName& entry : kTypeNames) {
    if (words[1] == entry.name) {
      type = static_cast<std::int64_t>(entry.type);
    }
  }
  if (!type) {
    if (const auto number = parseNumber(words[1], 127)) {
      type = *number;
    } else {
      return "TYPE must be key, modifier, mouse, hmove, vmove or a number 0-127, not \"" +
             words[1] + "\"";
    }
  }
  event.type = *type;
  std::optional<unsigned> button = parseNumber(words[2], 255);
  // A number is taken as the button itself. A key name is tried only when the word is not a
  // number, and only for key events.
  if (!button && event.type == static_cast<std::int64_t>(MacroEventType::Key)) {
    // A key may be named as on the key page ("A", "F5", "Enter").
    const keys::KeyCodeParseResult parsed = keys::parseKeyCode(words[2]);
    // Only a parsed code with p1 0 and a nonzero p2 is accepted, and its p2 becomes the button.
    if (parsed.code && parsed.code->p1 == 0 && parsed.code->p2 != 0) {
      button = parsed.code->p2;
    }
  }
  if (!button) {
    return "BUTTON must be a number 0-255" +
           std::string(event.type == static_cast<std::int64_t>(MacroEventType::Key)
                           ? " or a key name"
                           : "") +
           ", not \"" + words[2] + "\"";
  }
  event.button = *button;
  // The delay is stored as decimal text, so "0x10" is saved as "16"; without DELAY it is "0".
  event.delay = "0";
  if (words.size() == 4) {
    const auto delay = parseNumber(words[3], 0xFFFF);
    if (!delay) {
      return "DELAY must be 0-65535 ms, not \"" + words[3] + "\"";
    }
    event.delay = std::to_string(*delay);
  }
  return "";
}

void printEvents(Invocation& call, const std::vector<MacroEvent>& events) {
  if (events.empty()) {
    call.out << "no events\n";
  }
  // Events are numbered from 1 to match the N arguments.
  for (std::size_t i = 0; i < events.size(); ++i) {
    const MacroEvent& e = events[i];
    const std::string_view name = typeName(e.type);
    call.out << (i + 1) << "  " << (e.isDown() ? "down" : "up") << " "
             << (name.empty() ? std::to_string(e.type) : std::string(name)) << " " << e.button
             << ", then " << macro::decimalValue(e.delay) << " ms\n";
  }
}

int runMacroEvents(Invocation& call) {
  const std::vector<std::string>& args = call.args;
  if (args.size() < 2) {
    return usage(call, "expected KIND and INDEX");
  }
  const auto kind = kindFromCommandWord(args[0]);
  if (!kind) {
    return usage(call, "KIND must be " + std::string(kKindChoices) + ", not '" + args[0] + "'");
  }
  const auto index = parseListIndex(args[1]);
  if (!index) {
    return usage(call,
                 "INDEX must be a macro number as 'macro list' shows it, not '" + args[1] + "'");
  }
  // With only KIND and INDEX given, the action is list.
  const std::string action = args.size() > 2 ? args[2] : "list";
  std::string error;
  const auto folder = profiles::userDeviceFolder(*kind, &error);
  if (!folder) {
    return refuse(call, "no user data folder: " + error);
  }
  macro::MacroStore store(*folder);
  const macro::MacroListRead list = store.readList();
  // Unlike 'macro list', an unreadable list stops the command, because INDEX must be checked
  // against it.
  if (!list.error.empty()) {
    return refuse(call, list.error);
  }
  // Example: with 4 macros, INDEX 5 is refused as "there is no macro 5 (4 macros)".
  if (*index >= list.entries.size()) {
    return refuse(call, "there is no macro " + args[1] + " (" +
                            std::to_string(list.entries.size()) + " macros)");
  }
  // Only a file that reads cleanly (or does not exist yet) is edited: an unreadable one would
  // lose its events.
  const auto path = store.macroFilePath(list.entries[*index].guid);
  if (!path) {
    return refuse(call, "the macro's identifier cannot name a file");
  }
  // A missing or empty file counts as having no events and may be written; any other read failure
  // stops the command.
  const profiles::ReadResult read = profiles::CJsonFile().ReadChecked(*path);
  if (!read.ok() && read.status != profiles::ReadStatus::Missing &&
      read.status != profiles::ReadStatus::Empty) {
    return refuse(call, macro::describeReadFailure(*path, read) + "; nothing was changed");
  }
  std::vector<MacroEvent> events = store.loadEvents(*index);

  // Turns a 1-based N into a zero-based slot below count, or gives nullopt.
  const auto position = [&](const std::string& word, std::size_t count) {
    const auto n = parseListIndex(word);
    return n && *n < count ? n : std::nullopt;
  };
  if (action == "list") {
    if (args.size() > 3) {
      return usage(call, "list takes no further arguments");
    }
    printEvents(call, events);
    return kExitOk;
  }
  if (action == "add") {
    std::vector<std::string> words(args.begin() + 3, args.end());
    // For add, count is events.size() + 1. With 3 events, --at 1 inserts first and --at 4 appends,
    // the same as leaving --at out.
    std::size_t at = events.size();
    // --at is recognised only as the first two words after add.
    if (words.size() >= 2 && words[0] == "--at") {
      const auto n = position(words[1], events.size() + 1);
      if (!n) {
        return usage(call, "--at must be 1-" + std::to_string(events.size() + 1));
      }
      at = *n;
      words.erase(words.begin(), words.begin() + 2);
    }
    MacroEvent event;
    if (const std::string problem = parseEvent(words, event); !problem.empty()) {
      return usage(call, problem);
    }
    // The limit is checked after the event parses, so a bad event reports its own problem first.
    // At the limit only add is refused; set, remove and clear still work.
    if (events.size() >= macro::kMaxRecordedEvents) {
      return refuse(
          call, "a macro holds at most " + std::to_string(macro::kMaxRecordedEvents) + " events");
    }
    events.insert(events.begin() + static_cast<std::ptrdiff_t>(at), event);
  } else if (action == "set" || action == "remove") {
    if (args.size() < 4) {
      return usage(call, action + " needs the event's number N");
    }
    // An N that exists in no event is a refusal, not a usage error.
    const auto n = position(args[3], events.size());
    if (!n) {
      return refuse(
          call, "there is no event " + args[3] + " (" + std::to_string(events.size()) + " events)");
    }
    if (action == "remove") {
      // remove checks its word count after N, so an out-of-range N is reported before extra words.
      if (args.size() != 4) {
        return usage(call, "remove takes only N");
      }
      events.erase(events.begin() + static_cast<std::ptrdiff_t>(*n));
    } else {
      MacroEvent event;
      const std::vector<std::string> words(args.begin() + 4, args.end());
      if (const std::string problem = parseEvent(words, event); !problem.empty()) {
        return usage(call, problem);
      }
      // set replaces the event in place, so the count and the event limit are unchanged.
      events[*n] = event;
    }
  } else if (action == "clear") {
    if (args.size() != 3) {
      return usage(call, "clear takes no further arguments");
    }
    events.clear();
  } else {
    return usage(call, "unknown action \"" + action + "\"");
  }
  // Every action except list ends here, writing back the whole event list at once.
  const macro::Outcome saved = store.saveEvents(*index, events);
  // The note about a kept file is printed even when the save failed.
  if (saved.keptCorrupt) {
    call.err << kCommand << ": an unreadable file was kept as " << saved.keptCorrupt->string()
             << "\n";
  }
  if (!saved) {
    return refuse(call, saved.error);
  }
  // args[1] is echoed as typed, so the number matches the one given on the command line.
  call.out << "macro " << args[1] << " \"" << saved.name << "\" now has " << events.size()
           << " event" << (events.size() == 1 ? "" : "s") << "\n";
  return kExitOk;
}

}  // namespace

ZRCTL_COMMAND("macro-events", "macro-events KIND INDEX [list|add|set|remove|clear ...]",
              "The events of one macro (INDEX as 'macro list' numbers it, events numbered from\n"
              "1), edited in its file as the macro editor does; 'apply' or 'keys' send macros\n"
              "to the device.\n"
              "  macro-events KIND INDEX [list]          the events in order\n"
              "  macro-events KIND INDEX add [--at N] down|up TYPE BUTTON [DELAY]\n"
              "                                          insert an event (at the end without\n"
              "                                          --at)\n"
              "  macro-events KIND INDEX set N down|up TYPE BUTTON [DELAY]\n"
              "                                          replace event N\n"
              "  macro-events KIND INDEX remove N        delete event N\n"
              "  macro-events KIND INDEX clear           delete every event\n"
              "TYPE is key (BUTTON a HID usage or a key name such as A), modifier (BUTTON the\n"
              "modifier bit), mouse (BUTTON 1 left, 2 right, 4 middle), hmove (down moves left,\n"
              "up right; BUTTON the distance), vmove (down moves up, up down) or a number\n"
              "0-127. DELAY is the wait after the event in ms (0-65535, default 0).\n",
              runMacroEvents);

}  // namespace zr::cli
