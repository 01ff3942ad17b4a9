#pragma once
// The HTTP transport port: one request/response exchange over HTTPS. The core's HttpClient
// (http_client.h) decides what is sent and how the reply is judged; an adapter (libcurl in
// src/platform/curl) only moves the bytes, verifies the server and reports what happened.
//
// An adapter must:
//   - send exactly the given method, URL, header lines and body (no Expect header, HTTP/1.1);
//   - verify the server's certificate and host name against the system's authorities, or
//     against settings.caFile when it is set; a failed verification ends the exchange;
//   - speak HTTPS only, also for redirects;
//   - take proxies from the usual environment variables (https_proxy, all_proxy, no_proxy);
//   - hand every body chunk to the data sink and stop when it returns false;
//   - end the exchange once settings.totalTimeoutMs has passed, or the transfer stayed below
//     the low-speed limit, with TimedOut (NotSent when no request went out yet);
//   - return within about a second once the stop token is triggered.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace zr::update {

struct HttpSettings {
  std::string userAgent = "WinHTTP Client/1.0";
  int resolveTimeoutMs = 0;  // 0: no limit of its own (the connect time-out still applies)
  int connectTimeoutMs = 60000;
  int sendTimeoutMs = 30000;
  int receiveTimeoutMs = 30000;  // longest wait for the next reply bytes
  std::string caFile;            // PEM file of trusted authorities; empty: the system's
  // Longest time for the whole exchange, connection and TLS handshake included; 0: none.
  int totalTimeoutMs = 0;
  // A transfer slower than this many bytes a second for lowSpeedSeconds ends (TimedOut);
  // 0: only a full stall of receiveTimeoutMs ends it.
  long lowSpeedBytesPerSecond = 0;
  int lowSpeedSeconds = 0;
};

struct HttpExchange {
  std::string_view method;                   // "GET" or "POST"
  std::string_view url;                      // https://...
  std::span<const std::string> headerLines;  // "Name: value" (or "Name:value"), no CR LF
  std::span<const std::uint8_t> body;        // sent as given, even when empty
};

enum class TransportOutcome {
  Completed,            // a reply arrived; status holds its HTTP status
  NotSent,              // no request went out: name lookup, connection, proxy, TLS handshake
  CertificateRejected,  // the server's certificate failed verification
  RedirectRefused,      // a redirect to anything but https
  TimedOut,             // the request went out but the reply stalled
  Cancelled,            // the stop token ended the exchange
  SinkRefused,          // the data sink returned false
  Failed,               // anything else after the request went out
};

struct TransportResult {
  TransportOutcome outcome = TransportOutcome::Failed;
  long status = 0;     // HTTP status of the final reply, 0 when none arrived
  int errorCode = 0;   // the adapter's own error number, 0 on success
  std::string detail;  // the adapter's plain-words reason, empty on success
};

class HttpTransport {
 public:
  // Receives each body chunk; returning false ends the exchange with SinkRefused.
  using DataSink = std::function<bool(std::span<const char> chunk)>;
  // Bytes of the reply body received so far and the expected total (0 when unknown).
  using ProgressSink = std::function<void(std::uint64_t received, std::uint64_t expected)>;

  virtual ~HttpTransport() = default;

  virtual TransportResult perform(const HttpExchange& exchange, const HttpSettings& settings,
                                  const DataSink& sink, const ProgressSink& progress,
                                  std::stop_token stop) = 0;
};

}  // namespace zr::update
