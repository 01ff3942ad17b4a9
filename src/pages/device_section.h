#pragma once
// DeviceSection: one tab of a device page ("Lighting", "Keys", ...). The page shows one
// section at a time under the device's drawing; a section that animates or listens to the
// drawing does so only while it is shown (showEvent/hideEvent), so hidden sections cost
// nothing.
//
// sectionTitle() is asked again on every language change.

#include <QWidget>
#include <functional>

#include "pages/page_context.h"

namespace zr::pages {

class DeviceSection : public QWidget {
  Q_OBJECT
 public:
  DeviceSection(const PageContext& context, QWidget* parent = nullptr)
      : QWidget(parent), context_(context) {}

  virtual QString sectionTitle() const = 0;
  // The device came (back) or its profile was applied again: read the model's state anew.
  virtual void deviceRefreshed() {}
  // The device went away: its start-up runs again when it comes back.
  virtual void deviceLeft() {}
  // Before the section's changes that are applied but not saved would be dropped (another
  // device or profile chosen, the program ending): a section holding such changes asks the user
  // to save or discard them. then(true) runs once nothing is left unsaved, then(false) when the
  // user goes back (or the save failed); either may run at once or later.
  virtual void settleUnsaved(std::function<void(bool proceed)> then) { then(true); }
  // Whether the section works with the device's drawing. Where the drawing takes height from
  // the sections (the wide keyboard above them), a section that does not use it gets that
  // room instead.
  virtual bool usesDrawing() const { return true; }

 protected:
  const PageContext& context() const { return context_; }

 private:
  PageContext context_;
};

}  // namespace zr::pages
