#pragma once
// Shared pieces of the update tests: the certificates (made once per program), a server per
// test in its own folder, and a scripted transport for the client's own logic.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/scoped_env.h"
#include "core/update/http_transport.h"
#include "https_test_server.h"
#include "profiles/temp_folder.h"

namespace zr::testing {

class UpdateServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    certificateFolder_ = std::make_unique<TempFolder>();
    certificates_ = std::make_unique<TestCertificates>(certificateFolder_->path());
  }
  static void TearDownTestSuite() {
    certificates_.reset();
    certificateFolder_.reset();
  }

  void SetUp() override {
    ASSERT_TRUE(certificates_->ok()) << "openssl could not make the test certificates";
    server_ = std::make_unique<HttpsTestServer>(
        temp_.path() / "server", certificates_->serverCert(), certificates_->serverKey());
    ASSERT_TRUE(server_->running()) << "the test server did not start";
  }

  const TestCertificates& certificates() const { return *certificates_; }
  HttpsTestServer& server() { return *server_; }
  std::string authority() const { return certificates_->authority().string(); }

  TempFolder temp_;
  // Requests to the local server never go through a proxy the machine may have set.
  ScopedEnv noProxy_{"no_proxy", "127.0.0.1,localhost"};
  ScopedEnv noProxyUpper_{"NO_PROXY", "127.0.0.1,localhost"};
  std::unique_ptr<HttpsTestServer> server_;

 private:
  static inline std::unique_ptr<TempFolder> certificateFolder_;
  static inline std::unique_ptr<TestCertificates> certificates_;
};

// Answers every exchange with the given chunks and status, recording what it was asked.
class ScriptedTransport : public update::HttpTransport {
 public:
  update::TransportOutcome outcome = update::TransportOutcome::Completed;
  long status = 200;
  std::vector<std::string> chunks;
  int calls = 0;
  std::vector<std::string> headerLines;
  std::string body;

  update::TransportResult perform(const update::HttpExchange& exchange, const update::HttpSettings&,
                                  const DataSink& sink, const ProgressSink&,
                                  std::stop_token) override {
    ++calls;
    headerLines.assign(exchange.headerLines.begin(), exchange.headerLines.end());
    body.assign(exchange.body.begin(), exchange.body.end());
    for (const std::string& chunk : chunks) {
      if (!sink(chunk)) {
        return {update::TransportOutcome::SinkRefused, status, 23, "write refused"};
      }
    }
    return {outcome, status, 0, {}};
  }
};

}  // namespace zr::testing
