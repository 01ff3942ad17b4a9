#pragma once
// The red, green and blue fields of a colour (0–255 typed, each after its letter) in a row, as
// the lighting section and the key-painting panel show them.

#include <QHBoxLayout>
#include <QLineEdit>
#include <array>
#include <functional>

namespace zr::pages {

// Adds the three labelled fields (object names from names, children of parent) and a stretch to
// row, stores them in edits, and calls finished(i) when field i's editing ends.
void addRgbFields(QHBoxLayout* row, QWidget* parent, const std::array<const char*, 3>& names,
                  std::array<QLineEdit*, 3>& edits, std::function<void(int)> finished);

}  // namespace zr::pages
