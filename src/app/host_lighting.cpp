/*
 * Keeps the host-lighting state as 0 or 1. It hands each change to every model the list returns at
 * call time, each on its own worker.
 */
#include "app/host_lighting.h"

namespace zr::app {

HostLighting::HostLighting(devices::LightingDriver& driver, ModelList models, QObject* parent)
    : QObject(parent), driver_(driver), models_(std::move(models)) {}

void HostLighting::setState(int state, bool announce) {
  // Any nonzero state counts as 1, so 5 becomes 1.
  state_ = state != 0 ? 1 : 0;
  applyToAll(state_);
  emit stateChanged(state_);
  if (announce) {
    emit lightControlNotice(state_);
  }
}

void HostLighting::announce() {
  emit lightControlNotice(state_);
}

void HostLighting::suspend() {
  // state_ is left as it is, so resume() can apply it again.
  handling_ = false;
  applyToAll(0);
}

void HostLighting::resume() {
  handling_ = true;
  applyToAll(state_);
}

void HostLighting::applyToAll(int flag) {
  for (devices::CTarvixUSBDevice* model : models_()) {
    devices::LightingDriver* driver = &driver_;
    model->run([driver, flag](devices::CTarvixUSBDevice& m) { driver->setHostLighting(m, flag); });
  }
}

}  // namespace zr::app
