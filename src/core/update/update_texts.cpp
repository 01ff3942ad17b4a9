/*
 * Maps the update check's text ids to English wording through a fixed table searched in order.
 */
#include "core/update/update_texts.h"

#include <array>
#include <utility>

namespace zr::update {
namespace {

// Ids are matched exactly and case-sensitively, and the first equal id wins. The declared size
// must match the number of listed pairs: the compiler rejects too many but fills missing ones with
// empty pairs.
constexpr std::array<std::pair<std::string_view, std::string_view>, 25> kTexts{{
    {"LessUpdateText", "Older than the installed version"},
    {"NeedUpdateText", "A newer version is available"},
    {"DownloadWaitText", "Waiting"},
    {"DownloadIngText", "Downloading"},
    {"DownloadOkText", "Downloaded"},
    {"UpdateIngText", "Updating"},
    {"UpdateOkText", "Up to date"},
    {"UpdateFailText", "The update failed"},
    {"UpdateCheckFailText", "The check failed"},
    {"UpdateNoServerText", "No update server is configured"},
    {"UpdateNoLinkText", "The update server could not be reached"},
    {"UpdateInsecureText", "The update server is not reached over a secure (https) address"},
    {"UpdateCertificateText", "The update server's certificate was refused"},
    {"UpdateServerErrorText", "The update server answered with an error"},
    {"UpdateBadReplyText", "The update server's answer could not be read"},
    {"UpdateTooLargeText", "The update server's answer was too large"},
    {"UpdateTimeoutText", "The update server stopped answering"},
    {"UpdateCancelledText", "The check was stopped"},
    {"UpdateFirmwareServiceText", "Firmware updates come through the desktop's firmware service"},
    {"GetUpdateInfoText", "Checking for updates"},
    {"HaveUpdateInfoText", "Updates are available"},
    {"NoUpdateInfoText", "No update information could be found"},
    {"ISUpdateINGText", "An update is being installed"},
    {"UpdateIsLastText", "Everything is up to date. Last check: "},
    {"UpdateOpenPageText", "Open the download page"},
}};

}  // namespace

// Linear search over the table's entries; the lookup is a plain scan with no index.
std::string_view englishText(std::string_view textId) {
  for (const auto& [id, text] : kTexts) {
    if (id == textId) {
      return text;
    }
  }
  // An unknown id comes back as the same view, so the result points into the caller's string and
  // is valid only as long as that string is; a known id points into the static table.
  return textId;
}

}  // namespace zr::update
