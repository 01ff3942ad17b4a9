/*
 * Presents the device manager's attached models to SDK clients as controllers and turns the
 * clients' lighting requests into tasks on each model's worker. describe() builds a controller
 * from the model's working record, overlaid with any mode change still waiting or being applied
 * and with the colours a client sent. updateMode(), drive() and clientGone() merge requests into
 * the model's slot on the shared WorkBoard through submit(). post() puts one carryOut() task on
 * the worker, which empties the slot, applies the work in a fixed order and posts again if more
 * arrived meanwhile. colours_, lastList_ and the table cache are used by the calling thread only,
 * while the board is shared with the tasks under its mutex.
 */
#include "core/sdk/model_backend.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <utility>

#include "core/devices/keyboard_key_maps.h"
#include "core/devices/lighting_edit.h"
#include "core/hid/device_table.h"
#include "core/keys/key_label.h"
#include "core/lighting/keyboard_animation.h"
#include "core/lighting/light_mode_table.h"
#include "core/profiles/records.h"
#include "core/protocol/result_codes.h"
#include "core/util/log.h"

namespace zr::sdk {
namespace {

// Direct is recognised by this name in describe() and updateMode(); its mode value is -1, outside
// the light mode numbers.
constexpr std::string_view kDirect = "Direct";
constexpr std::uint32_t kLevelMax = profiles::kLightLevelMax;

std::string_view productName(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Keyboard:
      return "ZR Keyboard";
    case DeviceKind::Mouse:
      return "ZR Mouse";
    case DeviceKind::MousePad:
      return "ZR Mouse Pad";
    case DeviceKind::Headset:
      return "ZR Headset";
  }
  return "ZR Device";
}

ControllerType controllerType(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Keyboard:
      return ControllerType::Keyboard;
    case DeviceKind::Mouse:
      return ControllerType::Mouse;
    case DeviceKind::MousePad:
      return ControllerType::Mousemat;
    case DeviceKind::Headset:
      return ControllerType::Headset;
  }
  return ControllerType::Keyboard;
}

// LEDs of the kinds without a key layout, when the page configuration gives no count.
std::size_t defaultLedCount(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Keyboard:
      return devices::keyboard::kKeyPositions;
    case DeviceKind::Mouse:
    case DeviceKind::MousePad:
      return 15;
    case DeviceKind::Headset:
      return 13;
  }
  return 0;
}

// The name comes from the default key code at the position, turned into a label and stripped of
// its id prefix. An empty label, "close_text", or a label that is just the position number becomes
// "position N", so key 5 labelled "5" reads "Key: position 5".
std::string keyName(std::uint8_t position) {
  const auto& code = devices::keyboard::defaultKeyCodes()[position];
  const keys::KeyLabel label = keys::labelForCode(keys::KeyFunctionCode(code[0], code[1], code[2]));
  std::string text = keys::labelText(label, [](std::string_view id) {
    for (std::string_view prefix : {"keyboard_key_", "key_"}) {
      if (id.starts_with(prefix)) {
        return std::string(id.substr(prefix.size()));
      }
    }
    return std::string(id);
  });
  // A few key names are ids rather than the text on the key.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kShownAs{
      {{"xiegang", "\\"}, {"Caplk", "Caps Lock"}, {"<", ","}, {"BackSpace", "Backspace"}}};
  for (const auto& [id, shown] : kShownAs) {
    if (text == id) {
      text = shown;
    }
  }
  if (text.empty() || text == "close_text" || text == std::to_string(position)) {
    text = "position " + std::to_string(position);
  }
  return "Key: " + text;
}

Rgb toRgb(lighting::LedColour c) {
  return Rgb{c.red, c.green, c.blue};
}

// Up/down for the modes that run down or up the keyboard, left/right for the others.
std::uint32_t directionFlag(lighting::DirectionWords words) {
  return words == lighting::DirectionWords::DownUp ? mode_flag::kHasDirectionUD
                                                   : mode_flag::kHasDirectionLR;
}

// The record's direction (1 the first of the mode's two ways, 0 the other) on the wire:
// left 0 / right 1, or up 2 / down 3.
std::uint32_t wireDirection(std::uint32_t flags, std::uint8_t direction) {
  if ((flags & mode_flag::kHasDirectionUD) != 0U) {
    return direction != 0 ? 2U : 3U;
  }
  return direction != 0 ? 1U : 0U;
}

// This is the inverse of wireDirection. Up-down modes map wire 3 to record 0 and every other value
// to 1; left-right modes map 0 to 0 and every other value to 1. So wire 2 and 3 round-trip to
// record 1 and 0.
std::uint8_t recordDirection(std::uint32_t flags, std::uint32_t wire) {
  if ((flags & mode_flag::kHasDirectionUD) != 0U) {
    return wire == 3 ? 0 : 1;
  }
  return wire == 0 ? 0 : 1;
}

// A mode's flags hit this mask when it takes a direction of either kind.
constexpr std::uint32_t kDirectionFlags = mode_flag::kHasDirectionLR | mode_flag::kHasDirectionUD;

}  // namespace

// A name without the prefix is kept whole. Underscores become spaces and only the first character
// is upper-cased, so an empty id gives an empty name.
std::string displayName(std::string_view nameId, std::string_view prefix) {
  if (nameId.starts_with(prefix)) {
    nameId.remove_prefix(prefix.size());
  }
  std::string text;
  for (char c : nameId) {
    text.push_back(c == '_' ? ' ' : c);
  }
  if (!text.empty()) {
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  }
  return text;
}

// A mode's value is its index in the table, so a hidden mode leaves a gap in the values but not in
// the returned list, which clients index (see updateMode). Defaults are full brightness, half
// speed by integer division, record direction 1, and white.
std::vector<Mode> modesFor(DeviceKind kind, const profiles::DefaultLightTable& table) {
  std::vector<Mode> modes;
  for (std::size_t i = 0; i < table.modes.size(); ++i) {
    const lighting::LightModeFacts& facts = lighting::lightModeFacts(kind, static_cast<int>(i));
    if (!facts.visible) {
      continue;
    }
    Mode m;
    m.name = displayName(table.modes[i].nameId, "light_mode_");
    m.value = static_cast<std::int32_t>(i);
    if (facts.takesBrightness()) {
      m.flags |= mode_flag::kHasBrightness;
      m.brightnessMin = 0;
      m.brightnessMax = kLevelMax;
      m.brightness = kLevelMax;
    }
    if (facts.takesSpeed()) {
      m.flags |= mode_flag::kHasSpeed;
      m.speedMin = 0;
      m.speedMax = kLevelMax;
      m.speed = kLevelMax / 2;
    }
    if (facts.takesDirection()) {
      m.flags |= directionFlag(facts.controls.directionWords);
      m.direction = wireDirection(m.flags, 1);
    }
    if (facts.takesColour()) {
      m.flags |= mode_flag::kHasModeSpecificColour;
      m.coloursMin = 1;
      m.coloursMax = 1;
      m.colourMode = ColourMode::ModeSpecific;
      m.colours = {Rgb{255, 255, 255}};
    }
    // Random colour only counts together with mode-specific colour, since takeModeChange reads it
    // inside that branch.
    if (facts.takesMultiColour()) {
      m.flags |= mode_flag::kHasRandomColour;
    }
    modes.push_back(std::move(m));
  }
  Mode direct;
  direct.name = kDirect;
  direct.value = -1;
  direct.flags = mode_flag::kHasPerLedColour;
  direct.colourMode = ColourMode::PerLed;
  modes.push_back(std::move(direct));
  return modes;
}

// The tasks on the models' workers and the backend share this board; a task holds it alive, so
// one still waiting when the backend goes finds it there.
struct ModelBackend::WorkBoard {
  // waiting merges every request that arrives before the next task takes it. queued tells submit()
  // whether a new task must be posted.
  struct Slot {
    ClientWork waiting;
    bool queued = false;                 // a task for the model is on its worker or running
    std::optional<ModeChange> applying;  // the mode the running task sets, until it is set
  };
  std::mutex mutex;
  std::condition_variable settled;  // a model's last waiting task ended
  std::map<const devices::CTarvixUSBDevice*, Slot> slots;
  ClientWorkStats stats;
};

namespace {

using WorkBoard = ModelBackend::WorkBoard;

// The record with the values of a client's mode change that the mode takes.
void takeModeChange(profiles::LightInfoRecord& light, const ModeChange& change) {
  // Only fields whose flag the mode carries are touched, so a client cannot set a speed on a mode
  // without one. Brightness and speed above kLevelMax are cut to it. An empty colour list keeps
  // the record's colour, and multiColor is 1 only when the client asked for Random and the mode
  // offers it.
  light.mode = change.lightMode;
  const Mode& wanted = change.wanted;
  if ((change.flags & mode_flag::kHasBrightness) != 0U) {
    light.brightness = static_cast<std::uint8_t>(std::min(wanted.brightness, kLevelMax));
  }
  if ((change.flags & mode_flag::kHasSpeed) != 0U) {
    light.speed = static_cast<std::uint8_t>(std::min(wanted.speed, kLevelMax));
  }
  if ((change.flags & kDirectionFlags) != 0U) {
    light.direction = recordDirection(change.flags, wanted.direction);
  }
  if ((change.flags & mode_flag::kHasModeSpecificColour) != 0U) {
    light.multiColor = wanted.colourMode == ColourMode::Random &&
                               (change.flags & mode_flag::kHasRandomColour) != 0U
                           ? 1
                           : 0;
    if (!wanted.colours.empty()) {
      light.red = wanted.colours.front().red;
      light.green = wanted.colours.front().green;
      light.blue = wanted.colours.front().blue;
    }
  }
}

// A client's mode change through the one lighting edit every front end uses: written to the
// device, then saved when the client asked for it. A failure is logged; the client's request
// has no reply to carry it.
void applyModeChange(devices::CTarvixUSBDevice& m, devices::LightingDriver& driver,
                     const ModeChange& change, bool save) {
  devices::LightingEditOptions options;
  // With save set, editLighting also saves the profile; updateMode passes it through for changes
  // the client asked to keep.
  options.save = save;
  const devices::LightingEditResult edit = devices::editLighting(
      m, &driver, [&change](profiles::LightInfoRecord& light) { takeModeChange(light, change); },
      options);
  if (!edit.ok()) {
    log::warning("SDK server: " + m.kindName() + ": " + devices::describeLightingEdit(edit) + " (" +
                 protocol::describeResult(edit.result) + ")");
  }
}

// The keyboard draws its own effects unless it is told to show streamed frames, which it is in
// its music modes; the working record says so for the frame path, the profile on disk keeps the
// user's mode. A frame that goes out before the switch is written is repeated by the
// keep-alive, so none is lost.
void setStreamedRecord(devices::CTarvixUSBDevice& m) {
  profiles::LightInfoRecord light = m.lightInfo();
  light.mode = lighting::KeyboardAnimation::kMusicColourMode;
  m.setLightingRecord(light);
}

void post(const std::shared_ptr<WorkBoard>& board, devices::LightingDriver& driver,
          devices::CTarvixUSBDevice& model, DeviceKind kind);

// One task: carries out everything waiting for the model, in the merge's order.
void carryOut(const std::shared_ptr<WorkBoard>& board, devices::LightingDriver& driver,
              devices::CTarvixUSBDevice& m, DeviceKind kind) {
  // The waiting work is swapped for an empty one under the lock, so requests arriving while this
  // task runs start a new batch. applying lets describe() show the mode before it is written.
  ClientWork work;
  {
    std::lock_guard lock(board->mutex);
    WorkBoard::Slot& slot = board->slots[&m];
    work = std::exchange(slot.waiting, ClientWork{});
    slot.applying = work.mode;
    ++board->stats.tasks;
  }
  // This is computed before any step so the later branches know whether a built-in mode was
  // written in this task.
  const bool changesMode = work.saved || work.mode;
  if (work.backToProfile) {
    // The working record may hold the streamed mode or a mode a client set without saving.
    m.loadProfile();
  }
  if (work.saved) {
    applyModeChange(m, driver, *work.saved, true);
    std::lock_guard lock(board->mutex);
    ++board->stats.saves;
  }
  // A mode equal to the saved change was already written by the save, so it is not written a
  // second time.
  if (work.mode && work.mode != work.saved) {
    applyModeChange(m, driver, *work.mode, false);
  }
  // Entering Direct changes the record only on a keyboard; other kinds keep their record and
  // settings here.
  if (work.direct) {
    if (kind == DeviceKind::Keyboard) {
      setStreamedRecord(m);
      m.writeSettings(0, 0, 0, 0, 0);
    }
  } else if (work.backToProfile && !changesMode) {
    m.applyLighting();
    m.writeSettings(0, 0, 0, 0, 0);
    driver.lightingChanged(m);
  }
  if (!work.direct && (changesMode || work.backToProfile)) {
    // The animation of the record now written takes over from any client's colours.
    driver.releaseHostColours(m);
  }
  // Colours are handed to the driver after any release above, so that release cannot drop them.
  if (work.colours) {
    driver.setHostColours(m, *work.colours, 0);
  }
  // If post() below fails to put a task on the worker, queued stays false and waiters are still
  // woken, so waitSettled() does not wait on a task that was never queued.
  std::lock_guard lock(board->mutex);
  WorkBoard::Slot& slot = board->slots[&m];
  slot.applying.reset();
  slot.queued = false;
  if (!slot.waiting.empty()) {
    // Requests that came meanwhile go behind whatever the worker took since (a user's edit).
    post(board, driver, m, kind);
  }
  if (!slot.queued) {
    board->settled.notify_all();
  }
}

// Posts the model's task (board lock held).
void post(const std::shared_ptr<WorkBoard>& board, devices::LightingDriver& driver,
          devices::CTarvixUSBDevice& model, DeviceKind kind) {
  // queued holds whether the worker accepted the task; when it did not, the next submit() posts
  // again. The task keeps the board alive through its shared_ptr but holds the driver by
  // reference.
  WorkBoard::Slot& slot = board->slots[&model];
  slot.queued = model.run(
      [board, &driver, kind](devices::CTarvixUSBDevice& m) { carryOut(board, driver, m, kind); });
}

}  // namespace

// The keyboard matrix is read once, here, so later edits to the layout files do not reach this
// object.
ModelBackend::ModelBackend(devices::DeviceManager& manager, devices::LightingDriver& driver)
    : manager_(manager),
      driver_(driver),
      keys_(programKeyMatrix()),
      board_(std::make_shared<WorkBoard>()) {}

// Any client still in Direct gets a back-to-profile task before the object goes, and those tasks
// hold the board themselves.
ModelBackend::~ModelBackend() {
  releaseAll();
}

// Each kind's table is loaded on first use and cached. Without a default light file an empty table
// is cached, so that kind offers only Direct.
const profiles::DefaultLightTable& ModelBackend::table(DeviceKind kind) {
  auto it = tables_.find(kind);
  if (it == tables_.end()) {
    profiles::DefaultLightTable t;
    if (const auto file = profiles::defaultLightFilePath()) {
      t = profiles::loadDefaultLight(*file, lightingRow(kind));
    }
    it = tables_.emplace(kind, std::move(t)).first;
  }
  return it->second;
}

// A model counts only when its kind name maps to a DeviceKind and its command link is open and
// attached.
std::vector<ModelBackend::Product> ModelBackend::attached() const {
  std::vector<Product> list;
  for (devices::CTarvixUSBDevice* model : manager_.models()) {
    const auto kind = kindFromFolderName(model->kindName());
    if (kind && model->commandLink().opened() && model->attached()) {
      list.push_back(Product{model, *kind});
    }
  }
  return list;
}

// This indexes the list taken at the last listGeneration(), not the live one, so a client's index
// names the same model until the list changes.
std::optional<ModelBackend::Product> ModelBackend::product(std::size_t index) const {
  if (index >= lastList_.size()) {
    return std::nullopt;
  }
  devices::CTarvixUSBDevice* model = lastList_[index];
  const auto kind = kindFromFolderName(model->kindName());
  if (!kind) {
    return std::nullopt;
  }
  return Product{model, *kind};
}

// The generation moves only when the ordered list of attached models differs from the last one.
// Colours kept for models that left are dropped at that point.
std::uint64_t ModelBackend::listGeneration() {
  std::vector<devices::CTarvixUSBDevice*> now;
  for (const Product& p : attached()) {
    now.push_back(p.model);
  }
  if (now != lastList_) {
    // A product that left is no longer driven by anyone.
    std::erase_if(colours_, [&](const auto& entry) {
      return std::find(now.begin(), now.end(), entry.first) == now.end();
    });
    lastList_ = std::move(now);
    ++generation_;
  }
  return generation_;
}

std::vector<Controller> ModelBackend::controllers() {
  listGeneration();
  std::vector<Controller> list;
  for (std::size_t index = 0; index < lastList_.size(); ++index) {
    // lastList_ holds only models whose kind was found in attached(), so product() gives a value
    // here.
    list.push_back(describe(*product(index)));
  }
  return list;
}

std::optional<Controller> ModelBackend::controllerData(std::size_t index) {
  const auto p = product(index);
  if (!p) {
    return std::nullopt;
  }
  return describe(*p);
}

Controller ModelBackend::describe(const Product& p) {
  devices::CTarvixUSBDevice& model = *p.model;
  Controller c;
  c.type = controllerType(p.kind);
  c.name = std::string(productName(p.kind));
  // vendor comes from the first built-in model row. The 64-byte buffer cuts off longer text.
  c.vendor = hid::builtInModelRows().front().maker;
  const bool receiver = model.commandLink().receiverMode();
  const hid::HidAttributes& attributes = receiver
                                             ? model.commandLink().receiverDevice().attributes()
                                             : model.commandLink().cableDevice().attributes();
  char text[64];
  std::snprintf(text, sizeof text, "%s, USB %04x:%04x%s", std::string(commandWord(p.kind)).c_str(),
                attributes.vendorId, attributes.productId, receiver ? " (2.4 GHz receiver)" : "");
  c.description = text;
  std::snprintf(text, sizeof text, "V%04x", attributes.version);
  c.version = text;
  const std::string path = model.boundSlot().devicePath;
  // location is the device path up to its first '#', or the whole path when it has none.
  c.location = path.substr(0, path.find('#'));

  // A mode a client asked for shows at once, before the worker has written it.
  profiles::LightInfoRecord light = model.lightInfo();
  {
    std::lock_guard lock(board_->mutex);
    if (const auto slot = board_->slots.find(p.model); slot != board_->slots.end()) {
      // A waiting mode is newer than the one being applied, so it is the one shown.
      if (const auto& asked =
              slot->second.waiting.mode ? slot->second.waiting.mode : slot->second.applying) {
        takeModeChange(light, *asked);
      }
    }
  }
  const auto kept = colours_.find(p.model);
  const ClientColours* client = kept != colours_.end() ? &kept->second : nullptr;
  // Direct is the active mode only while a client's colours are on the device.
  const bool direct = client != nullptr && client->direct;

  c.modes = modesFor(p.kind, table(p.kind));
  // When no mode matches, activeMode stays at 0; if several match, the last one wins.
  c.activeMode = 0;
  for (std::size_t i = 0; i < c.modes.size(); ++i) {
    Mode& m = c.modes[i];
    if (direct ? m.name == kDirect : m.value == light.mode) {
      c.activeMode = static_cast<std::int32_t>(i);
    }
    // Every mode shows the record's current values, so a client that sends back only the
    // mode keeps them.
    if ((m.flags & mode_flag::kHasBrightness) != 0U) {
      m.brightness = std::min<std::uint32_t>(light.brightness, kLevelMax);
    }
    if ((m.flags & mode_flag::kHasSpeed) != 0U) {
      m.speed = std::min<std::uint32_t>(light.speed, kLevelMax);
    }
    if ((m.flags & kDirectionFlags) != 0U) {
      m.direction = wireDirection(m.flags, light.direction);
    }
    if ((m.flags & mode_flag::kHasModeSpecificColour) != 0U) {
      m.colours = {Rgb{light.red, light.green, light.blue}};
      if (light.multiColor != 0 && (m.flags & mode_flag::kHasRandomColour) != 0U) {
        m.colourMode = ColourMode::Random;
      }
    }
  }

  // LED i's colour: the one a client sent, else the model's own.
  const auto colourAt = [&](std::size_t led) {
    // For a keyboard the argument is a key position, because the client frame is kept by key
    // position.
    if (client != nullptr && led < client->frame.size()) {
      return toRgb(client->frame[led]);
    }
    return toRgb(lighting::unpackLedColour(model.ledColour(static_cast<std::int32_t>(led))));
  };
  if (p.kind == DeviceKind::Keyboard) {
    Zone z;
    z.name = "Keys";
    z.type = ZoneType::Matrix;
    // The zone is keys_, the same for every keyboard. LED names and colours follow positions in
    // LED order.
    z.ledCount = static_cast<std::uint32_t>(keys_.positions.size());
    z.matrixHeight = keys_.height;
    z.matrixWidth = keys_.width;
    z.matrix = keys_.cells;
    for (std::uint8_t position : keys_.positions) {
      c.ledNames.push_back(keyName(position));
      c.colours.push_back(colourAt(position));
    }
    c.zones.push_back(std::move(z));
  } else {
    const auto& areas = table(p.kind).areaNames;
    Zone z;
    // Area names are joined with "and": light_area_logo and light_area_wheel give "Logo and
    // wheel".
    z.name = areas.empty() ? std::string(productName(p.kind))
                           : displayName(areas.front(), "light_area_");
    for (std::size_t i = 1; i < areas.size(); ++i) {
      std::string more = displayName(areas[i], "light_area_");
      more[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(more[0])));
      z.name += " and " + more;
    }
    z.type = ZoneType::Linear;
    // A model reporting zero or fewer LEDs is shown with the kind's default count.
    const std::size_t count =
        model.ledCount() > 0 ? static_cast<std::size_t>(model.ledCount()) : defaultLedCount(p.kind);
    z.ledCount = static_cast<std::uint32_t>(count);
    for (std::size_t i = 0; i < count; ++i) {
      c.ledNames.push_back("LED " + std::to_string(i + 1));
      c.colours.push_back(colourAt(i));
    }
    c.zones.push_back(std::move(z));
  }
  return c;
}

void ModelBackend::submit(const Product& p, const std::function<void(ClientWork&)>& request) {
  std::lock_guard lock(board_->mutex);
  // The request is merged into the waiting work under the board lock. When a task is already
  // queued, it picks this up too and nothing new is posted.
  WorkBoard::Slot& slot = board_->slots[p.model];
  request(slot.waiting);
  ++board_->stats.requests;
  if (slot.queued) {
    ++board_->stats.merged;
    return;
  }
  post(board_, driver_, *p.model, p.kind);
}

void ModelBackend::updateMode(ClientId client, std::size_t index, std::int32_t modeIndex,
                              const Mode& mode, bool save) {
  const auto p = product(index);
  if (!p) {
    return;
  }
  // modeIndex is an index into this list, visible modes then Direct, not a light mode number.
  const std::vector<Mode> modes = modesFor(p->kind, table(p->kind));
  if (modeIndex < 0 || static_cast<std::size_t>(modeIndex) >= modes.size()) {
    return;
  }
  const Mode& known = modes[static_cast<std::size_t>(modeIndex)];
  if (known.name == kDirect) {
    setCustomMode(client, index);
    return;
  }
  // A built-in mode ends host-driven colours on the device; the colours stay the controller's.
  if (const auto kept = colours_.find(p->model); kept != colours_.end()) {
    kept->second.client = client;
    kept->second.direct = false;
  }
  // The change carries the table's mode number and flags with the client's values; takeModeChange
  // uses the flags to pick which values apply.
  const ModeChange change{static_cast<std::uint8_t>(known.value), known.flags, mode};
  // submit() runs the request before it returns, so the captured reference to change is still live
  // when it is used.
  submit(*p, [&](ClientWork& work) { work.addMode(change, save); });
}

void ModelBackend::setCustomMode(ClientId client, std::size_t index) {
  const auto p = product(index);
  if (!p) {
    return;
  }
  // With no colours, this switches to Direct, showing the kept frame, or the model's current
  // colours for a first client.
  drive(client, *p, 0, {});
}

void ModelBackend::drive(ClientId client, const Product& p, std::size_t first,
                         std::span<const Rgb> colours) {
  // A new entry is seeded from the model's current LED colours. Keyboards take all kKeyPositions
  // by key position; other kinds take ledCount entries, and a negative count gives none.
  auto [it, fresh] = colours_.try_emplace(p.model);
  ClientColours& kept = it->second;
  kept.client = client;
  std::vector<lighting::LedColour>& frame = kept.frame;
  if (fresh) {
    // Direct starts from the colours shown now.
    const std::size_t count = p.kind == DeviceKind::Keyboard
                                  ? devices::keyboard::kKeyPositions
                                  : static_cast<std::size_t>(std::max(p.model->ledCount(), 0));
    frame.assign(count, lighting::LedColour{});
    for (std::size_t i = 0; i < count; ++i) {
      frame[i] = lighting::unpackLedColour(p.model->ledColour(static_cast<std::int32_t>(i)));
    }
  }
  for (std::size_t i = 0; i < colours.size(); ++i) {
    // Keyboard LEDs are numbered in grid order, the frame by key position.
    std::size_t at = first + i;
    // Keyboard LED index first + i maps through keys_.positions: with first 2 and positions[2] 17,
    // colour 0 goes to frame[17]. An index past the matrix ends the loop, since all later ones are
    // past it too.
    if (p.kind == DeviceKind::Keyboard) {
      if (at >= keys_.positions.size()) {
        break;
      }
      at = keys_.positions[at];
    }
    // Entries beyond the frame are ignored.
    if (at < frame.size()) {
      frame[at] = lighting::LedColour{colours[i].red, colours[i].green, colours[i].blue, 255};
    }
  }
  // The first call while not in Direct posts addDirect so the device switches; later calls only
  // send colours.
  const bool switching = !kept.direct;
  kept.direct = true;
  submit(p, [&](ClientWork& work) {
    if (switching) {
      work.addDirect(frame);
    } else {
      work.addColours(frame);
    }
  });
}

void ModelBackend::setColours(ClientId client, std::size_t index, std::span<const Rgb> colours) {
  setColoursAt(client, index, 0, colours);
}

void ModelBackend::setColoursAt(ClientId client, std::size_t index, std::size_t first,
                                std::span<const Rgb> colours) {
  const auto p = product(index);
  if (!p) {
    return;
  }
  drive(client, *p, first, colours);
}

// Entries last changed by this client are erased whether in Direct or not, and those in Direct
// also post a back-to-profile task. An unknown kind name falls back to Keyboard.
void ModelBackend::clientGone(ClientId client) {
  for (auto it = colours_.begin(); it != colours_.end();) {
    if (it->second.client != client) {
      ++it;
      continue;
    }
    if (it->second.direct) {
      const auto kind = kindFromFolderName(it->first->kindName());
      submit(Product{it->first, kind.value_or(DeviceKind::Keyboard)},
             [](ClientWork& work) { work.addBackToProfile(); });
    }
    it = colours_.erase(it);
  }
}

void ModelBackend::releaseAll() {
  for (const auto& [model, kept] : colours_) {
    if (kept.direct) {
      const auto kind = kindFromFolderName(model->kindName());
      submit(Product{model, kind.value_or(DeviceKind::Keyboard)},
             [](ClientWork& work) { work.addBackToProfile(); });
    }
  }
  // The map is cleared only after the loop, so every entry in Direct has had its task posted.
  colours_.clear();
}

bool ModelBackend::waitSettled(std::chrono::milliseconds timeout) {
  std::unique_lock lock(board_->mutex);
  // The wait ends when no slot is queued, rechecked on each settled notification; it returns false
  // on timeout.
  return board_->settled.wait_for(lock, timeout, [this] {
    return std::none_of(board_->slots.begin(), board_->slots.end(),
                        [](const auto& slot) { return slot.second.queued; });
  });
}

ClientWorkStats ModelBackend::stats() const {
  // The counts are returned as a copy taken under the lock, so tasks may keep running meanwhile.
  std::lock_guard lock(board_->mutex);
  return board_->stats;
}

}  // namespace zr::sdk
