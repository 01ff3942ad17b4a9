/*
 * Renders zrctl's help twice from the same constant tables and the registry's commands: printHelp
 * lays out plain text with aligned names, and printManPage writes roff with escaped text. Both
 * sort the commands by name and remove the common indentation from each command's help. The --help
 * layout keeps the hand-made line breaks, while the manual fills lines at the margin into
 * paragraphs and keeps deeper-indented runs unfilled.
 */
#include "cli/help_text.h"

#include <algorithm>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "cli/command_registry.h"

namespace zr::cli {
namespace {

constexpr std::string_view kSummary = "configure ZR Keyboard peripherals from the command line";
constexpr std::string_view kUsage = "[--simulate[=SPEC]] [--trace] COMMAND [ARGS...]";

// A named item with a text of one or more lines ('\n' breaks the --help layout; the manual
// fills the lines into one paragraph).
struct Entry {
  std::string_view name;
  std::string_view text;
};

constexpr Entry kGlobalOptions[] = {
    {"--simulate[=SPEC]",
     "use simulated devices instead of the attached ones. SPEC is a\n"
     "comma list of keyboard, keyboard@receiver, mouse,\n"
     "mouse@receiver, pad, headset; plain --simulate attaches\n"
     "keyboard,mouse,pad,headset. Like real devices they keep what\n"
     "was written to them (settings, macros, fire keys) from\n"
     "one run to the next, shared with zr-keyboard --demo, in\n"
     "$XDG_RUNTIME_DIR/zr-keyboard/simulator; a device named with\n"
     ":fresh (keyboard:fresh) starts from its own settings again"},
    {"--trace", "print every command packet and reply on stderr (also ZR_TRACE=1)"},
    {"--help", "show this text"},
};

constexpr Entry kEnvironment[] = {
    {"ZR_TRACE=1", "the same as --trace"},
    {"XDG_DATA_HOME",
     "profiles, macros and lighting files are kept in\n"
     "$XDG_DATA_HOME/ZR Keyboard (default ~/.local/share/ZR Keyboard)"},
    {"XDG_CONFIG_HOME",
     "devices.json, screen.json and update.json are read from\n"
     "$XDG_CONFIG_HOME/ZR Keyboard (default ~/.config/ZR Keyboard)"},
    {"ZR_DATA_DIR", "a folder holding DefaultData, used before the installed one"},
    {"PULSE_SERVER", "the sound server music lighting captures from"},
    {"ZR_SIM_STATE_DIR",
     "the folder where simulated devices keep their memory (default\n"
     "$XDG_RUNTIME_DIR/zr-keyboard/simulator, or ~/.cache/ZR Keyboard/simulator\n"
     "without XDG_RUNTIME_DIR)"},
};

constexpr std::string_view kScreenNote =
    "The mouse's settings carry the primary screen size that the ZR Keyboard window last\n"
    "stored (in $XDG_CONFIG_HOME/ZR Keyboard/screen.json), or 1920 x 1080 when it never\n"
    "ran.";

constexpr Entry kExitStatus[] = {
    {"0", "success"},
    {"1", "a device or file operation failed"},
    {"2", "usage error"},
};

// Splits on '\n' without copying. A trailing newline gives no empty last line, but adjacent
// newlines do: "a\n\nb" gives "a", "", "b", and an empty text gives no lines.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Only spaces count, so an empty line is blank and a line holding a tab is not.
bool isBlank(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos;
}

// A help text's lines with the blanks common to all of them removed: commands write their help
// with whatever indentation; deeper indentation within it (option lists, sub-commands) stays.
std::vector<std::string_view> dedentedLines(std::string_view help) {
  std::vector<std::string_view> lines = splitLines(help);
  // npos means no non-blank line has been seen yet; it is applied only to non-blank lines, so it
  // is never used as an offset.
  std::size_t common = std::string_view::npos;
  for (std::string_view line : lines) {
    if (!isBlank(line)) {
      common = std::min(common, line.find_first_not_of(' '));
    }
  }
  for (std::string_view& line : lines) {
    // Blank lines become empty so that the printers can test empty() for breaks; for example "  x"
    // and "    y" have a common indentation of 2 and become "x" and "  y".
    line = isBlank(line) ? std::string_view() : line.substr(common);
  }
  return lines;
}

std::vector<CommandInfo> sortedCommands() {
  // stable_sort keeps the registry's order among commands with the same name.
  std::vector<CommandInfo> sorted = commands();
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const CommandInfo& a, const CommandInfo& b) { return a.name < b.name; });
  return sorted;
}

void printEntries(std::ostream& out, std::span<const Entry> entries, std::size_t nameWidth) {
  for (const Entry& entry : entries) {
    const std::vector<std::string_view> lines = splitLines(entry.text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string_view name = i == 0 ? entry.name : std::string_view();
      // Pads each name to nameWidth + 2 columns so that the texts line up, and continuation lines
      // get only padding. The count is unsigned, so a name must not be longer than nameWidth + 2.
      out << "  " << name << std::string(nameWidth + 2 - name.size(), ' ') << lines[i] << '\n';
    }
  }
}

// Text for roff: backslashes and hyphens escaped (a plain '-' may print as a typographic
// hyphen, which cannot be typed back), and a line that would start with a control character
// guarded.
std::string roff(std::string_view text) {
  std::string escaped;
  // In roff, a leading '.' or '\'' would start a request; the zero-width \& keeps the line as
  // text.
  if (!text.empty() && (text.front() == '.' || text.front() == '\'')) {
    escaped = "\\&";
  }
  for (const char c : text) {
    if (c == '\\') {
      escaped += "\\e";
    } else if (c == '-') {
      escaped += "\\-";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// One paragraph of filled text from lines that --help breaks by hand.
void printRoffFilled(std::ostream& out, std::string_view text) {
  for (std::string_view line : splitLines(text)) {
    // Leading spaces are dropped and blank lines skipped, so the hand-broken lines join into one
    // filled paragraph.
    const std::size_t start = line.find_first_not_of(' ');
    if (start != std::string_view::npos) {
      out << roff(line.substr(start)) << '\n';
    }
  }
}

void printRoffEntries(std::ostream& out, std::span<const Entry> entries) {
  for (const Entry& entry : entries) {
    out << ".TP\n\\fB" << roff(entry.name) << "\\fR\n";
    printRoffFilled(out, entry.text);
  }
}

// A command's help: lines at the help's own margin are filled; runs of deeper lines (aligned
// lists of options or sub-commands) are kept as they are, unfilled.
void printRoffHelp(std::ostream& out, std::string_view help) {
  // unfilled records whether a .nf is open, so .nf and .fi are written only when the depth
  // changes. For margin, deeper, deeper, margin lines, .nf comes before the first deeper line and
  // .fi before the last line.
  bool unfilled = false;
  for (std::string_view line : dedentedLines(help)) {
    const bool deeper = !line.empty() && line.front() == ' ';
    if (deeper != unfilled) {
      out << (deeper ? ".nf\n" : ".fi\n");
      unfilled = deeper;
    }
    if (line.empty()) {
      // A blank line stays as it is inside an unfilled block; in filled text it becomes a .sp.
      out << (unfilled ? "\n" : ".sp\n");
    } else {
      out << roff(line) << '\n';
    }
  }
  // Closes a block left open by a help that ends on deeper lines, so the next .TP entry is filled
  // again.
  if (unfilled) {
    out << ".fi\n";
  }
}

}  // namespace

void printHelp(std::ostream& out) {
  out << "zrctl - " << kSummary << "\n\n"
      << "usage: zrctl " << kUsage << "\n\n"
      << "global options:\n";
  // 17 is the length of "--simulate[=SPEC]", the longest option name.
  printEntries(out, kGlobalOptions, 17);
  out << "\ncommands:\n";
  for (const CommandInfo& info : sortedCommands()) {
    out << "  zrctl " << info.synopsis << "\n";
    for (std::string_view line : dedentedLines(info.help)) {
      if (line.empty()) {
        out << '\n';
      } else {
        out << "    " << line << '\n';
      }
    }
  }
  out << "\nenvironment:\n";
  printEntries(out, kEnvironment, 15);
  out << "\n" << kScreenNote << "\n";
  out << "\nexit status:";
  // Prints all statuses on one line: " 0 success, 1 ..., 2 usage error".
  for (std::size_t i = 0; i < std::size(kExitStatus); ++i) {
    out << (i == 0 ? " " : ", ") << kExitStatus[i].name << ' ' << kExitStatus[i].text;
  }
  out << '\n';
}

void printManPage(std::ostream& out, std::string_view version) {
  // The first line is a roff comment (.\" once printed), and the .TH date field is left empty.
  out << ".\\\" zrctl(1), written by zrctl --man from its command table.\n"
      << ".TH ZRCTL 1 \"\" \"ZR Keyboard " << roff(version) << "\" \"User Commands\"\n"
      << ".SH NAME\n"
      << "zrctl \\- " << roff(kSummary) << '\n'
      << ".SH SYNOPSIS\n"
      << "\\fBzrctl\\fR " << roff(kUsage) << '\n'
      << ".SH DESCRIPTION\n"
      << "\\fBzrctl\\fR sets the lighting, keys, macros, sensitivity and profiles of the\n"
      << "keyboard, mouse, mouse pad and headset, runs music lighting and lighting\n"
      << "sync, and lets lighting programs drive the devices. The same profiles are\n"
      << "used by the window, \\fBzr\\-keyboard\\fR.\n"
      << ".SH OPTIONS\n";
  printRoffEntries(out, kGlobalOptions);
  out << ".SH COMMANDS\n";
  for (const CommandInfo& info : sortedCommands()) {
    // The synopsis is printed in bold, and \fR returns to roman before the help text.
    out << ".TP\n\\fBzrctl " << roff(info.synopsis) << "\\fR\n";
    printRoffHelp(out, info.help);
  }
  out << ".SH ENVIRONMENT\n";
  printRoffEntries(out, kEnvironment);
  out << ".SH NOTES\n";
  printRoffFilled(out, kScreenNote);
  out << ".SH EXIT STATUS\n";
  printRoffEntries(out, kExitStatus);
}

}  // namespace zr::cli
