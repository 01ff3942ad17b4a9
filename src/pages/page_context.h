#pragma once
// PageContext: what a device page's sections work with. The window builds one per device
// product and hands it to every section it creates for that product; everything it points to
// lives as long as the window.

#include <QWidget>

#include "core/util/device_kind.h"

namespace zr::devices {
class CTarvixUSBDevice;
class DeviceManager;
class LightingDriver;
}  // namespace zr::devices

namespace zr::audio {
class HeadsetAudio;
}  // namespace zr::audio

namespace zr::pages {

class DeviceEventsBridge;
class ModelEdits;

struct PageContext {
  // The product's model; its operations run on its worker (DeviceOperations).
  devices::CTarvixUSBDevice* model = nullptr;
  DeviceKind kind = DeviceKind::Keyboard;
  // The one road of the sections' edits and reads to the model (one per model).
  ModelEdits* edits = nullptr;
  // Core events, re-posted to the GUI thread.
  DeviceEventsBridge* events = nullptr;
  // Host-driven lighting (scheduler and driver) and the manager with every model.
  devices::LightingDriver* lighting = nullptr;
  devices::DeviceManager* manager = nullptr;
  // The drawing of the device the page shows (controls::KeyboardPicture for the keyboard,
  // controls::DevicePicture otherwise). Sections share it: the one shown sets what it draws.
  QWidget* picture = nullptr;
  // The headset's audio operations (headset pages only; null for other kinds).
  audio::HeadsetAudio* headsetAudio = nullptr;
};

}  // namespace zr::pages
