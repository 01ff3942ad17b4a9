/*
 * Performs one HTTP exchange per call on a fresh libcurl easy handle and maps libcurl's result to
 * a TransportOutcome. perform builds the header list, sets the protocol, TLS, redirect, time-out
 * and body options, then runs the transfer synchronously. The data and progress callbacks reach
 * the caller's sinks and stop token through an ExchangeState on perform's stack. libcurl's global
 * set-up runs once per process, from the first CurlTransport constructed. The outcome mapping
 * separates failures where nothing was sent from those after the request went out, using the
 * request byte count libcurl reports.
 */
#include "platform/curl/curl_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace zr::platform {
namespace {

using update::TransportOutcome;
using update::TransportResult;

// Let unique_ptr free the easy handle and the header list on every return path out of perform.
struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// What the callbacks see of one exchange.
struct ExchangeState {
  // Point at the caller's callables, which outlive the transfer because perform blocks until it
  // ends; an empty callable is skipped by both callbacks.
  const update::HttpTransport::DataSink* sink = nullptr;
  const update::HttpTransport::ProgressSink* progress = nullptr;
  std::stop_token stop;
  // Set by onData so that a CURLE_WRITE_ERROR caused by the sink can be told apart from any other
  // write error.
  bool sinkRefused = false;
};

// libcurl passes each chunk of the reply body as size * count bytes, and a sink that returns false
// refuses it.
std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
  auto& state = *static_cast<ExchangeState*>(user);
  const std::size_t bytes = size * count;
  if (state.sink != nullptr && *state.sink && !(*state.sink)(std::span<const char>(data, bytes))) {
    state.sinkRefused = true;
    return 0;  // anything short of `bytes` makes libcurl stop with a write error
  }
  return bytes;
}

// libcurl calls this periodically during the transfer, so the stop token is seen even while
// waiting. The upload counts are ignored.
int onProgress(void* user, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t,
               curl_off_t) {
  auto& state = *static_cast<ExchangeState*>(user);
  if (state.stop.stop_requested()) {
    return 1;  // non-zero aborts the transfer
  }
  // Reports only after some body has arrived. A total libcurl does not know (0) or a negative one
  // is passed on as 0.
  if (state.progress != nullptr && *state.progress && downloadNow > 0) {
    (*state.progress)(static_cast<std::uint64_t>(downloadNow),
                      static_cast<std::uint64_t>(std::max<curl_off_t>(downloadTotal, 0)));
  }
  return 0;
}

// libcurl's global set-up is not thread-safe on every build; do it once.
void initialiseOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// True when libcurl counted any request bytes as sent, which separates a failure before sending
// from one after it.
bool requestWentOut(CURL* handle) {
  long requestBytes = 0;
  curl_easy_getinfo(handle, CURLINFO_REQUEST_SIZE, &requestBytes);
  return requestBytes > 0;
}

// Example: a time-out during connect has sent nothing and maps to NotSent, while a time-out after
// the request went out maps to TimedOut.
TransportOutcome outcomeOf(CURLcode code, CURL* handle, const ExchangeState& state) {
  switch (code) {
    case CURLE_OK:
      return TransportOutcome::Completed;
    case CURLE_ABORTED_BY_CALLBACK:
      return TransportOutcome::Cancelled;
    case CURLE_WRITE_ERROR:
      return state.sinkRefused ? TransportOutcome::SinkRefused : TransportOutcome::Failed;
    // Every TLS trust failure maps to one outcome, so callers need not know libcurl's individual
    // codes.
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return TransportOutcome::CertificateRejected;
    case CURLE_UNSUPPORTED_PROTOCOL:
      // The first address is checked for https before it gets here, so this is a redirect.
      return TransportOutcome::RedirectRefused;
    // These codes are failures that happen before any request reaches a server.
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_URL_MALFORMAT:
    case CURLE_PROXY:
      return TransportOutcome::NotSent;
    case CURLE_OPERATION_TIMEDOUT:
      return requestWentOut(handle) ? TransportOutcome::TimedOut : TransportOutcome::NotSent;
    case CURLE_SEND_ERROR:
      return requestWentOut(handle) ? TransportOutcome::Failed : TransportOutcome::NotSent;
    default:
      return TransportOutcome::Failed;
  }
}

}  // namespace

CurlTransport::CurlTransport() {
  initialiseOnce();
}

TransportResult CurlTransport::perform(const update::HttpExchange& exchange,
                                       const update::HttpSettings& settings, const DataSink& sink,
                                       const ProgressSink& progress, std::stop_token stop) {
  TransportResult result;
  // A stop requested before the call returns Cancelled without creating a handle or touching the
  // network.
  if (stop.stop_requested()) {
    result.outcome = TransportOutcome::Cancelled;
    result.detail = "stopped before sending";
    return result;
  }
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) {
    result.outcome = TransportOutcome::NotSent;
    result.detail = "the HTTP library could not start a transfer";
    return result;
  }
  CURL* handle = easy.get();

  // The caller's lines as given; an empty "Expect:" keeps libcurl from adding its own.
  std::unique_ptr<curl_slist, ListDeleter> headers;
  // curl_slist_append returns the list's head, which is the old head once the list is non-empty,
  // so the old pointer is released before reset to avoid freeing the list. On failure it returns
  // null and leaves the old list intact and still owned.
  auto append = [&headers](const std::string& line) {
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (grown != nullptr) {
      (void)headers.release();
      headers.reset(grown);
    }
    return grown != nullptr;
  };
  // Once an append fails, the && skips the remaining lines and the exchange is refused as NotSent.
  bool headersOk = append("Expect:");
  for (const std::string& line : exchange.headerLines) {
    headersOk = headersOk && append(line);
  }
  if (!headersOk) {
    result.outcome = TransportOutcome::NotSent;
    result.detail = "out of memory for the request headers";
    return result;
  }

  // Lives until perform returns, which outlasts every callback because curl_easy_perform blocks.
  ExchangeState state{&sink, &progress, stop, false};
  char errorText[CURL_ERROR_SIZE] = {};
  // Owned, null-terminated copies that back the c_str() options below until perform returns.
  const std::string url(exchange.url);
  const std::string method(exchange.method);

  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
  // Keeps libcurl from using signals for its time-outs, which matters when transfers run on
  // several threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  // Both the first request and every redirect are limited to https, so a redirect to http ends in
  // CURLE_UNSUPPORTED_PROTOCOL, which maps to RedirectRefused.
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
  // Without this, libcurl turns a POST into a GET when following a 301, 302 or 303.
  curl_easy_setopt(handle, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_ALL));
  curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 requires the certificate to match the host name, and VERIFYPEER above requires a
  // trusted chain.
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
  // An empty caFile leaves libcurl's default authority bundle in place.
  if (!settings.caFile.empty()) {
    curl_easy_setopt(handle, CURLOPT_CAINFO, settings.caFile.c_str());
  }
  curl_easy_setopt(handle, CURLOPT_USERAGENT, settings.userAgent.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());

  // A zero or negative setting leaves that limit at libcurl's default.
  if (settings.connectTimeoutMs > 0) {
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(settings.connectTimeoutMs));
  }
  if (settings.totalTimeoutMs > 0) {
    // The connection, the TLS handshake and the transfer together: a server that accepts the
    // connection and never speaks TLS, or one that trickles, is given up on in time.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.totalTimeoutMs));
  }
  // Explicit low-speed settings win. Otherwise the larger of the receive and send time-outs
  // becomes a stall limit of at least one byte per second.
  if (settings.lowSpeedBytesPerSecond > 0 && settings.lowSpeedSeconds > 0) {
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, settings.lowSpeedBytesPerSecond);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.lowSpeedSeconds));
  } else if (const int stallMs = std::max(settings.receiveTimeoutMs, settings.sendTimeoutMs);
             stallMs > 0) {
    // A stall of the reply (or of the upload) for longer than its time-out ends the exchange.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Rounds up to seconds: 2500 ms gives (2500 + 999) / 1000 = 3 s and 1 ms gives 1 s, so a short
    // time-out never becomes 0.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>((stallMs + 999) / 1000));
  }

  // POST uses CURLOPT_POST, another method with a body is sent as a custom request carrying that
  // body, and any other method without a body is sent as GET.
  if (method == "POST") {
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
  } else if (!exchange.body.empty()) {
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else {
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  }
  // The size is set explicitly so that bytes after a NUL are sent too. libcurl does not copy
  // POSTFIELDS, so exchange.body must stay unchanged until curl_easy_perform returns.
  if (method == "POST" || !exchange.body.empty()) {
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(exchange.body.size()));
    // A non-null empty buffer for a bodiless POST, so libcurl sends zero bytes instead of taking
    // the body from a read callback.
    static const char kNoBody[] = "";
    const void* data = exchange.body.empty() ? static_cast<const void*>(kNoBody)
                                             : static_cast<const void*>(exchange.body.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, data);
  }

  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onData);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &state);
  // Turns on the progress callback, the only place the stop token is checked once the transfer has
  // started.
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &state);

  // Blocks until the exchange completes, fails or times out, or until a callback aborts it.
  const CURLcode code = curl_easy_perform(handle);
  // Stays 0 when no reply was received.
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &result.status);
  result.outcome = outcomeOf(code, handle, state);
  if (code != CURLE_OK) {
    result.errorCode = static_cast<int>(code);
    // libcurl's error buffer usually holds the more specific text; when it is empty, the generic
    // message for the code is used.
    result.detail = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
  }
  return result;
}

}  // namespace zr::platform
