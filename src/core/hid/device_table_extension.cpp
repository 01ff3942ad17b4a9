// Device-table extension file: lets a user give the vendor and product IDs of the products
// whose built-in rows carry ID 0 (keyboard through the receiver, mouse on cable and through the
// receiver, mouse pad).
//
//   {
//     "products": [
//       { "kind": "mouse", "connection": "cable",    "vendorId": "0x1234", "productId": "0x5678" },
//       { "kind": "mouse", "connection": "receiver", "vendorId": "1234",   "productId": "567a" },
//       { "kind": "pad",   "vendorId": 4660, "productId": 22137 }
//     ]
//   }
//
// IDs written as strings are hexadecimal (with or without "0x"); IDs written as JSON numbers
// are decimal. "connection" defaults to "cable". A bad entry is reported and skipped.

#include <json/json.h>

#include <cctype>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>

#include "core/hid/device_table.h"
#include "core/util/file_read.h"
#include "core/util/log.h"

namespace zr::hid {
namespace {

constexpr std::uintmax_t kMaxExtensionFileBytes = 1024 * 1024;
// A broken file could give thousands of messages; the first few say enough.
constexpr std::size_t kMaxMessages = 10;
// Values quoted in a message are cut to this many characters.
constexpr std::size_t kMaxQuotedLength = 40;

// A value of the file as a message shows it: in double quotes, control characters, quotes and
// backslashes escaped (nothing from the file reaches the terminal raw), and cut short.
std::string shownValue(std::string_view text) {
  static const char* digits = "0123456789abcdef";
  std::string out = "\"";
  std::size_t shown = 0;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Cut only before the first byte of a character, never inside one.
    const bool startsCharacter = (byte & 0xC0) != 0x80;
    if (shown == kMaxQuotedLength && startsCharacter) {
      out += "...";
      break;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\x";
      out += digits[byte >> 4];
      out += digits[byte & 0xF];
    } else {
      out += c;
    }
    if (startsCharacter) {
      ++shown;
    }
  }
  return out + "\"";
}

// One product the file may name, with the rows its IDs go into.
struct ProductTarget {
  const char* kind;
  const char* connection;
  std::vector<std::size_t> interfaceRows;
  std::optional<std::size_t> pageRow;
  bool builtIn;  // already has IDs; the file may not change them
};

const std::vector<ProductTarget>& productTargets() {
  static const std::vector<ProductTarget> targets = {
      {"keyboard", "cable", {0, 1}, 1, true}, {"keyboard", "receiver", {2, 3}, {}, false},
      {"mouse", "cable", {4, 5}, 0, false},   {"mouse", "receiver", {6, 7}, {}, false},
      {"pad", "cable", {8, 9}, 2, false},     {"headset", "cable", {10}, 3, true},
  };
  return targets;
}

std::string lowerAscii(std::string text) {
  for (char& c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

std::string canonicalKind(const std::string& kind) {
  const std::string k = lowerAscii(kind);
  if (k == "mousepad" || k == "pad") {
    return "pad";
  }
  if (k == "hd") {
    return "headset";
  }
  return k;
}

// Reads one 16-bit ID; nullopt with a reason when it is not a valid, non-zero ID.
std::optional<uint16_t> readId(const Json::Value& value, std::string& reason) {
  uint32_t id = 0;
  if (value.isString()) {
    std::string text = value.asString();
    std::string digits = text;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
      digits = digits.substr(2);
    }
    if (digits.empty() || digits.size() > 4) {
      reason = shownValue(text) + " is not a hexadecimal ID of 1 to 4 digits";
      return std::nullopt;
    }
    for (char c : digits) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) {
        reason = shownValue(text) + " is not a hexadecimal ID of 1 to 4 digits";
        return std::nullopt;
      }
    }
    id = static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
  } else if (value.isUInt()) {
    const unsigned number = value.asUInt();
    if (number > 0xFFFF) {
      reason = std::to_string(number) + " is larger than 65535 (0xFFFF)";
      return std::nullopt;
    }
    id = number;
  } else if (value.isNumeric() && value.asDouble() > 0xFFFF) {
    // 4294967296 or 1e20: a decimal ID too large for any integer type still says so.
    std::ostringstream number;
    if (value.isIntegral()) {
      number << value.asLargestUInt();
    } else {
      number << value.asDouble();
    }
    reason = number.str() + " is larger than 65535 (0xFFFF)";
    return std::nullopt;
  } else if (value.isNull()) {
    reason = "is missing";
    return std::nullopt;
  } else {
    reason = "must be a hexadecimal string such as \"0x1A2B\" or a decimal number";
    return std::nullopt;
  }
  if (id == 0) {
    reason = "must not be 0";
    return std::nullopt;
  }
  return static_cast<uint16_t>(id);
}

std::string hex4(uint16_t value) {
  static const char* digits = "0123456789abcdef";
  std::string text = "0000";
  for (int i = 3; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = digits[value & 0xF];
    value = static_cast<uint16_t>(value >> 4);
  }
  return text;
}

// The parser's report on one line: its "* Line 1, Column 2\n  Missing ..." lines joined, control
// characters escaped, and cut short.
std::string parserReport(const std::string& errors) {
  std::string joined;
  std::size_t start = 0;
  while (start < errors.size()) {
    std::size_t end = errors.find('\n', start);
    if (end == std::string::npos) {
      end = errors.size();
    }
    std::string_view line(errors.data() + start, end - start);
    while (!line.empty() && (line.front() == ' ' || line.front() == '*')) {
      line.remove_prefix(1);
    }
    if (!line.empty()) {
      joined += (joined.empty() ? "" : ": ") + std::string(line);
    }
    start = end + 1;
  }
  const std::string shown = shownValue(joined.substr(0, 4 * kMaxQuotedLength));
  return shown.substr(1, shown.size() - 2);
}

}  // namespace

// Applies an extension document to a table (friend of DeviceTable).
class DeviceTableExtender {
 public:
  DeviceTableExtender(DeviceTable& table, std::vector<std::string>& messages,
                      std::string_view source)
      : table_(table), messages_(messages), source_(source) {}

  void apply(std::string_view jsonText) {
    Json::Value root;
    if (!parse(jsonText, root)) {
      return;
    }
    if (!root.isObject()) {
      report("the top level must be an object with a \"products\" list; nothing was added");
      return;
    }
    for (const auto& key : root.getMemberNames()) {
      if (key != "products") {
        report("unknown key " + shownValue(key) + " ignored");
      }
    }
    const Json::Value& products = root["products"];
    if (products.isNull()) {
      report("no \"products\" list; nothing was added");
      return;
    }
    if (!products.isArray()) {
      report("\"products\" must be a list; nothing was added");
      return;
    }
    for (Json::ArrayIndex i = 0; i < products.size(); ++i) {
      applyEntry(products[i], "products[" + std::to_string(i) + "]");
    }
    if (suppressed_ > 0) {
      const std::string more = std::to_string(suppressed_) + " more problem" +
                               (suppressed_ == 1 ? "" : "s") + " not shown";
      suppressed_ = 0;
      emit(more);
    }
  }

 private:
  bool parse(std::string_view jsonText, Json::Value& root) {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = false;
    builder["stackLimit"] = 64;
    // Two "products" lists (or two "vendorId" keys in an entry) would otherwise let the last
    // one win without a word.
    builder["rejectDupKeys"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    bool ok = false;
    try {
      ok = reader->parse(jsonText.data(), jsonText.data() + jsonText.size(), &root, &errors);
    } catch (const std::exception& e) {
      // The reader throws on nesting deeper than its stack limit.
      errors = e.what();
      ok = false;
    }
    if (!ok) {
      const std::size_t duplicate = errors.find("Duplicate key: ");
      if (duplicate != std::string::npos) {
        std::string key = errors.substr(duplicate + 15);
        key = key.substr(0, key.find('\n'));
        if (key.size() >= 2 && key.front() == '\'' && key.back() == '\'') {
          key = key.substr(1, key.size() - 2);
        }
        report("the key " + shownValue(key) +
               " appears twice in one object, so it is unclear which counts; nothing was added");
      } else {
        report("not valid JSON (" + parserReport(errors) + "); nothing was added");
      }
    }
    return ok;
  }

  void applyEntry(const Json::Value& entry, const std::string& where) {
    if (!entry.isObject()) {
      report(where + ": must be an object; entry ignored");
      return;
    }
    for (const auto& key : entry.getMemberNames()) {
      if (key != "kind" && key != "connection" && key != "vendorId" && key != "productId" &&
          key != "name") {
        report(where + ": unknown key " + shownValue(key) + " ignored");
      }
    }
    const Json::Value& kindValue = entry["kind"];
    if (!kindValue.isString()) {
      report(where + ": \"kind\" must be one of \"keyboard\", \"mouse\", \"pad\"; entry ignored");
      return;
    }
    const std::string kind = canonicalKind(kindValue.asString());
    std::string connection = "cable";
    const Json::Value& connectionValue = entry["connection"];
    if (!connectionValue.isNull()) {
      if (!connectionValue.isString()) {
        report(where + ": \"connection\" must be \"cable\" or \"receiver\"; entry ignored");
        return;
      }
      connection = lowerAscii(connectionValue.asString());
    }
    const ProductTarget* target = nullptr;
    bool kindKnown = false;
    for (const auto& t : productTargets()) {
      if (kind == t.kind) {
        kindKnown = true;
        if (connection == t.connection) {
          target = &t;
        }
      }
    }
    if (!kindKnown) {
      report(where + ": unknown kind " + shownValue(kindValue.asString()) +
             " (use \"keyboard\", \"mouse\" or \"pad\"); entry ignored");
      return;
    }
    if (target == nullptr) {
      report(where + ": a " + kind + " has no " + shownValue(connection) +
             " connection (use \"cable\"" + (kind == "pad" ? "" : " or \"receiver\"") +
             "); entry ignored");
      return;
    }
    if (target->builtIn) {
      report(where + ": the " + kind + " on " + connection +
             " is built in and cannot be changed; entry ignored");
      return;
    }
    if (const Json::Value& name = entry["name"]; !name.isNull() && !name.isString()) {
      // The entry still works; only its free-text name is dropped.
      report(where + ": \"name\" must be a text; the name is ignored");
    }
    std::string reason;
    const auto vendorId = readId(entry["vendorId"], reason);
    if (!vendorId) {
      report(where + ": \"vendorId\" " + reason + "; entry ignored");
      return;
    }
    const auto productId = readId(entry["productId"], reason);
    if (!productId) {
      report(where + ": \"productId\" " + reason + "; entry ignored");
      return;
    }
    auto& rows = table_.interfaceRows_;
    const std::size_t firstRow = target->interfaceRows.front();
    if (rows[firstRow].vendorId != 0 || rows[firstRow].productId != 0) {
      report(where + ": the " + kind + " on " + connection + " was already given as " +
             hex4(rows[firstRow].vendorId) + ":" + hex4(rows[firstRow].productId) +
             "; entry ignored");
      return;
    }
    // Two products with one ID pair could never be told apart: the first row would win.
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (rows[r].vendorId == *vendorId && rows[r].productId == *productId) {
        report(where + ": " + hex4(*vendorId) + ":" + hex4(*productId) +
               " already belongs to the " +
               std::string(folderName(*kindFromDeviceType(rows[r].deviceType))) + " (" +
               connectionName(rows[r].deviceType) + "); entry ignored");
        return;
      }
    }
    for (std::size_t r : target->interfaceRows) {
      rows[r].vendorId = *vendorId;
      rows[r].productId = *productId;
    }
    if (target->pageRow) {
      table_.pageRows_[*target->pageRow].vendorId = *vendorId;
      table_.pageRows_[*target->pageRow].productId = *productId;
    }
  }

  static std::string connectionName(uint16_t deviceType) {
    return deviceType == 6 || deviceType == 9 ? "receiver" : "cable";
  }

  void report(const std::string& text) {
    if (reported_ == kMaxMessages) {
      ++suppressed_;
      return;
    }
    ++reported_;
    emit(text);
  }

  void emit(const std::string& text) {
    std::string message = std::string(source_) + ": " + text;
    log::warning(message);
    messages_.push_back(std::move(message));
  }

  std::size_t reported_ = 0;
  std::size_t suppressed_ = 0;

  DeviceTable& table_;
  std::vector<std::string>& messages_;
  std::string_view source_;
};

DeviceTable DeviceTable::fromExtensionText(std::string_view jsonText,
                                           std::vector<std::string>& messages,
                                           std::string_view sourceName) {
  DeviceTable table;
  DeviceTableExtender(table, messages, sourceName).apply(jsonText);
  return table;
}

DeviceTable DeviceTable::fromExtensionFile(const std::filesystem::path& file,
                                           std::vector<std::string>& messages) {
  const std::string source = file.string();
  auto fail = [&](const std::string& text) {
    std::string message = source + ": " + text + "; only the built-in devices are known";
    log::warning(message);
    messages.push_back(std::move(message));
    return DeviceTable();
  };
  std::error_code ec;
  const auto link = std::filesystem::symlink_status(file, ec);
  if (!ec && link.type() == std::filesystem::file_type::symlink &&
      !std::filesystem::exists(file, ec)) {
    std::error_code readEc;
    const auto target = std::filesystem::read_symlink(file, readEc);
    return fail("is a symbolic link to " + (readEc ? std::string("a file") : target.string()) +
                ", which does not exist");
  }
  const auto status = std::filesystem::status(file, ec);
  if (ec || status.type() == std::filesystem::file_type::not_found) {
    if (ec && ec != std::errc::no_such_file_or_directory) {
      return fail("cannot be read (" + ec.message() + ")");
    }
    return DeviceTable();
  }
  if (status.type() != std::filesystem::file_type::regular) {
    return fail("is not a regular file");
  }
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    return fail("cannot be read (" + ec.message() + ")");
  }
  if (size > kMaxExtensionFileBytes) {
    return fail("is larger than 1 MiB");
  }
  // Opened non-blocking and checked again on the open file: a pipe put there after the check
  // above must not hold the start.
  util::FileRead read = util::readRegularFile(file, kMaxExtensionFileBytes);
  switch (read.status) {
    case util::FileReadStatus::Ok:
      break;
    case util::FileReadStatus::NotRegular:
      return fail("is not a regular file");
    case util::FileReadStatus::TooLarge:
      return fail("is larger than 1 MiB");
    default:
      return fail("cannot be read (" + read.error + ")");
  }
  return fromExtensionText(read.bytes, messages, source);
}

std::filesystem::path DeviceTable::defaultExtensionPath() {
  std::filesystem::path base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      return {};
    }
    base = std::filesystem::path(home) / ".config";
  }
  return base / "ZR Keyboard" / "devices.json";
}

DeviceTable DeviceTable::loadDefault(std::vector<std::string>& messages) {
  const auto file = defaultExtensionPath();
  if (file.empty()) {
    return DeviceTable();
  }
  return fromExtensionFile(file, messages);
}

}  // namespace zr::hid
