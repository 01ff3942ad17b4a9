/*
 * Builds the argument text for the sound server's filter-chain module. Each band becomes one
 * builtin biquad node, and each band's output is linked to the next band's input. These are
 * wrapped with the names of the capture (sink) side, the playback side and the starting gains.
 * quoted escapes every string value placed in that text. gainControl names the per-band control
 * that later gain changes address, and it must match the "eqN" node names built here.
 */
#include "platform/pipewire/equaliser_graph.h"

#include <cstdio>

namespace zr::platform::pipewire {

namespace {

// Three fixed decimals keep the text short; for example, 1.41F is written as "1.410". snprintf
// never writes past the 32-byte buffer.
std::string number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
  return text;
}

// The first band is a low shelf, the last is a high shelf, and every band between them is peaking.
// With a single band, band 0 gets the low shelf because it is checked first.
const char* labelOf(int band) {
  if (band == 0) {
    return "bq_lowshelf";
  }
  if (band == audio::kBandCount - 1) {
    return "bq_highshelf";
  }
  return "bq_peaking";
}

}  // namespace

// Only double quotes and backslashes are escaped, so Headset "A" becomes "Headset \"A\"", outer
// quotes included. Every other character, newlines too, passes through unchanged.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
    }
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string gainControl(int band) {
  return "eq" + std::to_string(band) + ":Gain";
}

std::string equaliserModuleArguments(const EqualiserNames& names, const audio::BandGains& gains) {
  std::string nodes;
  std::string links;
  for (int b = 0; b < audio::kBandCount; ++b) {
    const auto k = static_cast<std::size_t>(b);
    // This must make the same choice as labelOf, so that shelves get the shelf Q and every other
    // band gets the peaking Q.
    const bool shelf = b == 0 || b == audio::kBandCount - 1;
    nodes += "      { type = builtin name = eq" + std::to_string(b) + " label = " + labelOf(b) +
             " control = { \"Freq\" = " + number(audio::kBandFrequencies[k]) +
             " \"Q\" = " + number(shelf ? kShelfQ : kPeakingQ) + " \"Gain\" = " + number(gains[k]) +
             " } }\n";
    // The bands are chained in series, band b-1's Out into band b's In, so there is one link fewer
    // than there are bands.
    if (b > 0) {
      links += "      { output = \"eq" + std::to_string(b - 1) + ":Out\" input = \"eq" +
               std::to_string(b) + ":In\" }\n";
    }
  }
  return "{\n"
         "  node.description = " +
         quoted(names.description) +
         "\n"
         "  media.name = " +
         quoted(names.description) +
         "\n"
         "  filter.graph = {\n"
         "    nodes = [\n" +
         nodes +
         "    ]\n"
         "    links = [\n" +
         links +
         "    ]\n"
         "  }\n"
         "  audio.channels = 2\n"
         "  audio.position = [ FL FR ]\n"
         "  capture.props = {\n"
         "    node.name = " +
         quoted(names.sinkNode) +
         "\n"
         "    media.class = Audio/Sink\n"
         "  }\n"
         "  playback.props = {\n"
         "    node.name = " +
         quoted(names.outputNode) +
         "\n"
         "    node.description = " +
         quoted(names.description) +
         "\n"
         "    target.object = " +
         quoted(names.headsetNode) +
         "\n"
         "    node.passive = true\n"
         "    node.autoconnect = false\n"
         "    node.dont-reconnect = true\n"
         "  }\n"
         "}\n";
}

}  // namespace zr::platform::pipewire
