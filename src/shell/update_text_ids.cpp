#include "shell/update_text_ids.h"

#include <QByteArray>

#include "core/update/update_texts.h"

namespace zr::shell {

namespace {

// Listed for lupdate only: the ids are looked up by the strings the core hands over.
[[maybe_unused]] constexpr const char* kUpdateTextIds[] = {
    //% "Older than the installed version"
    QT_TRID_NOOP("LessUpdateText"),
    //% "A newer version is available"
    QT_TRID_NOOP("NeedUpdateText"),
    //% "Waiting"
    QT_TRID_NOOP("DownloadWaitText"),
    //% "Downloading"
    QT_TRID_NOOP("DownloadIngText"),
    //% "Downloaded"
    QT_TRID_NOOP("DownloadOkText"),
    //% "Updating"
    QT_TRID_NOOP("UpdateIngText"),
    //% "Up to date"
    QT_TRID_NOOP("UpdateOkText"),
    //% "The update failed"
    QT_TRID_NOOP("UpdateFailText"),
    //% "The check failed"
    QT_TRID_NOOP("UpdateCheckFailText"),
    //% "No update server is configured"
    QT_TRID_NOOP("UpdateNoServerText"),
    //% "The update server could not be reached"
    QT_TRID_NOOP("UpdateNoLinkText"),
    //% "The update server is not reached over a secure (https) address"
    QT_TRID_NOOP("UpdateInsecureText"),
    //% "The update server's certificate was refused"
    QT_TRID_NOOP("UpdateCertificateText"),
    //% "The update server answered with an error"
    QT_TRID_NOOP("UpdateServerErrorText"),
    //% "The update server's answer could not be read"
    QT_TRID_NOOP("UpdateBadReplyText"),
    //% "The update server's answer was too large"
    QT_TRID_NOOP("UpdateTooLargeText"),
    //% "The update server stopped answering"
    QT_TRID_NOOP("UpdateTimeoutText"),
    //% "The check was stopped"
    QT_TRID_NOOP("UpdateCancelledText"),
    //% "Firmware updates come through the desktop's firmware service"
    QT_TRID_NOOP("UpdateFirmwareServiceText"),
    //% "Checking for updates"
    QT_TRID_NOOP("GetUpdateInfoText"),
    //% "Updates are available"
    QT_TRID_NOOP("HaveUpdateInfoText"),
    //% "No update information could be found"
    QT_TRID_NOOP("NoUpdateInfoText"),
    //% "An update is being installed"
    QT_TRID_NOOP("ISUpdateINGText"),
    //% "Everything is up to date. Last check: "
    QT_TRID_NOOP("UpdateIsLastText"),
    //% "Open the download page"
    QT_TRID_NOOP("UpdateOpenPageText"),
};

}  // namespace

QString updateText(std::string_view textId) {
  const QByteArray id(textId.data(), static_cast<qsizetype>(textId.size()));
  const QString text = qtTrId(id.constData());
  if (text != QLatin1String(id)) {
    return text;
  }
  const std::string_view english = update::englishText(textId);
  return QString::fromUtf8(english.data(), static_cast<qsizetype>(english.size()));
}

}  // namespace zr::shell
