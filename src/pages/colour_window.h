#pragma once
// ColourWindow: picks one colour — from the drawn hue/saturation field and value slider
// ("Pallet"), 20 presets ("color_option_<n>"), 20 favourites ("collect_color_option_<n>",
// remembered in "color_option_info.config"), a hex entry ("color_edit_hex", #RRGGBB) or the
// red, green and blue edits ("color_edit_r/g/b", 0-255). "okbtn" hands the colour to the
// caller; "laterbtn", "closebtn" and Escape close without it. One is open at a time.
//
//   ColourWindow::open(this, current, [this](QColor c) { use(c); });

#include <QColor>
#include <QDialog>
#include <QPointer>
#include <array>
#include <functional>

#include "pages/colour_palette_file.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zr::pages {

class HueSaturationField;
class ValueSlider;

class ColourWindow : public QDialog {
  Q_OBJECT
 public:
  ColourWindow(QWidget* parent, QColor initial);

  // Opens the window (window-modal to parent) or, when one is open, raises it; done runs with
  // the chosen colour when the user confirms. Returns the window.
  static ColourWindow* open(QWidget* parent, QColor initial, std::function<void(QColor)> done);
  static ColourWindow* current();

  QColor colour() const { return colour_; }
  void setColour(QColor colour);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();
  void showColour(bool fromField);
  // A colour the user chose somewhere: shown everywhere and put into the checked favourite.
  void choose(QColor colour, bool fromField = false);
  void presetClicked(int index);
  void favouriteClicked(int index);
  void editsDone();
  void hexDone();
  void paintSwatch(QToolButton* button, QColor colour, bool used = true);

  QColor colour_;
  ColourPaletteFile file_;
  HueSaturationField* field_;
  ValueSlider* value_;
  std::array<QToolButton*, ColourPaletteFile::kSlots> presets_{};
  std::array<QToolButton*, ColourPaletteFile::kSlots> favourites_{};
  QToolButton* show_;
  QLineEdit* hex_;
  std::array<QLineEdit*, 3> edits_{};
  QLabel* title_;
  QLabel* presetsTitle_;
  QLabel* favouritesTitle_;
  QPushButton* ok_;
  QPushButton* later_;
  QToolButton* close_;
};

}  // namespace zr::pages
