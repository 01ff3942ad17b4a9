/*
 * Starts the "apply to all" lighting write on the source model's worker and shows its outcome.
 * apply targets every model the list function returns, join a single target; both go through run,
 * which posts the driver's applyToAll, counts the writes and the kinds that failed, then back on
 * this object reports them with a message and finished(). running_ counts posted runs so busy()
 * holds until each one's result arrives.
 */
#include "pages/sync_lighting_action.h"

#include <QStringList>

#include "core/protocol/result_codes.h"
#include "pages/device_operations.h"
#include "shell/message_window.h"
#include "shell/text_ids.h"

namespace zr::pages {

SyncLightingAction::SyncLightingAction(devices::LightingDriver* driver, ModelList models,
                                       QObject* parent)
    : QObject(parent), driver_(driver), models_(std::move(models)) {}

bool SyncLightingAction::apply(devices::CTarvixUSBDevice* source) {
  // Without a model list function there are no targets, so nothing is posted.
  if (source == nullptr || !models_) {
    return false;
  }
  return run(source, models_());
}

bool SyncLightingAction::join(devices::CTarvixUSBDevice* source,
                              devices::CTarvixUSBDevice* target) {
  if (source == nullptr || target == nullptr) {
    return false;
  }
  return run(source, {target});
}

bool SyncLightingAction::run(devices::CTarvixUSBDevice* source,
                             std::vector<devices::CTarvixUSBDevice*> targets) {
  if (driver_ == nullptr) {
    return false;
  }
  // The lambda runs on the worker, so it captures the driver and targets, not this.
  devices::LightingDriver* driver = driver_;
  // Raised before posting and lowered either in the result callback or below when posting fails,
  // keeping busy() balanced.
  ++running_;
  const bool posted = DeviceOperations::query<Result>(
      source,
      [driver, targets](devices::CTarvixUSBDevice& m) {
        const devices::LightingDriver::SyncOutcome outcome = driver->applyToAll(m, targets);
        Result result;
        // An outcome without an effect means the source's mode has none in common and nothing was
        // written.
        result.applied = outcome.effect.has_value();
        for (const devices::LightingDriver::SyncWrite& write : outcome.writes) {
          ++result.writes;
          if (write.written != protocol::kResultOk) {
            const std::optional<DeviceKind> kind = write.model->kind();
            // A model with no kind is recorded as -1.
            result.failedKinds.push_back(kind ? static_cast<int>(*kind) : -1);
          }
          // Each written device's page reads its new lighting; the refresh is reported from
          // its own worker, after anything it is doing now.
          write.model->run([](devices::CTarvixUSBDevice& written) { written.refreshPage(); });
        }
        return result;
      },
      this,
      [this](Result result) {
        --running_;
        show(result);
        emit finished(result.applied, result.writes, static_cast<int>(result.failedKinds.size()));
      });
  // Nothing was posted, so no callback will lower the count.
  if (!posted) {
    --running_;
  }
  return posted;
}

void SyncLightingAction::show(const Result& result) {
  if (messageParent_ == nullptr) {
    return;
  }
  if (!result.applied) {
    //% "This effect cannot run on all devices. Choose breathing, static, flash, spectrum or off."
    shell::showMessageText(messageParent_, qtTrId("sync_no_common_effect_text"), false);
    return;
  }
  // A fully successful run shows no message.
  if (result.failedKinds.empty()) {
    return;
  }
  QStringList names;
  for (int kind : result.failedKinds) {
    const auto k = static_cast<DeviceKind>(kind);
    // A kind that isKnownKind rejects adds an empty name to the list.
    names << (isKnownKind(k) ? qtTrId(shell::texts::deviceNameTextId(kindCode(k))) : QString());
  }
  //% "The lighting could not be written to: %1"
  shell::showMessageText(messageParent_,
                         qtTrId("sync_write_failed_text").arg(names.join(QStringLiteral(", "))),
                         false);
}

}  // namespace zr::pages
