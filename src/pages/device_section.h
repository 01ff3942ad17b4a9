#pragma once
// DeviceSection: one tab of a device page ("Lighting", "Keys", ...). The page shows one
// section at a time under the device's drawing; a section that animates or listens to the
// drawing does so only while it is shown (showEvent/hideEvent), so hidden sections cost
// nothing.
//
// sectionTitle() is asked again on every language change.

#include <QWidget>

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

 protected:
  const PageContext& context() const { return context_; }

 private:
  PageContext context_;
};

}  // namespace zr::pages
