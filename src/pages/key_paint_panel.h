#pragma once
// KeyPaintPanel ("key_paint_panel"): the lighting page's brush for the keyboard's custom
// colours. The user picks the colour a key takes — the R/G/B fields, a swatch, or the colour
// window for any other — or the eraser, which puts keys out; the drawing then paints with it
// (a click, a drag, Space on the key cursor). The panel only holds the choice: the page does
// the painting, and paints the keys gathered with Ctrl when the user chooses a colour or the
// eraser (colourChosen, eraserChosen).

#include <QColor>
#include <QWidget>
#include <array>

class QLabel;
class QLineEdit;
class QToolButton;

namespace zr::pages {

class KeyPaintPanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSwatches = 8;

  explicit KeyPaintPanel(QWidget* parent = nullptr);

  // What a painted key takes: the brush's colour, or black (out) with the eraser.
  QColor paintColour() const;
  QColor brushColour() const { return brush_; }
  bool erasing() const { return erasing_; }
  // Shows colour as the brush's until the user chooses one (the lighting record's colour).
  void offerColour(QColor colour);

 signals:
  // The user chose a brush colour (the brush is the tool again).
  void colourChosen(QColor colour);
  // The user took the eraser.
  void eraserChosen();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();
  void choose(QColor colour);
  void showBrush();
  void editDone(int component);

  QColor brush_{255, 255, 255};
  bool chosen_ = false;
  bool erasing_ = false;
  QLabel* title_;
  QToolButton* brushTool_;
  QToolButton* eraserTool_;
  std::array<QToolButton*, kSwatches> swatches_{};
  std::array<QLineEdit*, 3> edits_{};
  // Shows the brush's colour; opens the colour window.
  QToolButton* more_;
};

}  // namespace zr::pages
