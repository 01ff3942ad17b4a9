/*
 * Runs one HTTPS GET or POST through an HttpTransport and turns the transport's outcome, status
 * and body into a RequestResult and a NUL-terminated reply in the caller's buffer. request()
 * checks the URL, method and buffer before anything is sent, builds the header lines by passing
 * requestHeaderBlock() through headerLinesOf(), and gives the transport a sink that copies chunks
 * into the buffer until one would overflow it. The transport outcome is mapped by outcomeOf() and
 * then refined. lastError_ keeps the last error number across calls.
 */
#include "core/update/http_client.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace zr::update {
namespace {

// Each character is folded through std::tolower in the current C locale.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool isHttpsUrl(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  return url.size() > scheme.size() && equalsIgnoringCase(url.substr(0, scheme.size()), scheme);
}

// Failed, and any value outside the listed enumerators, end up as Failed.
RequestOutcome outcomeOf(TransportOutcome outcome) {
  switch (outcome) {
    case TransportOutcome::Completed:
      return RequestOutcome::Ok;
    case TransportOutcome::NotSent:
      return RequestOutcome::NotSent;
    case TransportOutcome::CertificateRejected:
      return RequestOutcome::CertificateRejected;
    case TransportOutcome::RedirectRefused:
      return RequestOutcome::Insecure;
    case TransportOutcome::TimedOut:
      return RequestOutcome::TimedOut;
    case TransportOutcome::Cancelled:
      return RequestOutcome::Cancelled;
    case TransportOutcome::SinkRefused:
      return RequestOutcome::TooLarge;
    case TransportOutcome::Failed:
      break;
  }
  return RequestOutcome::Failed;
}

}  // namespace

std::string_view outcomeName(RequestOutcome outcome) {
  switch (outcome) {
    case RequestOutcome::Ok:
      return "ok";
    case RequestOutcome::Invalid:
      return "invalid request";
    case RequestOutcome::NotSent:
      return "not sent";
    case RequestOutcome::Insecure:
      return "insecure address";
    case RequestOutcome::CertificateRejected:
      return "certificate rejected";
    case RequestOutcome::HttpError:
      return "error status";
    case RequestOutcome::TooLarge:
      return "reply too large";
    case RequestOutcome::TimedOut:
      return "timed out";
    case RequestOutcome::Cancelled:
      return "cancelled";
    case RequestOutcome::Failed:
      return "failed";
  }
  return "failed";
}

std::string requestHeaderBlock(std::size_t bodyLength) {
  return "Content-Length: " + std::to_string(bodyLength) +
         "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "\r\nAccept:application/prs.Brimo.v1+json\r\n";
}

// The block for any body yields three lines, because the blank line between Content-Type and
// Accept is dropped. A last line without CR LF is still kept.
std::vector<std::string> headerLinesOf(std::string_view block) {
  std::vector<std::string> lines;
  while (!block.empty()) {
    const std::size_t end = block.find("\r\n");
    const std::string_view line = block.substr(0, end);
    if (!line.empty()) {
      lines.emplace_back(line);
    }
    if (end == std::string_view::npos) {
      break;
    }
    block.remove_prefix(end + 2);
  }
  return lines;
}

RequestResult HttpClient::request(std::string_view method, std::string_view url,
                                  std::span<const std::uint8_t> body, std::span<char> response,
                                  std::stop_token stop,
                                  const HttpTransport::ProgressSink& progress) {
  RequestResult result;
  // Zero-filled before any check, so even an Invalid result leaves the buffer empty.
  std::fill(response.begin(), response.end(), '\0');
  if (url.empty()) {
    lastError_ = kLastErrorEmptyUrl;
    result.outcome = RequestOutcome::Invalid;
    result.bytes = -1;
    result.detail = "no address given";
    return result;
  }
  std::string_view verb;
  if (equalsIgnoringCase(method, "GET")) {
    verb = "GET";
  } else if (equalsIgnoringCase(method, "POST")) {
    verb = "POST";
  }
  // An empty buffer must be refused here, since the capacity below is its size minus one and would
  // wrap.
  if (verb.empty() || response.empty()) {
    lastError_ = kLastErrorBadMethod;
    result.outcome = RequestOutcome::Invalid;
    result.bytes = -1;
    result.detail = verb.empty() ? "unknown method \"" + std::string(method) + "\""
                                 : std::string("no reply buffer");
    return result;
  }

  auto markNotSent = [&] {
    // The marker is cut to leave at least one byte, which stays zero from the earlier fill.
    const std::size_t n = std::min(kNoLinkMarker.size(), response.size() - 1);
    std::memcpy(response.data(), kNoLinkMarker.data(), n);
  };
  // A non-https address is refused before the transport runs: bytes stays 0 and lastError_ keeps
  // its previous value.
  if (!isHttpsUrl(url)) {
    result.outcome = RequestOutcome::Insecure;
    result.detail = "only https addresses are used: " + std::string(url);
    markNotSent();
    return result;
  }

  const std::vector<std::string> headers = headerLinesOf(requestHeaderBlock(body.size()));
  const std::size_t capacity = response.size() - 1;  // one byte stays for the terminator
  std::size_t received = 0;
  bool overflow = false;
  // With a 101-byte buffer the capacity is 100: after 90 bytes a 20-byte chunk is refused, and
  // overflow records that the size check refused it.
  const HttpTransport::DataSink sink = [&](std::span<const char> chunk) {
    if (chunk.size() > capacity - received) {
      overflow = true;
      return false;
    }
    std::memcpy(response.data() + received, chunk.data(), chunk.size());
    received += chunk.size();
    return true;
  };
  const HttpExchange exchange{verb, url, headers, body};
  const TransportResult sent = transport_.perform(exchange, settings_, sink, progress, stop);
  // Only a non-zero error number replaces lastError_, so a clean exchange keeps the previous one.
  if (sent.errorCode != 0) {
    lastError_ = sent.errorCode;
  }
  result.httpStatus = sent.status;
  result.outcome = outcomeOf(sent.outcome);
  result.detail = sent.detail;
  // This sink refuses data only on overflow, so SinkRefused without overflow is treated as a plain
  // failure.
  if (sent.outcome == TransportOutcome::SinkRefused && !overflow) {
    result.outcome = RequestOutcome::Failed;  // only the size check refuses data
  }
  if (result.outcome == RequestOutcome::TooLarge) {
    result.detail = "the reply is larger than " + std::to_string(capacity) + " bytes";
  } else if (result.outcome == RequestOutcome::Ok && (sent.status < 200 || sent.status > 299)) {
    result.outcome = RequestOutcome::HttpError;
    result.detail = "the server answered with status " + std::to_string(sent.status);
  }

  if (result.ok()) {
    result.bytes = static_cast<std::int64_t>(received);
    // received never exceeds the capacity, so the terminator index is at most size minus one.
    response[received] = '\0';
  } else {
    // Clears any partial body, so only an Ok result leaves data in the buffer.
    std::fill(response.begin(), response.end(), '\0');
    if (result.outcome == RequestOutcome::NotSent) {
      markNotSent();
    }
  }
  return result;
}

}  // namespace zr::update
