#pragma once
// One small logging facade for the whole program. Diagnostics go to stderr; packet traces
// only while tracing is on (--trace on the command line or ZR_TRACE=1 in the environment).

#include <functional>
#include <initializer_list>
#include <string_view>

namespace zr::log {

enum class Level { Trace, Warning, Error };

// Tracing starts as ZR_TRACE says ("1", "true", "yes" turn it on) and can be changed at run time.
void setTraceEnabled(bool enabled);
bool traceEnabled();

// Writes one line (a newline is added) when tracing is on.
void trace(std::string_view line);
// Writes several lines together when tracing is on: no other thread's line comes between them
// (a packet's heading and its hex lines stay one block).
void traceBlock(std::initializer_list<std::string_view> lines);
// Always written.
void warning(std::string_view line);
void error(std::string_view line);

// Replaces the stderr sink (tests capture lines this way); an empty function restores stderr.
using Sink = std::function<void(Level, std::string_view)>;
void setSink(Sink sink);

}  // namespace zr::log
