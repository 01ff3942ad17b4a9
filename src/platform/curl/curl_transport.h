#pragma once
// CurlTransport: the HTTP transport port on libcurl.
//
// Each exchange uses a fresh easy handle: HTTPS only (redirects too, at most five, a POST
// stays a POST), peer and host name verified against the system's authorities or the
// settings' CA file, HTTP/1.1, the caller's header lines as given, proxies from the
// environment. The connect time-out covers name lookup and connection; the receive time-out
// is a stall limit (no reply bytes for that long). The progress callback checks the stop
// token, so a stop ends the exchange within about a second.

#include "core/update/http_transport.h"

namespace zr::platform {

class CurlTransport final : public update::HttpTransport {
 public:
  CurlTransport();

  update::TransportResult perform(const update::HttpExchange& exchange,
                                  const update::HttpSettings& settings, const DataSink& sink,
                                  const ProgressSink& progress, std::stop_token stop) override;
};

}  // namespace zr::platform
