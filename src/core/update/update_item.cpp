/*
 * Builds the UpdateItem of a row for each stage of the check and maps states and failures to the
 * text ids the front ends show. checkingItem is the common base that failedItem and itemFromReply
 * start from, so kind, name and current version text are filled the same way every time.
 * itemFromReply compares the server's version with the installed one and writes any newer version
 * in the row's own format.
 */
#include "core/update/update_item.h"

#include "core/util/version_text.h"

namespace zr::update {

// Only items that need an update have an action. A row with a kind is firmware and goes to the
// firmware service; the application opens its page only when the reply gave a usable https URL.
UpdateAction UpdateItem::action() const {
  if (!canUpdate()) {
    return UpdateAction::None;
  }
  if (kind.has_value()) {
    return UpdateAction::FirmwareService;
  }
  return pageUrl.empty() ? UpdateAction::None : UpdateAction::OpenPage;
}

UpdateItem checkingItem(const UpdateRow& row) {
  UpdateItem item;
  item.kind = row.kind;
  item.name = rowName(row);
  item.currentVersionText = currentVersionText(row);
  item.state = UpdateItemState::Checking;
  return item;
}

UpdateItem failedItem(const UpdateRow& row, CheckFailure failure, std::string detail) {
  UpdateItem item = checkingItem(row);
  item.state = UpdateItemState::CheckFailed;
  item.failure = failure;
  item.detail = std::move(detail);
  return item;
}

UpdateItem itemFromReply(const UpdateRow& row, const UpdateReply& reply) {
  // The version is read in the row's base, hexadecimal or decimal; text that is no number makes
  // the whole item a BadReply failure, with the version shown through displayText.
  const auto serverVersion = parseServerVersion(reply.version, row.format());
  if (!serverVersion) {
    return failedItem(row, CheckFailure::BadReply,
                      "the version \"" + displayText(reply.version) + "\" is not a number");
  }
  UpdateItem item = checkingItem(row);
  item.serverVersion = *serverVersion;
  item.deviceId = reply.deviceId;
  item.currentVersionText = currentVersionText(row);
  // Only a strictly greater server version needs an update; an equal or older one counts as up to
  // date.
  if (row.currentVersion < *serverVersion) {
    item.state = UpdateItemState::NeedUpdate;
    // Written as the installed version is, so the two columns compare at a glance.
    if (row.format() == VersionFormat::Decimal) {
      // Written as the window writes versions, then held to the shown length like every text.
      item.newVersionText = displayText(util::applicationVersionText(reply.versionName));
    } else if (*serverVersion <= 0xFFFFu) {
      // The value is at most 0xFFFF here, so the 16-bit cast keeps every bit.
      item.newVersionText = util::firmwareVersionText(static_cast<std::uint16_t>(*serverVersion));
    } else {
      item.newVersionText = "V" + displayText(reply.version);  // beyond a USB release number
    }
    // pageUrlOf gives empty for anything but a plain https URL, and then action() returns None.
    item.pageUrl = pageUrlOf(reply.path);
  } else {
    item.state = UpdateItemState::UpToDate;
  }
  return item;
}

// Invalid, Failed and any value outside the switch all become the general Failed.
CheckFailure failureOf(RequestOutcome outcome) {
  switch (outcome) {
    case RequestOutcome::Ok:
      return CheckFailure::None;
    case RequestOutcome::NotSent:
      return CheckFailure::Unreachable;
    case RequestOutcome::Insecure:
      return CheckFailure::Insecure;
    case RequestOutcome::CertificateRejected:
      return CheckFailure::Certificate;
    case RequestOutcome::HttpError:
      return CheckFailure::ServerError;
    case RequestOutcome::TooLarge:
      return CheckFailure::TooLarge;
    case RequestOutcome::TimedOut:
      return CheckFailure::TimedOut;
    case RequestOutcome::Cancelled:
      return CheckFailure::Cancelled;
    case RequestOutcome::Invalid:
    case RequestOutcome::Failed:
      break;
  }
  return CheckFailure::Failed;
}

// Both need-update states share one text; a value outside the switch shows the check-failed text.
std::string_view stateTextId(UpdateItemState state) {
  switch (state) {
    case UpdateItemState::Less:
      return "LessUpdateText";
    case UpdateItemState::NeedUpdate:
    case UpdateItemState::NeedUpdateAlso:
      return "NeedUpdateText";
    case UpdateItemState::DownloadWait:
      return "DownloadWaitText";
    case UpdateItemState::Downloading:
      return "DownloadIngText";
    case UpdateItemState::Downloaded:
      return "DownloadOkText";
    case UpdateItemState::Updating:
      return "UpdateIngText";
    case UpdateItemState::UpToDate:
      return "UpdateOkText";
    case UpdateItemState::UpdateFailed:
      return "UpdateFailText";
    case UpdateItemState::Checking:
      return "GetUpdateInfoText";
    case UpdateItemState::CheckFailed:
      return "UpdateCheckFailText";
  }
  return "UpdateCheckFailText";
}

// None has no text of its own and returns an empty view.
std::string_view failureTextId(CheckFailure failure) {
  switch (failure) {
    case CheckFailure::None:
      return {};
    case CheckFailure::NoServer:
      return "UpdateNoServerText";
    case CheckFailure::Unreachable:
      return "UpdateNoLinkText";
    case CheckFailure::Insecure:
      return "UpdateInsecureText";
    case CheckFailure::Certificate:
      return "UpdateCertificateText";
    case CheckFailure::ServerError:
      return "UpdateServerErrorText";
    case CheckFailure::BadReply:
      return "UpdateBadReplyText";
    case CheckFailure::TooLarge:
      return "UpdateTooLargeText";
    case CheckFailure::TimedOut:
      return "UpdateTimeoutText";
    case CheckFailure::Cancelled:
      return "UpdateCancelledText";
    case CheckFailure::Failed:
      break;
  }
  return "UpdateCheckFailText";
}

// A CheckFailed item whose failure is None falls back to the state's generic failure text.
std::string_view itemTextId(const UpdateItem& item) {
  if (item.state == UpdateItemState::CheckFailed && item.failure != CheckFailure::None) {
    return failureTextId(item.failure);
  }
  return stateTextId(item.state);
}

}  // namespace zr::update
