// zrctl update check: asks the update server about the application and each attached product
// and prints one line per item. Nothing is downloaded or run; an available application update
// names its page, firmware is left to the desktop's firmware service.

#include <atomic>
#include <cstdio>
#include <mutex>
#include <ostream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_registry.h"
#include "cli/device_session.h"
#include "cli/run_time.h"
#include "core/profiles/data_folders.h"
#include "core/update/update_check.h"
#include "core/update/update_server.h"
#include "core/update/update_texts.h"
#include "core/util/device_kind.h"
#include "core/util/thread_name.h"
#include "platform/curl/curl_transport.h"

namespace zr::cli {
namespace {

using namespace zr::update;

// Loads the update server settings and lets --server and --ca override them. It then builds one
// row per known model, combined with the products a device scan finds attached. runUpdateCheck
// runs on a worker thread, while the calling thread waits for Ctrl-C in 0.1-second steps until the
// worker sets done; on an interrupt it requests a stop through the shared stop_source.
// ProgressPrinter reports each settled item on stderr as the check runs. The item lines and the
// summary go to stdout only after the worker has been joined, and the exit code is 1 when any item
// could not be checked.
constexpr std::string_view kUsage = "usage: zrctl update check [--server URL] [--ca FILE]";

// The products the session finds, with the firmware version of the node each is reached on.
std::vector<AttachedProduct> attachedProductsOf(DeviceSession& session) {
  std::vector<hid::HidNodeInfo> nodes;
  // If the scan or the enumeration fails, this returns no attached products instead of an error,
  // and the command carries on with an empty product list.
  if (!session.scan() || !session.transport().enumerate(nodes)) {
    return {};
  }
  return attachedProducts(session.slots(), nodes);
}

std::string itemLine(const UpdateItem& item) {
  // Name, current version and new version are left-aligned in columns 12, 10 and 10 wide, each
  // followed by a space, and longer texts are cut at the buffer size. Continuation lines start
  // with 13 spaces so they line up under the current-version column.
  char columns[160];
  std::snprintf(columns, sizeof columns, "%-12s %-10s %-10s ", item.name.c_str(),
                item.currentVersionText.c_str(), item.newVersionText.c_str());
  std::string line = columns + std::string(englishText(itemTextId(item)));
  // The detail is added only for a failed check.
  if (item.state == UpdateItemState::CheckFailed && !item.detail.empty()) {
    line += " (" + item.detail + ")";
  }
  switch (item.action()) {
    case UpdateAction::OpenPage:
      line += "\n             page: " + item.pageUrl;
      break;
    case UpdateAction::FirmwareService:
      line += "\n             " + std::string(englishText("UpdateFirmwareServiceText"));
      break;
    case UpdateAction::None:
      break;
  }
  return line;
}

// Progress on stderr while the check runs (called on the checking thread).
class ProgressPrinter : public UpdateObserver {
 public:
  ProgressPrinter(std::ostream& err, std::size_t total) : err_(err), total_(total) {}
  void itemChanged(std::size_t index, const UpdateItem& item) override {
    // Only settled states are reported; an item entering Checking prints nothing.
    if (item.state == UpdateItemState::Checking) {
      return;
    }
    // Numbered from 1, so index 0 of 3 items prints "[1/3] ".
    say("[" + std::to_string(index + 1) + "/" + std::to_string(total_) + "] " + item.name + ": " +
        std::string(englishText(itemTextId(item))));
  }
  // One line on stderr; safe from any thread.
  void say(const std::string& line) {
    // The worker's progress lines and the calling thread's "stopping" line share err_, so each
    // line is written whole under the lock.
    std::lock_guard lock(mutex_);
    err_ << "update: " << line << "\n" << std::flush;
  }

 private:
  std::ostream& err_;
  std::size_t total_;
  std::mutex mutex_;
};

int runUpdate(Invocation& call) {
  if (call.args.empty() || call.args[0] != "check") {
    call.err << "zrctl update: expected \"check\"\n" << kUsage << "\n";
    return kExitUsage;
  }
  UpdateServerConfig config = loadUpdateServerConfig();
  for (std::size_t i = 1; i < call.args.size(); ++i) {
    const std::string& arg = call.args[i];
    // A flag with no following value falls through to the error below.
    if ((arg == "--server" || arg == "--ca") && i + 1 < call.args.size()) {
      (arg == "--server" ? config.baseUrl : config.caFile) = call.args[++i];
    } else {
      call.err << "zrctl update: unexpected argument \"" << arg << "\"\n" << kUsage << "\n";
      return kExitUsage;
    }
  }
  // Configuration problems are reported but do not stop the command.
  for (const std::string& problem : config.problems) {
    call.err << "zrctl update: " << problem << " (ignored)\n";
  }
  // An empty address skips this test and is handled by the message below.
  if (!config.baseUrl.empty() && !config.baseUrl.starts_with("https://")) {
    call.err << "zrctl update: the server address must start with https://, not \""
             << config.baseUrl << "\"\n";
    return kExitUsage;
  }

  // Before any thread starts, so that Ctrl-C reaches the wait below.
  InterruptWait interrupts;
  int exitCode = kExitOk;
  std::unique_ptr<DeviceSession> session = DeviceSession::create(call.options, call.err, exitCode);
  if (!session) {
    return exitCode;
  }
  const std::vector<UpdateRow> rows =
      buildUpdateRows(session->table().modelRows(), attachedProductsOf(*session));

  // The check below still runs without a server address; only this warning differs.
  if (config.baseUrl.empty()) {
    call.err << "zrctl update: no update server is configured; nothing was sent. Give one "
                "with --server URL or as \"server\" in "
             << updateSettingsPath().string() << "\n";
  } else {
    call.err << "update: asking " << updatesUrl(config.baseUrl) << " about " << rows.size()
             << (rows.size() == 1 ? " item" : " items") << "\n";
  }

  CheckOptions options;
  options.baseUrl = config.baseUrl;
  options.caFile = config.caFile;
  options.dataFolder = profiles::userDataRoot();
  platform::CurlTransport transport;
  ProgressPrinter progress(call.err, rows.size());
  CheckSummary summary;
  std::atomic<bool> done{false};
  std::stop_source stop;
  {
    // The lambda captures summary, done, stop, transport, rows, options and progress by reference.
    // All of them outlive the worker because the enclosing block joins it before ending.
    std::jthread worker([&] {
      nameThisThread("zr-update");
      summary = runUpdateCheck(transport, rows, options, &progress, stop.get_token());
      done = true;
    });
    // done is atomic because the worker sets it while this loop reads it. After a stop request the
    // loop leaves at once, and the end of the block waits for the worker to return.
    while (!done) {
      if (interrupts.wait(0.1)) {
        progress.say("stopping");
        stop.request_stop();
        break;
      }
    }
  }

  // summary is read only after the join, so the worker has finished writing it.
  for (const UpdateItem& item : summary.items) {
    call.out << itemLine(item) << "\n";
  }
  const std::string unchecked = std::to_string(summary.failedItems) + " of " +
                                std::to_string(summary.items.size()) +
                                " items could not be checked";
  // For example, 1 failed item of 3 with status UpToDate prints "1 of 3 items could not be
  // checked; the others are up to date." instead of the plain up-to-date text.
  if (summary.failedItems > 0 && summary.status == CheckStatus::UpToDate) {
    // Never "everything is up to date" while some items could not be asked about.
    call.out << unchecked << "; the others are up to date.";
  } else {
    call.out << englishText(statusTextId(summary.status));
    // The last check date is appended directly after the up-to-date text.
    if (summary.status == CheckStatus::UpToDate && summary.lastCheckDate) {
      call.out << *summary.lastCheckDate;
    }
    if (summary.failedItems > 0 && summary.status == CheckStatus::HaveUpdate) {
      call.out << ". " << unchecked << ".";
    }
  }
  call.out << "\n";
  if (!summary.dateWriteError.empty()) {
    call.err << "zrctl update: the date of this check was not stored: " << summary.dateWriteError
             << "\n";
  }
  // Any unchecked item makes the exit code 1, even when an update was found.
  return summary.failedItems > 0 ? kExitFailed : kExitOk;
}

}  // namespace

ZRCTL_COMMAND("update", "update check [--server URL] [--ca FILE]",
              "    Ask the update server whether the application or the firmware of an attached\n"
              "    product has a newer version, and print one line per item: name, installed\n"
              "    version, newer version (if any) and state. Nothing is downloaded or run: an\n"
              "    application update names its web page; firmware updates come through the\n"
              "    desktop's firmware service. URL is the server's https API base (default: the\n"
              "    built-in one, or \"server\" in ~/.config/ZR Keyboard/update.json); FILE adds\n"
              "    a trusted certificate authority (PEM). Ctrl-C stops the check at once.\n"
              "    Each item may take 10 s and the whole check 30 s. Exit code 1 when any item\n"
              "    could not be checked.\n",
              runUpdate);

}  // namespace zr::cli
