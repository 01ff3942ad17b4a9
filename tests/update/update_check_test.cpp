// Whole update checks against the local HTTPS server: what goes out per row, how each answer
// ends up in the list, the overall status and the last-check file.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "core/hid/device_table.h"
#include "core/update/last_check_file.h"
#include "core/update/update_check.h"
#include "core/update/update_server.h"
#include "platform/curl/curl_transport.h"
#include "update_test_support.h"

namespace zr::update {
namespace {

// The file names of prepared replies are built from these keys. They are the applicationKey values
// the rows test expects for a keyboard on its cable and for the application row.
constexpr std::string_view kKeyboardKey = "BRIMO_1_MX7002_ZR Keyboard_1";
constexpr std::string_view kApplicationKey = "BRIMO_0_ALL_ZR Keyboard_1";

// Builds a reply that has every member the reply parser requires; callers change only the two
// version strings.
std::string reply(std::string_view version, std::string_view versionName = "1.0.0.3") {
  return R"({"path":"https://example.net/zr","name":"ZR","version_name":")" +
         std::string(versionName) + R"(","version":")" + std::string(version) +
         R"(","device_id":2})";
}

// Keeps what the check reports, in order.
class RecordingObserver : public UpdateObserver {
 public:
  // Each report is appended under the lock. Tests read events without the lock, but only after
  // runUpdateCheck has returned.
  void statusChanged(CheckStatus status) override {
    std::lock_guard lock(mutex_);
    // The status is stored as its integer value. The tests below expect 1 for HaveUpdate and 2 for
    // NoUpdateInfo as the final report.
    events.push_back("status " + std::to_string(static_cast<int>(status)));
  }
  void itemChanged(std::size_t index, const UpdateItem& item) override {
    std::lock_guard lock(mutex_);
    events.push_back("item " + std::to_string(index) + " " + std::string(itemTextId(item)));
  }
  std::vector<std::string> events;

 private:
  std::mutex mutex_;
};

class UpdateCheckTest : public testing::UpdateServerTest {
 protected:
  // An empty mode leaves baseUrl empty, which the no-server test expects to produce NoServer. The
  // fixed clock makes the stored date text predictable.
  CheckSummary check(std::string_view mode, RecordingObserver* observer = nullptr,
                     std::stop_token stop = {}) {
    CheckOptions options;
    options.baseUrl = mode.empty() ? std::string() : server().baseUrl(mode);
    options.caFile = authority();
    options.dataFolder = dataFolder();
    options.now = [] {
      std::tm date{};
      // tm_year counts from 1900 and tm_mon from zero, so 2 is the third month; this is why the
      // expected date text shows 3 as its month.
      date.tm_year = 2026 - 1900;
      date.tm_mon = 2;
      date.tm_mday = 5;
      date.tm_hour = 12;
      return std::chrono::system_clock::from_time_t(std::mktime(&date));
    };
    return runUpdateCheck(transport_, rows_, options, observer, stop);
  }
  std::filesystem::path dataFolder() const { return temp_.path() / "data"; }
  std::filesystem::path dateFile() const { return dataFolder() / kLastCheckFileName; }

  platform::CurlTransport transport_;
  // The application and a keyboard on its cable with firmware 0x0105.
  std::vector<UpdateRow> rows_ = buildUpdateRows(
      hid::builtInModelRows(), std::vector<AttachedProduct>{{DeviceKind::Keyboard, 0x0105, false}});
};

TEST_F(UpdateCheckTest, ANewerFirmwareAndTheSameApplicationVersion) {
  server().reply("newer", kKeyboardKey, 200, reply("0106", "fw 1.06"));
  server().reply("newer", kApplicationKey, 200, reply("1000", "1.0.0.0"));
  RecordingObserver observer;
  const CheckSummary summary = check("newer", &observer);

  // Exactly one request per row, in row order, with the row's body and its NUL.
  const auto requests = server().requests();
  ASSERT_EQ(requests.size(), 2u);
  // Firmware 0x0105 is sent as the text 105. This body is 48 bytes, so Content-Length 49 includes
  // the trailing NUL; the application body is 46 bytes, which gives 47.
  const std::string keyboardBody = "app_key=BRIMO_1_MX7002_ZR Keyboard_1&version=105";
  const std::string applicationBody = "app_key=BRIMO_0_ALL_ZR Keyboard_1&version=1000";
  EXPECT_TRUE(requests[0].ends_with(
      "Content-Length: 49\r\nContent-Type: application/x-www-form-urlencoded\r\n"
      "Accept:application/prs.Brimo.v1+json\r\n\r\n" +
      keyboardBody + std::string(1, '\0')))
      << requests[0];
  // The mode stays in the path and "updates" is appended to the base, as the updatesUrl checks at
  // the end of this file show.
  EXPECT_TRUE(requests[0].starts_with("POST /newer/api/updates HTTP/1.1\r\n"));
  EXPECT_TRUE(
      requests[1].ends_with("Content-Length: 47\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\n"
                            "Accept:application/prs.Brimo.v1+json\r\n\r\n" +
                            applicationBody + std::string(1, '\0')));

  ASSERT_EQ(summary.items.size(), 2u);
  const UpdateItem& keyboard = summary.items[0];
  EXPECT_EQ(keyboard.name, "ZR Keyboard");
  EXPECT_EQ(keyboard.state, UpdateItemState::NeedUpdate);
  // The new version text comes from the reply's version "0106", not from its version_name.
  EXPECT_EQ(keyboard.currentVersionText, "V0105");
  EXPECT_EQ(keyboard.newVersionText, "V0106");
  EXPECT_EQ(keyboard.action(), UpdateAction::FirmwareService);
  const UpdateItem& application = summary.items[1];
  EXPECT_EQ(application.name, "AP");
  EXPECT_EQ(application.state, UpdateItemState::UpToDate);
  // The application's reply of 1000 equals its current 1000, so it is UpToDate; one newer row is
  // enough for an overall HaveUpdate.
  EXPECT_EQ(summary.status, CheckStatus::HaveUpdate);
  EXPECT_EQ(summary.validReplies, 2u);
  // Month and day carry no zero padding, both in the summary and in the last-check file.
  EXPECT_EQ(summary.lastCheckDate, "2026-3-5");
  EXPECT_EQ(readLastCheckDate(dataFolder()), "2026-3-5");

  // Every row is first reported as being fetched, then each result arrives in row order, between a
  // starting status and a final status.
  EXPECT_EQ(observer.events, (std::vector<std::string>{
                                 "status 0", "item 0 GetUpdateInfoText", "item 1 GetUpdateInfoText",
                                 "item 0 NeedUpdateText", "item 1 UpdateOkText", "status 1"}));
}

TEST_F(UpdateCheckTest, EverythingUpToDate) {
  server().reply("same", kKeyboardKey, 200, reply("105"));
  server().reply("same", kApplicationKey, 200, reply("1.0.0.0"));
  const CheckSummary summary = check("same");
  EXPECT_EQ(summary.items[0].state, UpdateItemState::UpToDate);
  EXPECT_EQ(summary.items[1].state, UpdateItemState::UpToDate);
  EXPECT_EQ(summary.status, CheckStatus::UpToDate);
  EXPECT_EQ(statusTextId(summary.status), "UpdateIsLastText");
}

TEST_F(UpdateCheckTest, EachFailureEndsInAFailedRowAndNoDateIsWritten) {
  // A "default" reply answers every app_key, so both rows get the same failing answer.
  server().reply("html", "default", 500, "<html><body>Internal Server Error</body></html>");
  server().reply("notjson", "default", 200, "Service temporarily unavailable");
  server().reply("array", "default", 200, "[]");
  server().reply("missing", "default", 200, R"({"version":"0106"})");
  // This reply is well-formed JSON but carries control characters and a file path. The test
  // expects BadReply, with none of those bytes echoed into detail.
  server().reply("hostile", "default", 200,
                 R"({"path":"file:///bin/sh","name":"\u001b[2J","version_name":"x",)"
                 R"("version":"\u001b]0;pwned\u0007","device_id":1})");
  struct Case {
    std::string mode;
    CheckFailure failure;
  };
  // The modes huge, redirect and unprepared get no reply() call here; the test expects each of
  // them to fail with the failure listed next to it.
  const std::vector<Case> cases{
      {"html", CheckFailure::ServerError},  {"notjson", CheckFailure::BadReply},
      {"array", CheckFailure::BadReply},    {"missing", CheckFailure::BadReply},
      {"hostile", CheckFailure::BadReply},  {"huge", CheckFailure::TooLarge},
      {"redirect", CheckFailure::Insecure}, {"unprepared", CheckFailure::ServerError}};
  for (const Case& c : cases) {
    const CheckSummary summary = check(c.mode);
    ASSERT_EQ(summary.items.size(), 2u);
    for (const UpdateItem& item : summary.items) {
      EXPECT_EQ(item.state, UpdateItemState::CheckFailed) << c.mode;
      EXPECT_EQ(item.failure, c.failure) << c.mode << ": " << item.detail;
      EXPECT_FALSE(item.detail.empty()) << c.mode;
      EXPECT_EQ(item.detail.find('\x1b'), std::string::npos) << c.mode;
    }
    EXPECT_EQ(summary.status, CheckStatus::NoUpdateInfo) << c.mode;
    EXPECT_EQ(statusTextId(summary.status), "NoUpdateInfoText");
  }
  // Not one case produced a valid answer, so the last-check file was never created.
  EXPECT_FALSE(std::filesystem::exists(dateFile()));
}

TEST_F(UpdateCheckTest, TheDateIsWrittenOnceOneRowGotAValidAnswer) {
  std::filesystem::create_directories(dataFolder());
  // Stores an older date first, so the test can see the check replace it.
  std::ofstream(dateFile()) << R"({"updatelasttime":{"value":"2025-1-2"}})";
  server().reply("half", kKeyboardKey, 500, "oops");
  server().reply("half", kApplicationKey, 200, reply("1000"));
  const CheckSummary summary = check("half");
  EXPECT_EQ(summary.items[0].failure, CheckFailure::ServerError);
  EXPECT_EQ(summary.items[1].state, UpdateItemState::UpToDate);
  // The keyboard's ServerError does not turn the status into NoUpdateInfo, because the application
  // row got a valid answer.
  EXPECT_EQ(summary.status, CheckStatus::UpToDate);
  EXPECT_EQ(readLastCheckDate(dataFolder()), "2026-3-5");

  // A check with no valid answer leaves the stored date alone and reports it.
  std::ofstream(dateFile()) << R"({"updatelasttime":{"value":"2025-1-2"}})";
  // The first check overwrote the file, so the line above restores the old date before this check
  // with no valid answer.
  const CheckSummary failed = check("unprepared");
  EXPECT_EQ(failed.lastCheckDate, "2025-1-2");
  EXPECT_EQ(readLastCheckDate(dataFolder()), "2025-1-2");
}

TEST_F(UpdateCheckTest, NoServerConfiguredSendsNothing) {
  RecordingObserver observer;
  const CheckSummary summary = check("", &observer);
  EXPECT_EQ(summary.failure, CheckFailure::NoServer);
  for (const UpdateItem& item : summary.items) {
    EXPECT_EQ(itemTextId(item), "UpdateNoServerText");
  }
  EXPECT_EQ(summary.status, CheckStatus::NoUpdateInfo);
  // Nothing reached the server, and because no answer was valid, no date file was written.
  EXPECT_TRUE(server().requests().empty());
  EXPECT_FALSE(std::filesystem::exists(dateFile()));
  EXPECT_EQ(observer.events.back(), "status 2");
}

TEST_F(UpdateCheckTest, StoppingAHangingCheckEndsItAndSkipsTheRest) {
  std::stop_source stop;
  CheckSummary summary;
  {
    // The jthread joins when this block ends, so summary is read only after the check has
    // returned. The stop comes from the separate stop_source, not from the jthread's own token.
    std::jthread worker([&] { summary = check("hang", nullptr, stop.get_token()); });
    // Stopped once the server holds the first request, however slow the machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls every 10 ms for up to 20 s until the server has recorded the first request.
    while (server().requests().empty() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop.request_stop();
  }
  ASSERT_EQ(summary.items.size(), 2u);
  // Both rows count as Cancelled: the one that was in flight and the one that was never sent.
  EXPECT_EQ(summary.items[0].failure, CheckFailure::Cancelled);
  EXPECT_EQ(summary.items[1].failure, CheckFailure::Cancelled);
  EXPECT_EQ(server().requests().size(), 1u);  // the second row was never sent
  EXPECT_FALSE(std::filesystem::exists(dateFile()));
}

// Accepts TCP connections (the kernel completes them) and never says a word: no TLS.
class SilentServer {
 public:
  // Binding to port 0 lets the kernel choose a free port, and getsockname reads it back. If any
  // step fails, port_ stays 0, which the test asserts against.
  SilentServer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(fd_, 16) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~SilentServer() { ::close(fd_); }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  std::string baseUrl() const { return "https://127.0.0.1:" + std::to_string(port_) + "/api/"; }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST_F(UpdateCheckTest, EachItemAndTheWholeCheckHaveADeadline) {
  // Before: 60 s per item against a server that never speaks TLS, without end for a trickle.
  SilentServer silent;
  ASSERT_GT(silent.port(), 0);
  const std::vector<UpdateRow> rows = buildUpdateRows(
      hid::builtInModelRows(), std::vector<AttachedProduct>{{DeviceKind::Keyboard, 0x0105, false},
                                                            {DeviceKind::Mouse, 0x0200, false}});
  // The mouse, the keyboard and the application give three rows, one more than rows_, so the check
  // deadline has an item left over to skip.
  ASSERT_EQ(rows.size(), 3u);
  CheckOptions options;
  options.baseUrl = silent.baseUrl();
  options.caFile = authority();
  options.dataFolder = dataFolder();
  options.itemDeadline = std::chrono::milliseconds(300);
  options.checkDeadline = std::chrono::milliseconds(450);
  const CheckSummary summary = runUpdateCheck(transport_, rows, options, nullptr, {});
  ASSERT_EQ(summary.items.size(), 3u);
  for (const UpdateItem& item : summary.items) {
    EXPECT_EQ(item.state, UpdateItemState::CheckFailed) << item.name;
  }
  // The first item used its 300 ms, the second the rest of the 450: the third is not sent.
  EXPECT_EQ(summary.items[2].failure, CheckFailure::TimedOut);
  EXPECT_NE(summary.items[2].detail.find("not asked"), std::string::npos)
      << summary.items[2].detail;
  // The unsent third row counts as failed too, so all three are failed.
  EXPECT_EQ(summary.failedItems, 3u);
  EXPECT_EQ(summary.status, CheckStatus::NoUpdateInfo);
}

TEST_F(UpdateCheckTest, AReplyBelowTheLowSpeedLimitEndsTheItem) {
  CheckOptions options;
  options.baseUrl = server().baseUrl("trickle");
  options.caFile = authority();
  options.dataFolder = dataFolder();
  // With the low-speed limit set to 100 bytes per second over one second, a slower reply is ended
  // long before the five-minute item deadline and is reported as TimedOut.
  options.itemDeadline = std::chrono::minutes(5);  // only the speed limit can end it
  options.checkDeadline = std::chrono::minutes(10);
  options.lowSpeedBytesPerSecond = 100;
  options.lowSpeedSeconds = 1;
  const CheckSummary summary = runUpdateCheck(transport_, rows_, options, nullptr, {});
  ASSERT_EQ(summary.items.size(), 2u);
  for (const UpdateItem& item : summary.items) {
    EXPECT_EQ(item.failure, CheckFailure::TimedOut) << item.detail;
  }
  EXPECT_EQ(summary.failedItems, 2u);
}

TEST(UpdateServerSettings, TheSettingsFileOverridesTheBuiltInServer) {
  testing::TempFolder temp;
  const auto file = temp.path() / "update.json";
  // A settings file that does not exist yields the built-in server.
  EXPECT_EQ(loadUpdateServerConfig(file).baseUrl, builtInUpdateServer());

  // The comment inside the JSON is accepted: the test expects no problems to be recorded.
  std::ofstream(file) << R"({ // mine
    "server": "https://updates.example.net/api/", "caFile": "/etc/zr/ca.pem" })";
  UpdateServerConfig config = loadUpdateServerConfig(file);
  EXPECT_EQ(config.baseUrl, "https://updates.example.net/api/");
  EXPECT_EQ(config.caFile, "/etc/zr/ca.pem");
  EXPECT_TRUE(config.problems.empty());

  // A server value of the wrong type falls back to the built-in server and records one problem;
  // truncated JSON also records one problem.
  std::ofstream(file) << R"({"server": 5})";
  config = loadUpdateServerConfig(file);
  EXPECT_EQ(config.baseUrl, builtInUpdateServer());
  ASSERT_EQ(config.problems.size(), 1u);
  std::ofstream(file) << "{";
  EXPECT_EQ(loadUpdateServerConfig(file).problems.size(), 1u);

  // "updates" is appended whether or not the base ends with a slash.
  EXPECT_EQ(updatesUrl("https://h/api/"), "https://h/api/updates");
  EXPECT_EQ(updatesUrl("https://h/api"), "https://h/api/updates");
}

}  // namespace
}  // namespace zr::update
