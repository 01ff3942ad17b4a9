/*
 * Builds the arguments for the sound server's echo-cancel module and checks that its files are
 * installed. micNamesFor derives the capture and reference node names from the source name.
 * echoCancelModuleArguments puts those names, the noise-suppression choice and a marker line into
 * the module's settings text. echoCancelInstalled looks for the module and the WebRTC processing
 * library in the folders the sound library searches.
 */
#include "platform/pipewire/echo_cancel_graph.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/pipewire/equaliser_graph.h"

namespace zr::platform::pipewire {

namespace {

constexpr const char* kModuleFile = "libpipewire-module-echo-cancel.so";
// The arguments name the library this way; on disk it is this name plus ".so" below a plugin
// folder.
constexpr const char* kProcessingLibrary = "aec/libspa-aec-webrtc";

// A folder list as the sound library reads it from its environment ("a:b"), or its built-in
// folder.
bool foundIn(const char* variable, const char* builtIn, const std::string& file) {
  const char* fromEnvironment = std::getenv(variable);
  // A set, non-empty variable replaces the built-in list entirely.
  const std::string folders = fromEnvironment != nullptr && *fromEnvironment != '\0'
                                  ? std::string(fromEnvironment)
                                  : std::string(builtIn);
  std::size_t start = 0;
  // start <= size lets the last segment run; end+1 past the size ends the loop. Example: "a::b"
  // tries a and b and skips the empty middle folder.
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string folder = folders.substr(start, end - start);
    // A folder counts only when the file in it is readable by this process.
    if (!folder.empty() && ::access((folder + "/" + file).c_str(), R_OK) == 0) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

MicNames micNamesFor(const std::string& sourceNode, const std::string& description) {
  // headsetNode is left empty. Example: "zr.mic" gives capture "zr.mic.capture" and reference
  // "zr.mic.reference".
  return MicNames{sourceNode, sourceNode + ".capture", sourceNode + ".reference", description, {}};
}

std::string echoCancelModuleArguments(const MicNames& names, bool noiseSuppression,
                                      std::string_view mark) {
  // The indented mark line goes into each of the three property blocks, so every node of the
  // module carries it.
  const std::string markLine = "    " + std::string(mark) + "\n";
  // Automatic gain would lift the residual noise back up between words, and the reference
  // comes from the headset's monitor with a delay the processing has to find itself.
  return "{\n"
         "  library.name = " +
         std::string(kProcessingLibrary) +
         "\n"
         "  monitor.mode = true\n"
         "  audio.channels = 1\n"
         "  audio.position = [ MONO ]\n"
         "  aec.args = {\n"
         "    webrtc.noise_suppression = " +
         (noiseSuppression ? "true" : "false") +
         "\n"
         "    webrtc.gain_control = false\n"
         "    webrtc.high_pass_filter = true\n"
         "    webrtc.delay_agnostic = true\n"
         "    webrtc.extended_filter = true\n"
         "  }\n"
         "  capture.props = {\n"
         "    node.name = " +
         quoted(names.captureNode) + "\n" + markLine +
         "    target.object = " + quoted(names.headsetNode) +
         "\n"
         "    node.autoconnect = false\n"
         "    node.dont-reconnect = true\n"
         "  }\n"
         "  source.props = {\n"
         "    node.name = " +
         quoted(names.sourceNode) + "\n" + markLine +
         "    node.description = " + quoted(names.description) +
         "\n"
         "    media.class = Audio/Source\n"
         "  }\n"
         "  sink.props = {\n"
         "    node.name = " +
         quoted(names.referenceNode) + "\n" + markLine +
         "    node.description = " + quoted(names.description) +
         "\n"
         "    node.autoconnect = false\n"
         "    node.dont-reconnect = true\n"
         "  }\n"
         "}\n";
}

bool echoCancelInstalled() {
  // Both files must be found for the module to count as installed.
  return foundIn("PIPEWIRE_MODULE_DIR", ZR_PIPEWIRE_MODULE_DIR, kModuleFile) &&
         foundIn("SPA_PLUGIN_DIR", ZR_SPA_PLUGIN_DIR, std::string(kProcessingLibrary) + ".so");
}

}  // namespace zr::platform::pipewire
