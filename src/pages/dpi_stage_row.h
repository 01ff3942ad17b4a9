#pragma once
// DpiStageRow: one DPI stage of the mouse page — the enable option ("DPI_enable_check_<n>"),
// then, in "DPI_layout_<n>" (enabled only while the stage is on): the active-stage option
// ("DPI_select_check_<n>"), the slider in slider steps ("DPI_slider_<n>"), the DPI edit
// ("DPI_edit_<n>"), a note beside it ("DPI_note_<n>") and the colour swatch
// ("DPI_color_option_<n>").
//
// The row only shows and reports; the section decides what is written. The slider and the
// edit agree through the core's DPI conversion. A slider drag reports its value once, when
// the slider is let go; keys and clicks on the groove report at once. A typed DPI the mouse
// cannot take exactly is replaced by the value it stands for, and the note says which value
// was typed until the stage shows another position.

#include <QColor>
#include <QWidget>

#include "core/devices/dpi_conversion.h"
#include "core/profiles/records.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace zr::pages {

class DpiStageRow : public QWidget {
  Q_OBJECT
 public:
  DpiStageRow(int stage, QWidget* parent = nullptr);

  int stage() const { return stage_; }
  QRadioButton* selectOption() const { return select_; }

  void setScale(const devices::DpiScale& scale);
  // Shows the stage; active: it is the mouse's active stage; enableLocked: its enable option
  // cannot be switched off (the active stage or the last one on). A slider the user holds keeps
  // its position.
  void showStage(const profiles::DpiStage& stage, bool active, bool enableLocked);
  bool dragging() const;
  QColor colour() const { return colour_; }

 signals:
  // A new sensitivity in slider steps (slider let go, key, or a typed DPI value).
  void sensitivityChosen(int stage, int slider);
  void enableChosen(int stage, bool enabled);
  void activeChosen(int stage);
  void colourClicked(int stage);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void showDpiOf(int slider);
  void typedDpi();
  void showColour(const QColor& colour);
  void showNote();
  void retranslate();

  int stage_;
  devices::DpiScale scale_;
  QColor colour_;
  QCheckBox* enable_;
  QWidget* rowLayout_;
  QRadioButton* select_;
  QSlider* slider_;
  QLineEdit* edit_;
  QLabel* note_;
  int typedDpi_ = 0;     // the value the note is about
  int noteSlider_ = -1;  // the position it was rounded to; -1 while no note shows
  QPushButton* colourButton_;
};

}  // namespace zr::pages
