/*
 * Creates a throwaway certificate authority and two server certificates with the openssl command
 * line, then runs a Python HTTPS server as a child process for the update tests to talk to. Build
 * TestCertificates first and check ok(), because HttpsTestServer is handed its certificate and key
 * paths. Clients should trust authority(); the rogue pair lets a test present a certificate that
 * authority never signed. HttpsTestServer learns its port from the child's first line of output.
 * reply() writes answer files into the server folder, and requests() reads back the request files
 * found there. Destroying the server terminates and reaps the child.
 */
#pragma once
// A local HTTPS server for the update tests: a certificate authority made for the test with
// openssl, a server certificate it signed (and a self-signed one it did not), and
// https_test_server.py serving a folder of prepared replies while recording every request.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace zr::testing {

namespace fs = std::filesystem;

// The test authority and the certificates: made once per test program.
class TestCertificates {
 public:
  // Runs four openssl steps and stops at the first that fails, because later steps read files that
  // earlier ones wrote. The steps make the authority key and certificate, the server key and
  // signing request, the server certificate signed by the authority with the names from
  // server.ext, and finally an unrelated self-signed rogue pair. The folder is wrapped in single
  // quotes for the shell, so its path must not itself contain a single quote.
  explicit TestCertificates(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder_);
    const std::string f = "'" + folder_.string() + "'";
    // Lists both the loopback address and localhost as certificate names, so a client passes
    // hostname checks whichever of the two it connects to.
    std::ofstream(folder_ / "server.ext") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
    // Each key is a P-256 elliptic-curve key written without a passphrase (-nodes), so the server
    // can load it unattended.
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    ok_ = run("openssl req -x509" + key + " -keyout " + f + "/ca.key -out " + f +
              "/ca.pem -days 2 -subj '/CN=ZR Test Authority'"
              " -addext basicConstraints=critical,CA:TRUE"
              " -addext keyUsage=critical,keyCertSign,cRLSign") &&
          run("openssl req" + key + " -keyout " + f + "/server.key -out " + f +
              "/server.csr -subj '/CN=127.0.0.1'") &&
          run("openssl x509 -req -in " + f + "/server.csr -CA " + f + "/ca.pem -CAkey " + f +
              "/ca.key -CAcreateserial -out " + f + "/server.pem -days 2 -extfile " + f +
              "/server.ext") &&
          run("openssl req -x509" + key + " -keyout " + f + "/rogue.key -out " + f +
              "/rogue.pem -days 2 -subj '/CN=127.0.0.1'"
              " -addext subjectAltName=IP:127.0.0.1,DNS:localhost");
  }

  bool ok() const { return ok_; }
  fs::path authority() const { return folder_ / "ca.pem"; }
  fs::path serverCert() const { return folder_ / "server.pem"; }
  fs::path serverKey() const { return folder_ / "server.key"; }
  fs::path rogueCert() const { return folder_ / "rogue.pem"; }
  fs::path rogueKey() const { return folder_ / "rogue.key"; }

 private:
  static bool run(const std::string& command) {
    // std::system returns the shell's exit status, which is zero only when the command succeeded.
    // Output is thrown away so that test logs stay quiet.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
  }

  fs::path folder_;
  bool ok_ = false;
};

class HttpsTestServer {
 public:
  // Replaces the child's stdout with the write end of a pipe so the parent can read the port the
  // child prints. If the pipe cannot be made, the constructor returns with pid_ at -1 and port_ at
  // 0, so running() reports false.
  HttpsTestServer(const fs::path& folder, const fs::path& cert, const fs::path& key)
      : folder_(folder) {
    fs::create_directories(folder_);
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<std::string> args{"python3", ZR_UPDATE_TEST_SERVER, folder_.string(), cert.string(),
                                  key.string()};
    std::vector<char*> argv;
    for (auto& arg : args) {
      argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    // posix_spawnp looks up python3 on PATH. On failure pid_ goes back to -1, which skips the read
    // loop below.
    if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    output_ = pipeEnds[0];
    // The first line is the port; wait for it up to ten seconds.
    std::string line;
    pollfd poller{output_, POLLIN, 0};
    // Stops at the first newline, at a poll timeout or error, or when read reports end-of-file or
    // an error. The wait restarts after every chunk that arrives.
    while (pid_ > 0 && line.find('\n') == std::string::npos && ::poll(&poller, 1, 10000) > 0) {
      char buffer[64];
      const ssize_t n = ::read(output_, buffer, sizeof buffer);
      if (n <= 0) {
        break;
      }
      line.append(buffer, static_cast<std::size_t>(n));
    }
    // atoi takes the leading digits and stops at the newline: "40123\n" gives 40123. Empty or
    // non-numeric output gives 0, which running() treats as not started.
    port_ = std::atoi(line.c_str());
  }

  // SIGTERM asks the child to end, and waitpid collects its exit status so no zombie process is
  // left behind.
  ~HttpsTestServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    if (output_ >= 0) {
      ::close(output_);
    }
  }
  // Copying is disabled because a copy would signal and wait on the same child, and close the same
  // descriptor, a second time.
  HttpsTestServer(const HttpsTestServer&) = delete;
  HttpsTestServer& operator=(const HttpsTestServer&) = delete;

  bool running() const { return pid_ > 0 && port_ > 0; }
  int port() const { return port_; }

  // The API base whose queries get the replies prepared under `mode`.
  std::string baseUrl(std::string_view mode) const {
    // The mode becomes the first path segment, which separates each scenario's replies into their
    // own subfolder on the server.
    return "https://127.0.0.1:" + std::to_string(port_) + "/" + std::string(mode) + "/api/";
  }

  // Prepares the reply to queries under `mode` whose app_key is `appKey` ("default": any).
  void reply(std::string_view mode, std::string_view appKey, int status,
             std::string_view body) const {
    const fs::path folder = folder_ / std::string(mode);
    fs::create_directories(folder);
    // The file holds the status code on the first line and the body after it, written in binary so
    // the body's bytes stay unchanged. Calling again with the same mode and key replaces the
    // earlier reply.
    std::ofstream(folder / (std::string(appKey) + ".reply"), std::ios::binary) << status << "\n"
                                                                               << body;
  }

  // Every request received so far, byte for byte, in arrival order.
  std::vector<std::string> requests() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("request-") && name.ends_with(".bin")) {
        files.push_back(entry.path());
      }
    }
    // Sorting by file name is what gives arrival order, so that order depends on how the request
    // files are named.
    std::sort(files.begin(), files.end());
    std::vector<std::string> requests;
    for (const auto& file : files) {
      std::ifstream in(file, std::ios::binary);
      std::ostringstream text;
      // Copying through rdbuf reads the whole file, NUL bytes included, which the tests rely on
      // when they compare bodies.
      text << in.rdbuf();
      requests.push_back(text.str());
    }
    return requests;
  }

 private:
  fs::path folder_;
  pid_t pid_ = -1;
  // Read end of the pipe from the child's stdout; -1 until the constructor stores it.
  int output_ = -1;
  int port_ = 0;
};

}  // namespace zr::testing
