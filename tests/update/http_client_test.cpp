// The HTTP client: what it refuses before the network, the header block, the reply buffer
// rules, and real exchanges with the local HTTPS server through libcurl.

#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "core/update/http_client.h"
#include "platform/curl/curl_transport.h"
#include "update_test_support.h"

namespace zr::update {
namespace {

using testing::ScopedEnv;
using testing::ScriptedTransport;

std::vector<std::uint8_t> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

TEST(HttpClient, HeaderBlockIsExactAndItsEmptyLineStaysOffTheWire) {
  // The block holds an empty line between Content-Type and Accept. Here 36 is the body length.
  EXPECT_EQ(requestHeaderBlock(36),
            "Content-Length: 36\r\nContent-Type: application/x-www-form-urlencoded\r\n"
            "\r\nAccept:application/prs.Brimo.v1+json\r\n");
  // headerLinesOf drops that empty line, leaving three lines to send.
  EXPECT_EQ(headerLinesOf(requestHeaderBlock(0)),
            (std::vector<std::string>{"Content-Length: 0",
                                      "Content-Type: application/x-www-form-urlencoded",
                                      "Accept:application/prs.Brimo.v1+json"}));
}

TEST(HttpClient, EmptyUrlAndUnknownMethodFailBeforeTheNetwork) {
  ScriptedTransport transport;
  HttpClient client(transport);
  std::vector<char> buffer(64, 'x');

  // An empty URL is refused before the transport is called: bytes is -1 and lastError is set.
  RequestResult result = client.request("POST", "", {}, buffer);
  EXPECT_EQ(result.bytes, -1);
  EXPECT_EQ(result.outcome, RequestOutcome::Invalid);
  EXPECT_EQ(client.lastError(), kLastErrorEmptyUrl);

  result = client.request("PUT", "https://example.invalid/", {}, buffer);
  EXPECT_EQ(result.bytes, -1);
  EXPECT_EQ(client.lastError(), kLastErrorBadMethod);
  EXPECT_EQ(transport.calls, 0);
  // The reply buffer is set to an empty string even on a refused request.
  EXPECT_EQ(buffer[0], '\0');

  // A plain-http address is never contacted.
  result = client.request("post", "http://example.invalid/api/updates", {}, buffer);
  EXPECT_EQ(result.outcome, RequestOutcome::Insecure);
  EXPECT_EQ(transport.calls, 0);

  result = client.request("post", "https://example.invalid/api/updates", bytes("a=1"), buffer);
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(transport.calls, 1);
  // Content-Length is taken from the body, here the three bytes of "a=1".
  EXPECT_EQ(transport.headerLines.front(), "Content-Length: 3");
}

TEST(HttpClient, ReplyBufferKeepsATerminatorAndRefusesWhatDoesNotFit) {
  struct Case {
    std::vector<std::string> chunks;
    long status;
    RequestOutcome expected;
    std::string inBuffer;
  };
  // Each buffer is 8 bytes, so at most 7 reply bytes fit beside the terminator. Eight bytes split
  // across two chunks are TooLarge. A 500 whose body does not fit is also TooLarge, while a short
  // one is HttpError. A 302 is not followed.
  const std::vector<Case> cases{
      {{"{\"a\":", "1}"}, 200, RequestOutcome::Ok, "{\"a\":1}"},
      {{"1234567", ""}, 200, RequestOutcome::Ok, "1234567"},  // exactly capacity - 1
      {{"1234", "5678"}, 200, RequestOutcome::TooLarge, ""},  // one byte too many
      {{"<html>oops</html>"}, 500, RequestOutcome::TooLarge, ""},
      {{"<html>"}, 500, RequestOutcome::HttpError, ""},
      {{}, 204, RequestOutcome::Ok, ""},
      {{"{}"}, 302, RequestOutcome::HttpError, ""},
  };
  for (const Case& c : cases) {
    ScriptedTransport transport;
    transport.chunks = c.chunks;
    transport.status = c.status;
    HttpClient client(transport);
    std::vector<char> buffer(8, 'x');
    const RequestResult result = client.request("POST", "https://h.invalid/", {}, buffer);
    EXPECT_EQ(result.outcome, c.expected) << c.chunks.size() << " chunks, status " << c.status;
    EXPECT_EQ(std::string(buffer.data()), c.inBuffer);
    EXPECT_EQ(buffer.back(), '\0');
    // bytes holds the body length only on success and is 0 for every other outcome here.
    EXPECT_EQ(result.bytes, result.ok() ? static_cast<std::int64_t>(c.inBuffer.size()) : 0);
  }
}

TEST(HttpClient, NothingSentLeavesTheNoLinkMarker) {
  ScriptedTransport transport;
  transport.outcome = TransportOutcome::NotSent;
  HttpClient client(transport);
  std::vector<char> buffer(32, 'x');
  const RequestResult result = client.request("GET", "https://h.invalid/", {}, buffer);
  EXPECT_EQ(result.outcome, RequestOutcome::NotSent);
  EXPECT_EQ(result.bytes, 0);
  // When nothing was sent, the buffer holds the no-link marker instead of being left empty.
  EXPECT_EQ(std::string(buffer.data()), "NO_LINK_SERVER");
}

class HttpClientOverHttps : public testing::UpdateServerTest {
 protected:
  // Settings are reset before each post so a test's changes never carry over; the test authority
  // is then set again.
  RequestResult post(std::string_view mode, std::string_view body, std::stop_token stop = {}) {
    client_.resetSettings();
    client_.settings().caFile = authority();
    const auto data = bytes(body);
    return client_.request("post", server().baseUrl(mode) + "updates", data, buffer_, stop);
  }

  // Declared before client_ because members are built in declaration order and client_ holds a
  // reference to this transport.
  platform::CurlTransport transport_;
  HttpClient client_{transport_};
  std::vector<char> buffer_ = std::vector<char>(102400);
};

TEST_F(HttpClientOverHttps, SendsExactlyTheHeaderLinesAndBodyBytes) {
  server().reply("bytes", "default", 200, R"({"ok":true})");
  // The body ends in a NUL byte, 20 bytes in all, to show the body is sent by length and not as a
  // C string.
  const std::string body("app_key=K&version=1\0", 20);
  const RequestResult result = post("bytes", body);
  ASSERT_TRUE(result.ok()) << result.detail;
  EXPECT_EQ(std::string(buffer_.data()), R"({"ok":true})");
  const auto requests = server().requests();
  ASSERT_EQ(requests.size(), 1u);
  // The whole request is compared byte for byte: fixed headers in this order, then the body
  // exactly as given.
  EXPECT_EQ(requests[0],
            "POST /bytes/api/updates HTTP/1.1\r\n"
            "Host: 127.0.0.1:" +
                std::to_string(server().port()) +
                "\r\n"
                "User-Agent: WinHTTP Client/1.0\r\n"
                "Content-Length: 20\r\n"
                "Content-Type: application/x-www-form-urlencoded\r\n"
                "Accept:application/prs.Brimo.v1+json\r\n"
                "\r\n" +
                body);
}

TEST_F(HttpClientOverHttps, FailuresOfTheExchange) {
  server().reply("error", "default", 500, "<html><body>Internal error</body></html>");
  server().reply("empty", "default", 200, "");
  struct Case {
    std::string mode;
    RequestOutcome expected;
  };
  // huge overflows the 102400-byte buffer, and redirect points to plain http, which is refused as
  // Insecure.
  for (const Case& c : std::vector<Case>{{"error", RequestOutcome::HttpError},
                                         {"huge", RequestOutcome::TooLarge},
                                         {"redirect", RequestOutcome::Insecure},
                                         {"empty", RequestOutcome::Ok}}) {
    const RequestResult result = post(c.mode, "x");
    EXPECT_EQ(result.outcome, c.expected) << c.mode << ": " << result.detail;
    EXPECT_EQ(result.bytes, 0) << c.mode;
    EXPECT_EQ(buffer_[0], '\0') << c.mode;  // neither a body nor the no-link marker
  }
  // The redirect to plain http was not followed.
  EXPECT_EQ(server().requests().size(), 4u);
}

TEST_F(HttpClientOverHttps, CertificateOfAnotherAuthorityIsRefused) {
  testing::HttpsTestServer rogue(temp_.path() / "rogue", certificates().rogueCert(),
                                 certificates().rogueKey());
  ASSERT_TRUE(rogue.running());
  rogue.reply("x", "default", 200, "{}");
  client_.settings().caFile = authority();
  const RequestResult result =
      client_.request("POST", rogue.baseUrl("x") + "updates", bytes("a"), buffer_);
  EXPECT_EQ(result.outcome, RequestOutcome::CertificateRejected) << result.detail;
  // The handshake failed, so the rogue server never received a request.
  EXPECT_TRUE(rogue.requests().empty());
  // Without the test authority the system's store does not know the server either.
  server().reply("x", "default", 200, "{}");
  // Without caFile only the system store is consulted, and it does not know the test authority.
  client_.resetSettings();
  EXPECT_EQ(client_.request("POST", server().baseUrl("x") + "updates", bytes("a"), buffer_).outcome,
            RequestOutcome::CertificateRejected);
}

TEST_F(HttpClientOverHttps, AServerThatNeverAnswersIsInterruptedByTheStopToken) {
  std::stop_source stop;
  // Stopped once the server holds the request (a fixed wait lost the race on a loaded machine
  // before the handshake was done).
  std::jthread stopper([this, &stop] {
    // Waits up to 20 seconds for the server to hold the request, then 100ms more, then stops.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server().requests().empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop.request_stop();
  });
  const RequestResult result = post("hang", "x", stop.get_token());
  // The stop token ends the wait with Cancelled. The jthread joins at scope end.
  EXPECT_EQ(result.outcome, RequestOutcome::Cancelled) << result.detail;
  EXPECT_EQ(server().requests().size(), 1u);
}

TEST_F(HttpClientOverHttps, AProxyThatPointsNowhereMeansNothingWasSent) {
  ScopedEnv proxy("https_proxy", "http://127.0.0.1:9");
  // Both spellings are emptied so the proxy also applies to 127.0.0.1.
  ScopedEnv noProxy("no_proxy", "");
  ScopedEnv noProxyUpper("NO_PROXY", "");
  const RequestResult result = post("x", "x");
  // The connection to the proxy fails, so the server receives nothing and the no-link marker is
  // written.
  EXPECT_EQ(result.outcome, RequestOutcome::NotSent) << result.detail;
  EXPECT_EQ(std::string(buffer_.data()), "NO_LINK_SERVER");
  EXPECT_TRUE(server().requests().empty());
}

}  // namespace
}  // namespace zr::update
