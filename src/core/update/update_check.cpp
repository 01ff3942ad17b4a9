/*
 * Runs the update check: for each row one POST goes out through an HttpClient, the reply becomes
 * an UpdateItem, and every step is reported to an observer. runUpdateCheck owns the loop, the time
 * budget and the summary. queryRow resets and refills the client's settings for each exchange, so
 * no row inherits another row's settings. A single reply buffer serves all rows; after the loop
 * the last-check date is stored when any reply was valid, and the final status is derived from the
 * items.
 */
#include "core/update/update_check.h"

#include <algorithm>

#include "core/update/last_check_file.h"
#include "core/update/update_reply.h"
#include "core/update/update_server.h"
#include "core/util/log.h"

namespace zr::update {

// A value outside the switch falls back to NoUpdateInfo's text.
std::string_view statusTextId(CheckStatus status) {
  switch (status) {
    case CheckStatus::Checking:
      return "GetUpdateInfoText";
    case CheckStatus::HaveUpdate:
      return "HaveUpdateInfoText";
    case CheckStatus::NoUpdateInfo:
      return "NoUpdateInfoText";
    case CheckStatus::Installing:
      return "ISUpdateINGText";
    case CheckStatus::UpToDate:
      return "UpdateIsLastText";
  }
  return "NoUpdateInfoText";
}

UpdateItem queryRow(HttpClient& client, const UpdateRow& row, std::string_view url,
                    std::string_view caFile, std::span<char> replyBuffer, std::stop_token stop,
                    const HttpTransport::ProgressSink& progress, const QueryLimits& limits) {
  // Resetting first makes every query start from the client's defaults; only caFile and the limits
  // below are set again.
  client.resetSettings();
  HttpSettings& settings = client.settings();
  settings.caFile = std::string(caFile);
  // A zero total leaves totalTimeoutMs and connectTimeoutMs as reset. Example: a connect time-out
  // of 60000 and a total of 4000 gives 4000 for both.
  if (limits.total.count() > 0) {
    const int totalMs = static_cast<int>(limits.total.count());
    settings.totalTimeoutMs = totalMs;
    // Never wait for a connection longer than the query may take.
    settings.connectTimeoutMs = std::min(settings.connectTimeoutMs, totalMs);
  }
  settings.lowSpeedBytesPerSecond = limits.lowSpeedBytesPerSecond;
  settings.lowSpeedSeconds = limits.lowSpeedSeconds;
  const std::vector<std::uint8_t> body = requestBody(row);
  const RequestResult result = client.request("POST", url, body, replyBuffer, stop, progress);
  if (!result.ok()) {
    return failedItem(row, failureOf(result.outcome), result.detail);
  }
  // result.bytes counts what was written into replyBuffer; the view is only valid until the next
  // row reuses that buffer.
  const std::string_view text(replyBuffer.data(), static_cast<std::size_t>(result.bytes));
  const ParsedReply parsed = parseUpdateReply(text);
  if (!parsed.reply) {
    return failedItem(row, CheckFailure::BadReply, parsed.error);
  }
  return itemFromReply(row, *parsed.reply);
}

CheckSummary runUpdateCheck(HttpTransport& transport, std::span<const UpdateRow> rows,
                            const CheckOptions& options, UpdateObserver* observer,
                            std::stop_token stop) {
  // A do-nothing observer lets the code below call notify without null checks.
  UpdateObserver silent;
  UpdateObserver& notify = observer != nullptr ? *observer : silent;
  CheckSummary summary;
  summary.lastCheckDate = readLastCheckDate(options.dataFolder);

  notify.statusChanged(CheckStatus::Checking);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    summary.items.push_back(checkingItem(rows[i]));
    notify.itemChanged(i, summary.items.back());
  }

  // Every row has already been reported as checking, so each one is replaced by a NoServer failure
  // before the final status; nothing is sent.
  if (options.baseUrl.empty()) {
    summary.failure = CheckFailure::NoServer;
    summary.failedItems = rows.size();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      summary.items[i] = failedItem(rows[i], CheckFailure::NoServer, {});
      notify.itemChanged(i, summary.items[i]);
    }
    summary.status = CheckStatus::NoUpdateInfo;
    notify.statusChanged(summary.status);
    return summary;
  }

  HttpClient client(transport);
  const std::string url = updatesUrl(options.baseUrl);
  std::vector<char> reply(kReplyBufferSize);
  using Clock = std::chrono::steady_clock;
  // steady_clock, so changes to the wall clock cannot stretch or cut the check's deadline.
  const Clock::time_point checkEnd = Clock::now() + options.checkDeadline;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    UpdateItem item;
    // Time left is measured before each row. Example: checkDeadline 30000 with 26000 used leaves
    // 4000, so the row gets min(itemDeadline 10000, 4000) = 4000.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(checkEnd - Clock::now());
    // Stop is tested before the deadline, so once stopped the remaining rows report Cancelled
    // rather than TimedOut.
    if (stop.stop_requested()) {
      item = failedItem(rows[i], CheckFailure::Cancelled, "the check was stopped");
    } else if (left.count() <= 0) {
      item = failedItem(rows[i], CheckFailure::TimedOut,
                        "not asked: the check's " + std::to_string(options.checkDeadline.count()) +
                            " ms were used up");
    } else {
      QueryLimits limits;
      limits.total = std::min(options.itemDeadline, left);
      limits.lowSpeedBytesPerSecond = options.lowSpeedBytesPerSecond;
      limits.lowSpeedSeconds = options.lowSpeedSeconds;
      // Captures i and notify by reference; it is only used during this iteration's queryRow.
      const HttpTransport::ProgressSink progress = [&](std::uint64_t received,
                                                       std::uint64_t expected) {
        notify.transferProgress(i, received, expected);
      };
      item = queryRow(client, rows[i], url, options.caFile, reply, stop, progress, limits);
      // Any item that is not a failure counts as a valid reply, whether it is up to date or needs
      // an update.
      if (item.state != UpdateItemState::CheckFailed) {
        ++summary.validReplies;
      } else {
        log::trace("update check of " + item.name + ": " + item.detail);
      }
    }
    // Counts all three failure paths: cancelled, out of time, and a failed query.
    if (item.state == UpdateItemState::CheckFailed) {
      ++summary.failedItems;
    }
    summary.items[i] = std::move(item);
    notify.itemChanged(i, summary.items[i]);
  }

  if (summary.validReplies > 0) {
    // options.now lets a caller fix the date; formatCheckDate turns it into local year-month-day.
    const auto now = options.now ? options.now() : std::chrono::system_clock::now();
    const std::string today = formatCheckDate(now);
    // On failure dateWriteError holds the reason, and lastCheckDate keeps the value read at the
    // start.
    if (writeLastCheckDate(options.dataFolder, today, &summary.dateWriteError)) {
      summary.lastCheckDate = today;
    } else {
      log::warning("update check: " + summary.dateWriteError);
    }
  }

  // HaveUpdate wins even when other rows failed; failedItems reports those separately.
  const bool anyUpdate = std::any_of(summary.items.begin(), summary.items.end(),
                                     [](const UpdateItem& item) { return item.canUpdate(); });
  if (anyUpdate) {
    summary.status = CheckStatus::HaveUpdate;
  } else if (summary.validReplies == 0) {
    summary.status = CheckStatus::NoUpdateInfo;
  } else {
    summary.status = CheckStatus::UpToDate;
  }
  notify.statusChanged(summary.status);
  return summary;
}

}  // namespace zr::update
