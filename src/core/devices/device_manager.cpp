/*
 * Tracks the HID interfaces of the supported products and keeps one model per product. The watch
 * thread calls scanOnce() either every scanInterval or after arrival announcements. Each scan
 * lists paths while some slot is free, binds matches to slots and handles the new slots in listing
 * order; it then releases slots whose nodes vanished and handles those removals. Arrivals create
 * models through registered factories, open command interfaces, move a product between receiver
 * and cable, and open or reopen auxiliary interfaces. slotsMutex_ guards slot changes against
 * slots(), modelsMutex_ guards the model list, and stateMutex_ with stateCv_ carries stopped_ and
 * firstScanDone_.
 */
#include "core/devices/device_manager.h"

#include <algorithm>

#include "core/devices/slot_list.h"
#include "core/protocol/interface_binding.h"
#include "core/protocol/result_codes.h"
#include "core/util/log.h"
#include "core/util/thread_name.h"

namespace zr::devices {
namespace {

// None and Other both fall through to the generic text.
std::string openErrorText(hid::OpenError error) {
  switch (error) {
    case hid::OpenError::NotFound:
      return "the device is gone";
    case hid::OpenError::PermissionDenied:
      return "permission denied (is the udev rule installed?)";
    case hid::OpenError::Other:
    case hid::OpenError::None:
      break;
  }
  return "the device could not be opened";
}

}  // namespace

DeviceManager::DeviceManager(hid::HidTransport& transport, hid::DeviceTable table,
                             DeviceObserver* observer, DeviceManagerOptions options)
    : transport_(transport),
      table_(std::move(table)),
      observer_(observer),
      options_(options),
      slots_(table_.makeSlotList()),
      probe_(transport) {}

DeviceManager::~DeviceManager() {
  stop();
}

// A second registration for a kind replaces the first and affects only models created afterwards.
void DeviceManager::registerModelFactory(DeviceKind kind, ModelFactory factory) {
  factories_[kind] = std::move(factory);
}

void DeviceManager::start() {
  // A second start while the thread runs does nothing.
  if (thread_.joinable()) {
    return;
  }
  {
    std::lock_guard lock(stateMutex_);
    // Cleared so that the polling wait in watch() does not end at once after an earlier stop().
    stopped_ = false;
  }
  // The mouse and keyboard pages exist from the start (with hidden entries).
  const auto pages = table_.pageRows();
  // At most the first two page rows; each gets a model only if its interface row exists and has no
  // model yet.
  for (std::size_t p = 0; p < std::min<std::size_t>(2, pages.size()); ++p) {
    const hid::DevicePageEntry& page = pages[p];
    const int row = table_.findInterfaceRow(
        static_cast<uint16_t>(page.vendorId), static_cast<uint16_t>(page.productId),
        static_cast<uint16_t>(page.deviceType), static_cast<uint16_t>(page.role));
    if (row >= 0 && modelForSlot(row) == nullptr) {
      createModel(row);
    }
  }
  thread_ = std::jthread([this](std::stop_token stop) { watch(std::move(stop)); });
}

void DeviceManager::stop() {
  {
    std::lock_guard lock(stateMutex_);
    // There is nothing to do only when the manager is already stopped and no thread is left.
    if (stopped_ && !thread_.joinable()) {
      return;
    }
    // Set under the lock before the notify below, which is what ends the polling wait in watch().
    stopped_ = true;
  }
  if (thread_.joinable()) {
    thread_.request_stop();
    stateCv_.notify_all();
    if (options_.arrivals != nullptr) {
      // Wakes an endless waitForEvent so the thread can see the stop.
      options_.arrivals->interrupt();
    }
    thread_.join();
  }
  std::vector<CTarvixUSBDevice*> all = models();
  // Models shut down after the join, so no scan runs against them in the meantime.
  for (CTarvixUSBDevice* model : all) {
    model->shutdown();
  }
}

bool DeviceManager::running() const {
  return thread_.joinable();
}

bool DeviceManager::waitFirstScan(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(stateMutex_);
  // Returns false when the timeout passes before the first scan finishes.
  return stateCv_.wait_for(lock, timeout, [&] { return firstScanDone_; });
}

bool DeviceManager::firstScanDone() const {
  std::lock_guard lock(stateMutex_);
  return firstScanDone_;
}

std::vector<hid::DeviceSlot> DeviceManager::slots() const {
  std::lock_guard lock(slotsMutex_);
  return slots_;
}

std::vector<CTarvixUSBDevice*> DeviceManager::models() const {
  std::lock_guard lock(modelsMutex_);
  std::vector<CTarvixUSBDevice*> result;
  result.reserve(models_.size());
  for (const auto& model : models_) {
    result.push_back(model.get());
  }
  return result;
}

CTarvixUSBDevice* DeviceManager::modelForKind(DeviceKind kind) const {
  std::lock_guard lock(modelsMutex_);
  for (const auto& model : models_) {
    // The first model of that kind, in creation order.
    if (model->kind() == kind) {
      return model.get();
    }
  }
  return nullptr;
}

// --- scanning ------------------------------------------------------------------------------------

void DeviceManager::watch(std::stop_token stop) {
  nameThisThread("zr-watch");
  using SteadyTime = std::chrono::steady_clock;
  // Default-constructed, so the first check finds no settling in progress.
  SteadyTime::time_point settleUntil;  // scans go on at the interval until then
  // Without an announcement source the thread only polls.
  bool polling = options_.arrivals == nullptr;
  while (!stop.stop_requested()) {
    scanOnce();
    if (polling) {
      // The wait ends on stopped_, which stop() sets under the lock before it notifies; a wait
      // on the stop token would tie the thread's end to a stop callback's hand-over.
      std::unique_lock lock(stateMutex_);
      stateCv_.wait_for(lock, options_.scanInterval, [&] { return stopped_; });
      continue;
    }
    // After an announcement, each wait is bounded by scanInterval until settleTime has passed, so
    // scans repeat while the device settles; with a 2 s settle time, a 500 ms interval and no
    // further announcement, about four more scans follow.
    const bool settling = SteadyTime::now() < settleUntil;
    const bool announced = options_.arrivals->waitForEvent(
        settling ? options_.scanInterval : std::chrono::milliseconds::max());
    if (announced) {
      // Each announcement pushes the end of the settling window out again.
      settleUntil = SteadyTime::now() + options_.settleTime;
    } else if (!settling && !stop.stop_requested()) {
      // An endless wait ended without an announcement or a stop: the monitor broke.
      log::warning("device announcements stopped; scanning every " +
                   std::to_string(options_.scanInterval.count()) + " ms instead");
      // Polling, once chosen here, is kept for the rest of this thread.
      polling = true;
    }
  }
  log::trace("device watch ended");
}

void DeviceManager::scanOnce() {
  // scanMutex_ keeps scans from overlapping.
  std::lock_guard scanLock(scanMutex_);
  scan();
  // Only scans set the flag, and they run one at a time: the notice goes out exactly once,
  // before waitFirstScan() returns.
  if (firstScanDone()) {
    return;
  }
  if (observer_ != nullptr) {
    // The observer hears of it before the flag is set, so waitFirstScan() callers wake only after
    // the notice.
    observer_->onFirstScanDone();
  }
  {
    std::lock_guard lock(stateMutex_);
    firstScanDone_ = true;
  }
  stateCv_.notify_all();
}

void DeviceManager::scan() {
  const bool anyFree = std::any_of(slots_.begin(), slots_.end(),
                                   [](const hid::DeviceSlot& s) { return s.isFree(); });
  // With every slot taken, the listing is skipped; the removal check below still runs.
  if (anyFree) {
    if (!probe_.enumerate()) {
      // A failed listing is tried again on the next scan; the bound slots stay as they are.
      if (!enumerationFailed_) {
        // Warned and reported only for the first failure in a row; a good listing clears the flag
        // again.
        log::warning("device watch: the HID nodes could not be listed; trying again");
        reportFailure(nullptr, "list HID devices", protocol::kResultNoReply,
                      "the HID devices could not be listed");
      }
      enumerationFailed_ = true;
    } else {
      enumerationFailed_ = false;
      // (position of the node in the listing, slot): a product's interfaces keep the listing's
      // order, and within one node the command interface comes before the auxiliary one.
      std::vector<std::pair<std::size_t, int>> arrived;
      std::vector<std::string> nodes;
      while (std::optional<std::string> path = probe_.nextPath()) {
        // Paths that share a node share an order: paths on nodes A, B, A give orders 0, 1, 0.
        const std::string node = splitDevicePath(*path).node;
        auto known = std::find(nodes.begin(), nodes.end(), node);
        if (known == nodes.end()) {
          known = nodes.insert(nodes.end(), node);
        }
        const std::size_t nodeOrder = static_cast<std::size_t>(known - nodes.begin());
        protocol::MatchResult result;
        {
          std::lock_guard lock(slotsMutex_);
          // Binding changes slots_ under slotsMutex_ because slots() copies it from other threads.
          result = protocol::matchAndBind(table_, slots_, probe_, *path);
        }
        if (result.outcome == protocol::MatchOutcome::Bound) {
          arrived.emplace_back(nodeOrder, result.slotIndex);
        } else if (result.outcome == protocol::MatchOutcome::OpenFailed) {
          log::trace("device watch: " + *path + " could not be opened for probing");
        }
      }
      probe_.clearPaths();
      // Pairs sort by node order first, then by slot index.
      std::sort(arrived.begin(), arrived.end());
      // Until its own arrival is handled, a slot bound in this scan does not count as in use
      // for the arrivals before it (a receiver seen first opens the model; the cable that
      // follows then switches it).
      for (const auto& entry : arrived) {
        pendingArrivals_.push_back(entry.second);
      }
      for (const auto& [nodeOrder, index] : arrived) {
        std::erase(pendingArrivals_, index);
        handleArrival(index);
      }
    }
  }

  // Runs on every scan, listed or not: a bound slot whose node and instance the transport no
  // longer reports is released.
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].inUse == 0) {
      continue;
    }
    const PathParts parts = splitDevicePath(slots_[i].devicePath);
    if (transport_.isPresent(parts.node, parts.instance)) {
      continue;
    }
    // Copied before the release so handleRemoval gets the slot as it was bound.
    const hid::DeviceSlot lost = slots_[i];
    {
      std::lock_guard lock(slotsMutex_);
      protocol::releaseSlot(slots_[i]);
    }
    handleRemoval(static_cast<int>(i), lost);
  }
}

bool DeviceManager::slotInUse(int index) const {
  // In use means bound and not still waiting for its own arrival handling in the current scan.
  return slots_[static_cast<std::size_t>(index)].inUse != 0 &&
         std::find(pendingArrivals_.begin(), pendingArrivals_.end(), index) ==
             pendingArrivals_.end();
}

// --- models --------------------------------------------------------------------------------------

CTarvixUSBDevice* DeviceManager::modelForSlot(int index) const {
  // No representative slot means no model; otherwise the result is the model whose bound slot has
  // the same identity as the representative.
  const int rep = representativeSlot(slots_, index);
  if (rep < 0) {
    return nullptr;
  }
  const hid::DeviceSlot& reference = slots_[static_cast<std::size_t>(rep)];
  std::lock_guard lock(modelsMutex_);
  for (const auto& model : models_) {
    if (sameIdentity(model->boundSlot(), reference)) {
      return model.get();
    }
  }
  return nullptr;
}

CTarvixUSBDevice* DeviceManager::createModel(int row) {
  const auto rows = table_.interfaceRows();
  // An out-of-range row, a page row that cannot be resolved, a missing or empty factory, or a null
  // model all give nullptr.
  if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) {
    return nullptr;
  }
  const hid::DeviceSlot rowCopy = rows[static_cast<std::size_t>(row)];
  const int pageRow = table_.resolvePageRow(rowCopy);
  if (pageRow < 0) {
    return nullptr;
  }
  const hid::DevicePageEntry& page = table_.pageRows()[static_cast<std::size_t>(pageRow)];
  auto factory = factories_.find(page.kind);
  if (factory == factories_.end() || !factory->second) {
    log::trace("no device model registered for " + std::string(folderName(page.kind)));
    return nullptr;
  }
  std::unique_ptr<CTarvixUSBDevice> model = factory->second(transport_, options_.clock);
  if (!model) {
    return nullptr;
  }
  // The model is configured and bound before it joins models_ and before the observer hears of it.
  model->setKind(page.kind);
  model->setLightControlName(page.lightControlName);
  model->setClassIndex(page.classIndex);
  model->setKeyCount(page.keyCount);
  model->setLedCount(page.ledCount);
  model->setShowsPower(page.showsPower != 0);
  model->setPageIndex(pageRow);
  model->setDutyTimings(options_.duties);
  if (options_.linkTimeouts) {
    model->commandLink().setTimeouts(*options_.linkTimeouts);
  }
  model->bindSlot(rowCopy);
  model->setObserver(observer_);
  model->run([](CTarvixUSBDevice& m) { m.setProfilePaths(); });
  CTarvixUSBDevice* created = model.get();
  {
    // Added under modelsMutex_ because models() and modelForKind() read the list from other
    // threads.
    std::lock_guard lock(modelsMutex_);
    models_.push_back(std::move(model));
  }
  if (observer_ != nullptr) {
    observer_->onModelCreated(*created);
  }
  return created;
}

void DeviceManager::reportFailure(CTarvixUSBDevice* model, std::string_view operation,
                                  int32_t result, std::string_view reason) {
  // model is null for failures tied to no product, such as a failed listing.
  log::trace(std::string(operation) + " failed: " + std::string(reason));
  if (observer_ != nullptr) {
    observer_->onOperationFailed(model, operation, result, reason);
  }
}

// --- arrivals and removals
// ---------------------------------------------------------------------------

void DeviceManager::handleArrival(int index) {
  // A copy, so later slot changes during handling do not alter it.
  const hid::DeviceSlot slot = slots_[static_cast<std::size_t>(index)];
  if (observer_ != nullptr) {
    observer_->onDeviceArrived(index, slot);
  }
  CTarvixUSBDevice* model = modelForSlot(index);
  if (model == nullptr) {
    // With no model yet, one is created from the command row of the same vendor, product and type
    // and then looked up again; it stays null if creation fails.
    const int commandRow =
        table_.findInterfaceRow(slot.vendorId, slot.productId, slot.deviceType, hid::kRoleCommand);
    if (commandRow >= 0) {
      createModel(commandRow);
      model = modelForSlot(index);
    }
  }

  // Auxiliary slots are handled whether or not a model exists.
  if (slot.role == hid::kRoleAuxiliary) {
    auxiliaryArrival(index);
    return;
  }
  if (slot.role != hid::kRoleCommand) {
    return;
  }
  if (isKeyboardOrMouseType(slot.deviceType)) {
    const int partner = partnerSlot(slots_, index);
    // Only a cable arrival switches; a receiver arriving while the cable is in use changes
    // nothing.
    if (partner >= 0 && slotInUse(partner)) {
      // The product is attached both ways: a cable that arrives takes over from the receiver.
      if (isCableCommandType(slot.deviceType) && model != nullptr) {
        switchConnection(*model, index);
      }
      return;
    }
  }
  if (model == nullptr) {
    return;
  }
  // An already open link is left as it is.
  if (!model->commandLink().opened()) {
    openCommandInterface(*model, index);
  }
  // A receiver alone does not show the entry.
  if (!isReceiverType(slot.deviceType)) {
    model->setEntryShown(true);
  }
  model->scheduleStartup();
}

void DeviceManager::openCommandInterface(CTarvixUSBDevice& model, int index) {
  const hid::DeviceSlot& slot = slots_[static_cast<std::size_t>(index)];
  const bool receiver = isReceiverType(slot.deviceType);
  protocol::CommandLink& link = model.commandLink();
  if (!link.openInterface(slot.devicePath,
                          receiver ? protocol::kLinkReceiver : protocol::kLinkCable)) {
    // The error comes from the device of the mode that was tried, and the model keeps its previous
    // bound slot.
    const hid::OpenError error =
        receiver ? link.receiverDevice().lastOpenError() : link.cableDevice().lastOpenError();
    reportFailure(&model, "open command interface", protocol::kResultNoReply, openErrorText(error));
    return;
  }
  const int partner = partnerSlot(slots_, index);
  // A receiver binds the model to its partner slot when it has one, so the model's identity
  // follows that slot; otherwise the model binds to the opened slot.
  model.bindSlot(receiver && partner >= 0 ? slots_[static_cast<std::size_t>(partner)] : slot);
}

void DeviceManager::switchConnection(CTarvixUSBDevice& model, int cableIndex) {
  const int receiverIndex = partnerSlot(slots_, cableIndex);
  if (receiverIndex < 0) {
    return;
  }
  protocol::CommandLink& link = model.commandLink();
  // A toggle: a link in receiver mode moves to the cable, and any other link moves to the
  // receiver.
  const bool toReceiver = !link.receiverMode();
  const std::string target = toReceiver ? slots_[static_cast<std::size_t>(receiverIndex)].devicePath
                                        : slots_[static_cast<std::size_t>(cableIndex)].devicePath;
  model.cancelDuties();
  // Release an exchange in progress so that taking ioLock is short.
  link.setOpened(false);
  link.cancelPending();
  bool opened = false;
  {
    // Both devices are closed under ioLock and only the target is reopened; if that fails, both
    // stay closed and the link stays unopened.
    std::lock_guard lock(link.ioLock());
    link.cableDevice().close();
    link.receiverDevice().close();
    hid::HidDevice& device = toReceiver ? link.receiverDevice() : link.cableDevice();
    opened = device.open(target, hid::OpenAccess::ReadWrite);
    if (opened) {
      link.setLinkMode(toReceiver ? protocol::kLinkReceiver : protocol::kLinkCable);
      link.setOpened(true);
    }
  }
  if (!opened) {
    const hid::OpenError error =
        toReceiver ? link.receiverDevice().lastOpenError() : link.cableDevice().lastOpenError();
    reportFailure(&model, toReceiver ? "switch to the receiver" : "switch to the cable",
                  protocol::kResultNoReply, openErrorText(error));
    return;
  }
  log::trace(model.kindName() + (toReceiver ? ": now through the receiver" : ": now on the cable"));
  if (observer_ != nullptr) {
    observer_->onConnectionChanged(model, toReceiver);
  }
  // The receiver side is left to settle, while the cable side restarts at once, reports link state
  // 1 and asks for power when the model shows it.
  if (toReceiver) {
    model.scheduleReceiverSettle();
  } else {
    model.scheduleStartup();
    model.reportLinkState(1);
    if (model.showsPower()) {
      model.requestPowerStatus();
    }
  }
}

void DeviceManager::handleRemoval(int index, const hid::DeviceSlot& lost) {
  if (observer_ != nullptr) {
    // The observer hears of every removal: command, auxiliary or other.
    observer_->onDeviceRemoved(index, lost);
  }
  if (lost.role == hid::kRoleAuxiliary) {
    auxiliaryLoss(index);
    return;
  }
  if (lost.role != hid::kRoleCommand) {
    return;
  }
  const int partner = partnerSlot(slots_, index);
  // Checked after this slot's release, so only the other connection counts.
  const bool partnerInUse = partner >= 0 && slotInUse(partner);
  CTarvixUSBDevice* model = modelForSlot(index);
  if (model == nullptr) {
    return;
  }
  // With no other connection, the model is closed and hidden but stays in the model list.
  if (!partnerInUse) {
    log::trace(model->kindName() + " lost");
    model->cancelDuties();
    model->commandLink().closeDevices();
    model->setEntryShown(false);
    return;
  }
  if (isCableCommandType(lost.deviceType)) {
    switchConnection(*model, index);
  }
  // A receiver lost while the cable is present changes nothing.
}

// Models match by the reference slot's vendor, product and type. The first match whose auxiliary
// of this type is closed opens it; otherwise the first match with it open reopens it at the new
// path.
void DeviceManager::auxiliaryArrival(int index) {
  const hid::DeviceSlot& slot = slots_[static_cast<std::size_t>(index)];
  const hid::DeviceSlot& reference = auxiliaryReference(slots_, index);
  CTarvixUSBDevice* closedOne = nullptr;
  CTarvixUSBDevice* openOne = nullptr;
  for (CTarvixUSBDevice* model : models()) {
    const hid::DeviceSlot bound = model->boundSlot();
    if (bound.vendorId != reference.vendorId || bound.productId != reference.productId ||
        bound.deviceType != reference.deviceType) {
      continue;
    }
    if (!model->auxiliaryOpen(slot.deviceType)) {
      closedOne = closedOne != nullptr ? closedOne : model;
    } else {
      openOne = openOne != nullptr ? openOne : model;
    }
  }
  if (closedOne != nullptr) {
    closedOne->openAuxiliary(slot.devicePath, slot.deviceType);
  } else if (openOne != nullptr) {
    openOne->reopenAuxiliary(slot.devicePath, slot.deviceType);
  }
}

// Closes the auxiliary on the first matching model that has it open, and on no other.
void DeviceManager::auxiliaryLoss(int index) {
  const hid::DeviceSlot& slot = slots_[static_cast<std::size_t>(index)];
  const hid::DeviceSlot& reference = auxiliaryReference(slots_, index);
  for (CTarvixUSBDevice* model : models()) {
    const hid::DeviceSlot bound = model->boundSlot();
    if (bound.vendorId == reference.vendorId && bound.productId == reference.productId &&
        bound.deviceType == reference.deviceType && model->auxiliaryOpen(slot.deviceType)) {
      model->closeAuxiliary(slot.deviceType);
      return;
    }
  }
}

}  // namespace zr::devices
