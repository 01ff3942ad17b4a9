#pragma once
// Test helpers for code that talks to a PipeWire server: a private server (its own runtime
// folder and configuration, no session manager, no sound card) and a client of the test's own
// that builds the scene around the code under test — a null sink standing in for the headset,
// the "default" metadata, links between ports, a tone player and a recorder.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zr::testing {

class PrivatePipewireServer {
 public:
  PrivatePipewireServer() = default;
  PrivatePipewireServer(const PrivatePipewireServer&) = delete;
  PrivatePipewireServer& operator=(const PrivatePipewireServer&) = delete;
  ~PrivatePipewireServer() { stop(); }

  static bool available();
  // Empty on success, else why the server could not start.
  std::string start();
  void stop();
  // Ends the server (as a crash would) and starts it again in the same folder.
  std::string restart();
  // The folder clients find the server in (PIPEWIRE_RUNTIME_DIR).
  const std::string& runtimeDir() const { return dir_; }

 private:
  std::string launch();
  void end();

  pid_t pid_ = -1;
  std::string dir_;
};

struct NodeView {
  uint32_t id = 0;
  std::string name;
  std::map<std::string, std::string> props;
};

// A client of the private server with its own loop. Every call waits for the server's answer
// (bounded) and is for the test's thread.
class TestGraph {
 public:
  TestGraph();
  ~TestGraph();
  TestGraph(const TestGraph&) = delete;
  TestGraph& operator=(const TestGraph&) = delete;

  bool connected() const;
  // A null sink that looks like the headset (its USB ids as node properties); lingers when this
  // client goes, like a device node of the server.
  bool createHeadsetSink(const std::string& name);
  // A virtual source that looks like the headset's microphone (mono, the headset's USB ids):
  // what is played into its input comes out of it as the microphone's sound.
  bool createHeadsetMicrophone(const std::string& name);
  // A lingering node named like the equaliser's, marked as made by process `ownerPid`.
  bool createLeftover(const std::string& name, pid_t ownerPid);
  std::vector<NodeView> nodes();
  std::optional<NodeView> node(const std::string& name);
  void destroy(uint32_t id);
  // The "default" metadata's value for key on the core (nullopt: absent).
  std::optional<std::string> metadata(const std::string& key);
  bool setMetadata(const std::string& key, const std::string& value);
  // Gives a stream node of this client's test one port per channel (what a session manager does).
  bool configurePorts(const std::string& name, bool input);
  // Links every output port of `from` to the input port of the same channel of `to` (a mono
  // side to every port of the other); `monitor` takes from's monitor ports. False when the ports
  // were not there in time.
  bool link(const std::string& from, const std::string& to, bool monitor = false);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Plays a sine (stereo, 48 kHz) into whatever its node is linked to; the pitch can change while
// it plays.
class TonePlayer {
 public:
  TonePlayer(const std::string& nodeName, double hz, float amplitude = 0.25F);
  ~TonePlayer();
  bool started() const;
  void setPitch(double hz) { pitch_ = hz; }
  struct Impl;

 private:
  std::atomic<double> pitch_;
  std::unique_ptr<Impl> impl_;
};

// Plays white noise (stereo, 48 kHz, the same in both channels, uniform in ±amplitude) into
// whatever its node is linked to.
class NoisePlayer {
 public:
  explicit NoisePlayer(const std::string& nodeName, float amplitude = 0.25F);
  ~NoisePlayer();
  bool started() const;
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Records stereo 48 kHz from whatever its node is linked to.
class Recorder {
 public:
  explicit Recorder(const std::string& nodeName);
  ~Recorder();
  bool started() const;
  void clear();
  std::size_t frames() const;
  // The left channel so far.
  std::vector<float> left() const;
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The peak level of the samples in dB relative to full scale (the median of 20 ms peaks): for
// the one tone a test plays, its amplitude, whatever a missed cycle left in the samples.
double peakLevel(const std::vector<float>& samples);
// The root mean square level of the samples in dB relative to full scale.
double rmsLevel(const std::vector<float>& samples);
// The longest run of samples whose magnitude stays below 1e-4.
std::size_t longestSilence(const std::vector<float>& samples);

}  // namespace zr::testing
