#pragma once
// The update check: one query per row (the application and each attached product), the list
// of items it produces, the overall status and the last-check date.
//
// runUpdateCheck blocks the calling thread for the whole check; a front end runs it on a worker
// thread (std::jthread) and stops it through the stop token, which ends a running transfer
// within about a second. The observer is called on that worker thread, in this order:
//   statusChanged(Checking), itemChanged(i, checking item) for every row,
//   then per row: transferProgress(i, ...) zero or more times, itemChanged(i, final item),
//   and last statusChanged(final status).
// A window re-posts these to its own thread; the summary returned at the end holds the same.
//
// Rules the check keeps:
//   - with no server configured nothing is sent; every row fails with NoServer;
//   - rows still waiting when the stop token fires fail with Cancelled, unsent;
//   - each row has itemDeadline, the whole check checkDeadline; rows left when the check's
//     time is up fail with TimedOut, unsent;
//   - "updatetime.config" is written with today's date only after at least one valid answer;
//   - status HaveUpdate when any item can be updated, else NoUpdateInfo when no query got a
//     valid answer, else UpToDate (shown with the last-check date); failedItems counts the
//     items that could not be checked, which a front end reports beside any status.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/update/http_client.h"
#include "core/update/http_transport.h"
#include "core/update/update_item.h"
#include "core/update/update_rows.h"

namespace zr::update {

// Size of the reply buffer of each query; replies must fit with one byte to spare.
inline constexpr std::size_t kReplyBufferSize = 102400;

enum class CheckStatus : int {
  Checking = 0,
  HaveUpdate = 1,
  NoUpdateInfo = 2,
  Installing = 3,
  UpToDate = 4,
};

std::string_view statusTextId(CheckStatus status);

class UpdateObserver {
 public:
  virtual ~UpdateObserver() = default;
  virtual void statusChanged(CheckStatus /*status*/) {}
  virtual void itemChanged(std::size_t /*index*/, const UpdateItem& /*item*/) {}
  virtual void transferProgress(std::size_t /*index*/, std::uint64_t /*received*/,
                                std::uint64_t /*expected*/) {}
};

// Time limits of one query. The figures of a check are in CheckOptions.
struct QueryLimits {
  std::chrono::milliseconds total{0};  // the whole exchange; 0: no limit of its own
  long lowSpeedBytesPerSecond = 0;     // slower than this ...
  int lowSpeedSeconds = 0;             // ... for this long ends the query
};

struct CheckOptions {
  // One item may take at most itemDeadline and the whole check at most checkDeadline; a reply
  // slower than lowSpeedBytesPerSecond for lowSpeedSeconds is given up on sooner. An item the
  // check has no time left for fails with TimedOut, unsent. Tests make these short.
  static constexpr std::chrono::milliseconds kItemDeadline{10000};
  static constexpr std::chrono::milliseconds kCheckDeadline{30000};
  static constexpr long kLowSpeedBytesPerSecond = 64;
  static constexpr int kLowSpeedSeconds = 5;

  std::string baseUrl;               // the server's API base; empty: none configured
  std::string caFile;                // extra trusted authorities (PEM); empty: the system's
  std::filesystem::path dataFolder;  // where "updatetime.config" lives
  // Today's date for the last-check file; the system clock when empty.
  std::function<std::chrono::system_clock::time_point()> now;
  std::chrono::milliseconds itemDeadline = kItemDeadline;
  std::chrono::milliseconds checkDeadline = kCheckDeadline;
  long lowSpeedBytesPerSecond = kLowSpeedBytesPerSecond;
  int lowSpeedSeconds = kLowSpeedSeconds;
};

struct CheckSummary {
  CheckStatus status = CheckStatus::NoUpdateInfo;
  CheckFailure failure = CheckFailure::None;  // NoServer when nothing was configured
  std::vector<UpdateItem> items;              // one per row, in row order
  std::size_t validReplies = 0;
  std::size_t failedItems = 0;  // items whose query got no valid answer (checked nothing)
  std::optional<std::string> lastCheckDate;  // as stored after this check (or before it)
  std::string dateWriteError;                // why the date could not be stored
};

// Asks about one row: resets the client's settings (trusting caFile too when it is set),
// sends the row's body and turns the answer into an item.
UpdateItem queryRow(HttpClient& client, const UpdateRow& row, std::string_view url,
                    std::string_view caFile, std::span<char> replyBuffer, std::stop_token stop,
                    const HttpTransport::ProgressSink& progress = {},
                    const QueryLimits& limits = {});

CheckSummary runUpdateCheck(HttpTransport& transport, std::span<const UpdateRow> rows,
                            const CheckOptions& options, UpdateObserver* observer,
                            std::stop_token stop);

}  // namespace zr::update
