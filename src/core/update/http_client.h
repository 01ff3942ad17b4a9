#pragma once
// HttpClient: one GET or POST with a form-encoded body, answered by a JSON body that lands in
// a caller-supplied buffer.
//
// Every request carries the same header block (requestHeaderBlock):
//   "Content-Length: <n>\r\nContent-Type: application/x-www-form-urlencoded\r\n"
//   "\r\nAccept:application/prs.Brimo.v1+json\r\n"
// The empty line inside the block is not sent (it would end the header section); the three
// header lines go out exactly as written, including the Accept line without a space.
//
// Results:
//   - an empty URL or a method other than GET/POST (any case): bytes -1, outcome Invalid,
//     lastError 3 or 87, nothing touches the network;
//   - no request could be sent (name lookup, connection, proxy, TLS handshake): outcome
//     NotSent and the buffer holds "NO_LINK_SERVER";
//   - only https addresses are used, also for redirects: anything else is Insecure;
//   - a certificate the trusted authorities did not sign is CertificateRejected, never ignored;
//   - a reply status outside 200-299 is HttpError, whatever its body says;
//   - a body that does not fit the buffer (one byte is kept for the terminator) is TooLarge:
//     a truncated JSON answer is useless, so it is dropped;
//   - the stop token ends the exchange within about a second (Cancelled).
// The buffer is zero-filled first and always ends with a NUL; it holds the body only on Ok.
//
// Settings are per client; resetSettings() puts back the defaults of HttpSettings. One client
// serves one thread at a time.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/update/http_transport.h"

namespace zr::update {

inline constexpr std::string_view kNoLinkMarker = "NO_LINK_SERVER";
inline constexpr int kLastErrorEmptyUrl = 3;
inline constexpr int kLastErrorBadMethod = 87;

enum class RequestOutcome {
  Ok,
  Invalid,
  NotSent,
  Insecure,
  CertificateRejected,
  HttpError,
  TooLarge,
  TimedOut,
  Cancelled,
  Failed,
};

struct RequestResult {
  RequestOutcome outcome = RequestOutcome::Failed;
  std::int64_t bytes = 0;  // body bytes in the buffer; -1 for Invalid
  long httpStatus = 0;     // status of the reply, 0 when none arrived
  std::string detail;      // plain-words reason when not Ok

  bool ok() const { return outcome == RequestOutcome::Ok; }
};

std::string_view outcomeName(RequestOutcome outcome);

// The header block for a body of bodyLength bytes, exactly as described above.
std::string requestHeaderBlock(std::size_t bodyLength);
// The lines of a header block that go on the wire (CR LF split, empty lines dropped).
std::vector<std::string> headerLinesOf(std::string_view block);

class HttpClient {
 public:
  explicit HttpClient(HttpTransport& transport) : transport_(transport) {}

  void resetSettings() { settings_ = HttpSettings{}; }
  HttpSettings& settings() { return settings_; }
  const HttpSettings& settings() const { return settings_; }
  // 3 for an empty URL, 87 for a bad method, otherwise the transport's last error number.
  int lastError() const { return lastError_; }

  RequestResult request(std::string_view method, std::string_view url,
                        std::span<const std::uint8_t> body, std::span<char> response,
                        std::stop_token stop = {},
                        const HttpTransport::ProgressSink& progress = {});

 private:
  HttpTransport& transport_;
  HttpSettings settings_;
  int lastError_ = 0;
};

}  // namespace zr::update
