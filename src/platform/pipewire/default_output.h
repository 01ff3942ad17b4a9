#pragma once
// The system's default output and how the filter takes its place. The sound server keeps the
// user's chosen output under "default.configured.audio.sink" of its "default" metadata and the
// output in use under "default.audio.sink" (set by the session manager), both as
// { "name": "<node name>" }.
//
// DefaultOutputKeeper decides when the filter becomes the default (the headset is the default
// output and the filter plays into it) and when the user's own choice is put back (the headset
// or the filter went away, or the program ends); a default left on the filter by a killed copy
// is taken over and goes back to the headset. A choice the user makes while the filter is
// the default is theirs: it is never overwritten, not even at the end.

#include <optional>
#include <string>
#include <string_view>

namespace zr::platform::pipewire {

inline constexpr std::string_view kConfiguredSinkKey = "default.configured.audio.sink";
inline constexpr std::string_view kDefaultSinkKey = "default.audio.sink";
// The same for the default input; the processed microphone takes its place as the filter takes
// the output's.
inline constexpr std::string_view kConfiguredSourceKey = "default.configured.audio.source";
inline constexpr std::string_view kDefaultSourceKey = "default.audio.source";

// The node name in a metadata value ({ "name": "..." }); nullopt when there is none.
std::optional<std::string> nodeNameInValue(std::string_view value);
// The metadata value that names node.
std::string valueNamingNode(std::string_view node);

struct DefaultOutputView {
  std::optional<std::string> configured;  // the raw value, nullopt when the key is absent
  std::optional<std::string> current;     // the node name in use, when a session manager says
  std::string headsetNode;                // empty: the headset's output is not present
  std::string filterNode;                 // empty: the filter is not ready
};

// What to write to the configured key: a value, or nullopt to remove the key.
struct ConfiguredWrite {
  std::optional<std::string> value;
};

class DefaultOutputKeeper {
 public:
  // Called with the latest view whenever it changes; gives the write to make, if any.
  std::optional<ConfiguredWrite> update(const DefaultOutputView& view);
  // The program ends: the write that puts the user's choice back, if the filter holds it.
  std::optional<ConfiguredWrite> release();
  bool holding() const { return holding_; }

 private:
  bool holding_ = false;
  bool awaitingEcho_ = false;  // our write has not been seen in the metadata yet
  std::string filterNode_;
  std::optional<std::string> previous_;
};

}  // namespace zr::platform::pipewire
