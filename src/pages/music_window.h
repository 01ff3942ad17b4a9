#pragma once
// MusicWindow ("MusicWnd"): the four named colour groups of music lighting, kept in
// "AudioFile.json" of the user data folder, and the one chosen for the music colour. A tab per
// group ("audio_select_tab1" ... "4"), the chosen group's red, green and blue on three sliders
// of ten steps ("audio_r_slider", "audio_g_slider", "audio_b_slider"), the four names
// ("audio_edit_name1" ... "4"), "okbtn" and "closebtn", and a small live view of the 25
// spectrum bands ("music_spectrum_view").
//
// The file is read when the window opens (a missing or unreadable user copy is replaced by the
// default copy; an unreadable one is kept aside first). OK saves all four groups and the chosen
// one and announces the chosen colour (musicColourChosen); "closebtn", Escape or closing the
// window change nothing.
//
// Slider steps: step s is the component s × 255 / 9 (0, 28, 57 ... 255). A component read from
// the file stays exactly as stored until its slider moves; the slider shows the nearest step.
// An emptied name becomes the group's default name ("music_group_name_1" ... "4").
//
// The spectrum view asks its source for the bands about 30 times a second, only while the
// window is visible and the bars move; a source that has nothing (no music playing, no capture)
// shows empty bars, and once they are empty and stay so the view stops asking until wake()
// (the music session's soundResumed).

#include <QDialog>
#include <QTimer>
#include <array>
#include <functional>
#include <optional>

#include "core/lighting/band_reduction.h"
#include "core/profiles/lighting_files.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QSlider;

namespace zr::pages {

// The live bars of the 25 spectrum bands.
class MusicSpectrumView : public QWidget {
  Q_OBJECT
 public:
  using Bands = lighting::SpectrumReduction::Bands;
  using Source = std::function<std::optional<Bands>()>;

  explicit MusicSpectrumView(QWidget* parent = nullptr);

  void setSource(Source source) { source_ = std::move(source); }
  // Frames painted so far (a hidden view paints none).
  quint64 framesPainted() const { return frames_; }
  bool polling() const { return timer_->isActive(); }
  const Bands& shownBands() const { return bands_; }
  // Sound came back: ask the source again (while the view is visible).
  void wake();

  QSize sizeHint() const override { return {320, 56}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void poll();

  Source source_;
  QTimer* timer_;
  Bands bands_{};
  quint64 frames_ = 0;
};

class MusicWindow : public QDialog {
  Q_OBJECT
 public:
  using BandsSource = MusicSpectrumView::Source;
  static constexpr int kSteps = 9;  // slider range 0 .. kSteps

  // source may be empty (the spectrum view then stays empty).
  explicit MusicWindow(BandsSource source, QWidget* parent = nullptr);

  // The groups as the window holds them now (before OK: not yet saved).
  int selectedGroup() const { return selected_; }
  const std::array<profiles::AudioStyle, profiles::AudioLightFile::kStyles>& groups() const {
    return groups_;
  }
  MusicSpectrumView* spectrumView() const { return spectrum_; }

  // Slider step of a stored component and back.
  static int stepOf(int component);
  static int componentOf(int step);

 signals:
  // OK: the chosen group's colour, saved.
  void musicColourChosen(int red, int green, int blue);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void load();
  bool save();
  void selectGroup(int group);
  void sliderMoved(int component, int step);
  void nameEdited(int group);
  void retranslate();
  static QString defaultName(int group);
  // A group's name as shown (a default name in the window's language) and as stored.
  static QString shownName(int group, const std::string& stored);
  static std::string storedName(int group, const QString& shown);

  profiles::AudioLightFile file_;
  std::array<profiles::AudioStyle, profiles::AudioLightFile::kStyles> groups_{};
  int selected_ = 0;
  QLabel* title_;
  QLabel* colourLabel_;
  QLabel* namesLabel_;
  QLabel* spectrumLabel_;
  std::array<QAbstractButton*, 4> tabs_{};
  std::array<QSlider*, 3> sliders_{};
  std::array<QLabel*, 3> sliderNames_{};
  std::array<QLabel*, 3> sliderValues_{};
  std::array<QLineEdit*, 4> names_{};
  QLabel* swatch_;
  MusicSpectrumView* spectrum_;
  QAbstractButton* ok_;
  QAbstractButton* close_;
  QAbstractButton* cancel_;
};

}  // namespace zr::pages
