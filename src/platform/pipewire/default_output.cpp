#include "platform/pipewire/default_output.h"

namespace zr::platform::pipewire {

namespace {

void skipSpace(std::string_view& s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n')) {
    s.remove_prefix(1);
  }
}

// A JSON string at the front of s (escapes decoded for the ASCII cases node names use).
std::optional<std::string> takeString(std::string_view& s) {
  if (s.empty() || s.front() != '"') {
    return std::nullopt;
  }
  s.remove_prefix(1);
  std::string out;
  while (!s.empty()) {
    const char c = s.front();
    s.remove_prefix(1);
    if (c == '"') {
      return out;
    }
    if (c == '\\') {
      if (s.empty()) {
        return std::nullopt;
      }
      out.push_back(s.front());
      s.remove_prefix(1);
    } else {
      out.push_back(c);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> nodeNameInValue(std::string_view value) {
  skipSpace(value);
  if (value.empty() || value.front() != '{') {
    return std::nullopt;
  }
  value.remove_prefix(1);
  // Only the "name" member is read; any other member of string value is stepped over.
  while (true) {
    skipSpace(value);
    const std::optional<std::string> key = takeString(value);
    if (!key) {
      return std::nullopt;
    }
    skipSpace(value);
    if (value.empty() || (value.front() != ':' && value.front() != '=')) {
      return std::nullopt;
    }
    value.remove_prefix(1);
    skipSpace(value);
    std::optional<std::string> member = takeString(value);
    if (!member) {
      return std::nullopt;
    }
    if (*key == "name") {
      return member;
    }
    skipSpace(value);
    if (!value.empty() && value.front() == ',') {
      value.remove_prefix(1);
    }
  }
}

std::string valueNamingNode(std::string_view node) {
  std::string out = "{ \"name\": \"";
  for (const char c : node) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
    }
    out.push_back(c);
  }
  out += "\" }";
  return out;
}

std::optional<ConfiguredWrite> DefaultOutputKeeper::update(const DefaultOutputView& view) {
  const std::optional<std::string> configuredName =
      view.configured ? nodeNameInValue(*view.configured) : std::nullopt;
  if (holding_) {
    if (view.headsetNode.empty() || view.filterNode.empty()) {
      return release();
    }
    if (configuredName == filterNode_) {
      awaitingEcho_ = false;
    } else if (!awaitingEcho_) {
      // The user chose another output while the filter was the default: theirs to keep.
      holding_ = false;
      previous_.reset();
    }
    return std::nullopt;
  }
  if (view.headsetNode.empty() || view.filterNode.empty()) {
    return std::nullopt;
  }
  const std::optional<std::string> inUse = view.current ? view.current : configuredName;
  // A copy that was killed while holding the default left the filter's name configured: the
  // headset was the default then, and is what goes back at the end.
  const bool leftByKilledCopy = configuredName == view.filterNode;
  if (inUse != view.headsetNode && !leftByKilledCopy) {
    return std::nullopt;
  }
  holding_ = true;
  awaitingEcho_ = !leftByKilledCopy;
  filterNode_ = view.filterNode;
  previous_ = leftByKilledCopy ? std::optional<std::string>(valueNamingNode(view.headsetNode))
                               : view.configured;
  return ConfiguredWrite{valueNamingNode(view.filterNode)};
}

std::optional<ConfiguredWrite> DefaultOutputKeeper::release() {
  if (!holding_) {
    return std::nullopt;
  }
  holding_ = false;
  awaitingEcho_ = false;
  ConfiguredWrite write{previous_};
  previous_.reset();
  return write;
}

}  // namespace zr::platform::pipewire
