/*
 * Routes log lines to one shared sink, stderr unless a replacement is set, under one mutex so that
 * each line, or each traced block, is written whole. Trace lines pass only while an atomic flag,
 * first read from ZR_TRACE, is on.
 */
#include "core/util/log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace zr::log {
namespace {

bool traceFromEnvironment() {
  const char* value = std::getenv("ZR_TRACE");
  if (value == nullptr) {
    return false;
  }
  return std::strcmp(value, "1") == 0 || std::strcmp(value, "true") == 0 ||
         std::strcmp(value, "yes") == 0;
}

std::atomic<bool>& traceFlag() {
  // Read from the environment once, on first use; any later setTraceEnabled overrides ZR_TRACE.
  static std::atomic<bool> flag{traceFromEnvironment()};
  return flag;
}

struct SinkState {
  std::mutex mutex;
  Sink sink;
};

SinkState& sinkState() {
  static SinkState state;
  return state;
}

// Callers hold state.mutex and the sink runs under it. A sink must not log through these
// functions, because the mutex is not recursive.
void emitLocked(SinkState& state, Level level, std::string_view line) {
  if (state.sink) {
    state.sink(level, line);
    return;
  }
  // One fwrite per line keeps lines from different threads whole.
  std::string text(line);
  text.push_back('\n');
  std::fwrite(text.data(), 1, text.size(), stderr);
}

void emit(Level level, std::string_view line) {
  SinkState& state = sinkState();
  std::lock_guard lock(state.mutex);
  emitLocked(state, level, line);
}

}  // namespace

void setTraceEnabled(bool enabled) {
  // Relaxed order is enough because the flag guards no other data.
  traceFlag().store(enabled, std::memory_order_relaxed);
}

bool traceEnabled() {
  return traceFlag().load(std::memory_order_relaxed);
}

void trace(std::string_view line) {
  if (traceEnabled()) {
    emit(Level::Trace, line);
  }
}

void traceBlock(std::initializer_list<std::string_view> lines) {
  if (!traceEnabled()) {
    return;
  }
  SinkState& state = sinkState();
  std::lock_guard lock(state.mutex);
  for (std::string_view line : lines) {
    emitLocked(state, Level::Trace, line);
  }
}

void warning(std::string_view line) {
  emit(Level::Warning, line);
}

void error(std::string_view line) {
  emit(Level::Error, line);
}

void setSink(Sink sink) {
  SinkState& state = sinkState();
  std::lock_guard lock(state.mutex);
  state.sink = std::move(sink);
}

}  // namespace zr::log
