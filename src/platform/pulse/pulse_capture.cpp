/*
 * Records interleaved 16-bit stereo PCM from a PulseAudio source on a worker thread, feeds each
 * block to a SpectrumAnalyzer and hands the resulting frame to the caller's handler. start() opens
 * the stream on the calling thread, so a missing server comes back at once as a failed Status;
 * only then does it launch the thread that owns the reads. stop() requests a stop, joins, and only
 * then frees the stream. The colour is packed into one atomic word so setColour needs no lock
 * while the worker reads it per frame, and lastError_ sits under errorMutex_ because the worker
 * writes it when a read fails.
 */
#include "platform/pulse/pulse_capture.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <vector>

#include "core/util/log.h"
#include "core/util/thread_name.h"
#include "platform/pulse/pcm_analyzer.h"

namespace zr::audio {
namespace {

// Stereo: the read block size and the fragment size in bytes are both multiplied by this.
constexpr unsigned kChannels = 2;

pa_simple* asStream(void* p) {
  return static_cast<pa_simple*>(p);
}

}  // namespace

// A zero in either option is replaced by the default, so the read block and the analyzer never get
// a zero size or rate.
PulseCapture::PulseCapture(PulseCaptureOptions options) : options_(std::move(options)) {
  if (options_.framesPerRead == 0) {
    options_.framesPerRead = 512;
  }
  if (options_.sampleRate == 0) {
    options_.sampleRate = 48000;
  }
}

PulseCapture::~PulseCapture() {
  stop();
}

// Red goes in bits 0-7, green in 8-15 and blue in 16-23, the layout run() unpacks; Rgb{255,128,0}
// becomes 0x0080FF.
void PulseCapture::setColour(lighting::Rgb colour) {
  colour_.store(std::uint32_t{colour.red} | std::uint32_t{colour.green} << 8 |
                std::uint32_t{colour.blue} << 16);
}

std::string PulseCapture::lastError() const {
  std::lock_guard lock(errorMutex_);
  return lastError_;
}

// Refuses a second start while a thread exists and refuses an empty handler, before any stream is
// opened.
lighting::AudioCapture::Status PulseCapture::start(FrameHandler handler) {
  if (thread_.joinable()) {
    return Status{false, "audio capture is already running"};
  }
  if (!handler) {
    return Status{false, "audio capture needs a frame handler"};
  }
  const pa_sample_spec spec{PA_SAMPLE_S16LE, options_.sampleRate, kChannels};
  pa_buffer_attr attr{};
  // All ones in a pa_buffer_attr field leaves that value to the server.
  attr.maxlength = static_cast<std::uint32_t>(-1);
  // The fragment size is in bytes and is computed in 64 bits: at 48000 Hz and 20 ms this is
  // 48000*20/1000 = 960 frames, times 2 channels times 2 bytes, which gives 3840.
  attr.fragsize =
      options_.fragmentMs == 0
          ? static_cast<std::uint32_t>(-1)
          : static_cast<std::uint32_t>(std::uint64_t{options_.sampleRate} * options_.fragmentMs /
                                       1000 * kChannels * sizeof(std::int16_t));
  attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
  int error = 0;
  // An empty server option passes nullptr, so the library connects to its default server.
  pa_simple* stream = pa_simple_new(
      options_.server.empty() ? nullptr : options_.server.c_str(), options_.clientName.c_str(),
      PA_STREAM_RECORD, options_.source.c_str(), "Music lighting", &spec, nullptr, &attr, &error);
  if (stream == nullptr) {
    std::string message = "No sound server reachable for music lighting (";
    message += pa_strerror(error);
    message += "). Start PulseAudio, or PipeWire with its PulseAudio service, for this user";
    if (!options_.server.empty()) {
      message += " or check the server address \"" + options_.server + "\"";
    }
    message += ".";
    return Status{false, message};
  }
  {
    // Clears any error left by an earlier run that ended on its own.
    std::lock_guard lock(errorMutex_);
    lastError_.clear();
  }
  stream_ = stream;
  // The worker gets the raw stream and owns the moved handler; stream_ is kept only so stop() can
  // free the stream after the join.
  thread_ = std::jthread(
      [this, stream, h = std::move(handler)](std::stop_token stop) { run(stop, stream, h); });
  return Status{true, {}};
}

// The thread is still joinable after run() returns on a read error, so the stream is freed here in
// that case too; the destructor relies on this.
void PulseCapture::stop() {
  if (!thread_.joinable()) {
    return;
  }
  thread_.request_stop();
  thread_.join();
  // Resetting to an empty jthread makes joinable() false, so start() may run again.
  thread_ = std::jthread();
  pa_simple_free(asStream(stream_));
  stream_ = nullptr;
}

void PulseCapture::run(std::stop_token stop, void* stream, FrameHandler handler) {
  nameThisThread("zr-audio");
  SpectrumAnalyzer analyzer(options_.sampleRate, kChannels);
  // One read fills framesPerRead frames of interleaved samples: 512 frames make 1024 int16 values,
  // or 2048 bytes.
  std::vector<std::int16_t> block(static_cast<std::size_t>(options_.framesPerRead) * kChannels);
  lighting::AudioFrame frame;
  // The stop request is only seen between reads, so stop() can wait for up to one blocking read.
  while (!stop.stop_requested()) {
    int error = 0;
    // On a failed read the error is logged and stored, and the thread ends; the stream stays open
    // until stop() frees it.
    if (pa_simple_read(asStream(stream), block.data(), block.size() * sizeof(std::int16_t),
                       &error) < 0) {
      std::string message = "Audio capture ended: ";
      message += pa_strerror(error);
      log::warning(message);
      std::lock_guard lock(errorMutex_);
      lastError_ = std::move(message);
      return;
    }
    analyzer.push(block);
    // The colour is read once per block, so a change takes effect from the next frame.
    const std::uint32_t c = colour_.load();
    analyzer.analyse(frame, lighting::Rgb{static_cast<std::uint8_t>(c & 0xFF),
                                          static_cast<std::uint8_t>(c >> 8 & 0xFF),
                                          static_cast<std::uint8_t>(c >> 16 & 0xFF)});
    // The handler runs on this capture thread, not on the thread that called start().
    handler(frame);
    // framesDelivered() reports this count of frames handed to the handler.
    frames_.fetch_add(1);
  }
}

}  // namespace zr::audio
