#pragma once
// One line of the update list: what a row's query found, as states and text ids the front
// ends show (the settings window translates the ids; zrctl prints englishText).
//
// States 0 to 8 are the list item's states; Checking and CheckFailed are this program's own:
// a row that is still being asked about, and a row whose query failed (the failure says why).
// A failed query is never shown as "up to date".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/update/http_client.h"
#include "core/update/update_reply.h"
#include "core/update/update_rows.h"

namespace zr::update {

enum class UpdateItemState : int {
  Less = 0,
  NeedUpdate = 1,
  NeedUpdateAlso = 2,
  DownloadWait = 3,
  Downloading = 4,
  Downloaded = 5,
  Updating = 6,
  UpToDate = 7,
  UpdateFailed = 8,
  Checking = 9,
  CheckFailed = 10,
};

enum class CheckFailure {
  None,
  NoServer,     // no update server is configured; nothing was sent
  Unreachable,  // no request could be sent
  Insecure,     // not an https address, or a redirect away from https
  Certificate,  // the server's certificate was refused
  ServerError,  // a status outside 200-299
  BadReply,     // not JSON, wrong shape, or a version that is no number
  TooLarge,     // the answer does not fit the reply buffer
  TimedOut,     // the server stopped answering
  Cancelled,    // the check was stopped
  Failed,       // any other transfer failure
};

// What confirming an update of the item does. Nothing is ever downloaded or run: the
// application's page opens in the browser; firmware comes through the desktop's firmware
// service.
enum class UpdateAction { None, OpenPage, FirmwareService };

struct UpdateItem {
  std::optional<DeviceKind> kind;  // nullopt: the application
  std::string name;
  std::string currentVersionText;
  std::string newVersionText;  // empty unless an update is available
  UpdateItemState state = UpdateItemState::Checking;
  CheckFailure failure = CheckFailure::None;
  std::string detail;   // plain-words reason of a failure (not translated)
  std::string pageUrl;  // https page of the new version, empty when the server gave none
  std::int64_t deviceId = 0;
  std::uint32_t serverVersion = 0;

  bool canUpdate() const {
    return state == UpdateItemState::NeedUpdate || state == UpdateItemState::NeedUpdateAlso;
  }
  UpdateAction action() const;
};

// The item shown while the row's query runs.
UpdateItem checkingItem(const UpdateRow& row);
// The item for a failed query.
UpdateItem failedItem(const UpdateRow& row, CheckFailure failure, std::string detail);
// The item for the server's answer; a version that is no number makes it a failed item.
UpdateItem itemFromReply(const UpdateRow& row, const UpdateReply& reply);
// The failure a request outcome stands for (None for Ok).
CheckFailure failureOf(RequestOutcome outcome);

std::string_view stateTextId(UpdateItemState state);
std::string_view failureTextId(CheckFailure failure);
// The text id of the item's status: the failure's for CheckFailed, else the state's.
std::string_view itemTextId(const UpdateItem& item);

}  // namespace zr::update
