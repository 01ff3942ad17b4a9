#pragma once
// LightingSection ("brimo_light"): the lighting tab of every device page. The mode list comes
// from the device's built-in modes (hidden ones kept as hidden items, so an item's index is its
// mode number); brightness and speed sliders, direction, multicolour, the colour edits, presets
// and the colour window; the keyboard's custom (per-key colours painted on the drawing with the
// KeyPaintPanel's brush), "ZZCC" and music modes. Which controls a mode uses follows
// lightControlStates().
//
// Every change is an edit posted through the page's ModelEdits and run on the model's worker
// (applyLightChange): synchronised lighting ends for the device, the record changes, the device
// is written and the profile saved; a slider drag sends its last value once. A read of the
// model posted before an edit is read again behind it, so the page never snaps back. A failed
// write shows the message window and the page shows the record the model kept. Painted keys
// go out as one edit per stroke (a drag, a Space, a selection given a colour); strokes that
// wait for the one being written go out together (ModelEdits::stream with a merge).
//
// While shown, the page's drawing previews the device's animation (LightingPreview). In the
// keyboard's music mode the sound capture (MusicSession) runs while the page is shown; another
// mode, another device's page or hiding the window stops it.

#include <QColor>
#include <QPointer>
#include <QSet>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "core/devices/key_paint.h"
#include "core/lighting/band_reduction.h"
#include "core/profiles/records.h"
#include "pages/device_section.h"
#include "pages/lighting_change.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QToolButton;

namespace zr::pages {

class KeyPaintPanel;
class LightingPreview;
class MusicSession;
struct LightControlStates;

class LightingSection : public DeviceSection {
  Q_OBJECT
 public:
  static constexpr int kPresetCount = 8;

  LightingSection(const PageContext& context, QWidget* parent = nullptr);
  ~LightingSection() override;

  // The tab title, known before the section is built.
  static QString title();
  QString sectionTitle() const override { return title(); }
  void deviceRefreshed() override;

  // Whether "deng_same_mode" may be offered (at least two devices are shown).
  void setApplyToAllAllowed(bool allowed);
  // The music spectrum while the capture runs (for the music window).
  std::optional<lighting::SpectrumReduction::Bands> currentBands() const;
  LightingPreview* preview() const { return preview_; }
  KeyPaintPanel* paintPanel() const { return paintPanel_; }
  MusicSession* music() const { return music_; }
  profiles::LightInfoRecord shownRecord() const { return record_; }

 signals:
  void applyToAllRequested();
  void musicWindowRequested();
  // A change reached the device (or failed: result is not 1).
  void changeFinished(int result);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildModeColumn();
  QWidget* buildColourColumn();
  QWidget* buildMusicColumn();
  void retranslate();
  void fillModes();
  // Whether mode may be chosen: the one place the page asks for a mode's visibility (the
  // kind's light mode table).
  bool modeSelectable(int mode) const;
  void showRecord(const profiles::LightInfoRecord& record);
  void showAudio(const profiles::AudioLightRecord& record);
  void applyStates();
  void showColour(QColor colour);
  // Runs a change on the worker (also shows it at once).
  void change(const LightEdit& edit);
  void changeAudio(const std::function<void(profiles::AudioLightRecord&)>& edit);
  void finished(int result);
  void colourChosen(QColor colour);
  void editDone(int component);
  // Custom mode: the drawing paints while this page is shown in the mode.
  void followPainting(bool shown);
  void keyPainted(int position);
  // The keys take colour at once on the drawing and go to the keyboard as one edit.
  void paintKeys(const QList<int>& positions, QColor colour);
  void sendStroke();
  void followMusic();
  void readModel();

  profiles::LightInfoRecord record_;
  profiles::AudioLightRecord audio_;
  bool applyToAllAllowed_ = false;
  // The devices shown in the selector (apply to all needs two).
  QSet<devices::CTarvixUSBDevice*> shownDevices_;
  bool pageShown_ = false;
  QWidget* page_ = nullptr;

  QComboBox* modes_;
  QWidget* customRow_;
  QComboBox* customGroups_;
  QLabel* customHint_;
  QWidget* zzccRow_;
  QComboBox* zzcc_;
  QWidget* brightnessRow_;
  QSlider* brightness_;
  QWidget* speedRow_;
  QSlider* speed_;
  QWidget* directionRow_;
  QRadioButton* directionL_;
  QRadioButton* directionR_;
  QCheckBox* multiColour_;
  QPushButton* applyAll_;
  QStackedWidget* colourTabs_;
  // The keyboard's column of direction, multicolour and apply-to-all (null elsewhere).
  QWidget* optionsColumn_ = nullptr;
  QWidget* colourColumn_;
  QWidget* colourRow_;
  QWidget* paletteRow_;
  std::array<QLineEdit*, 3> edits_{};
  std::array<QToolButton*, kPresetCount> presets_{};
  QToolButton* colourButton_;
  QComboBox* audioModes_;
  QRadioButton* audioFg_;
  QRadioButton* audioBg_;
  QCheckBox* audioSeven_;
  QToolButton* audioColour_;
  QPushButton* musicWindow_;
  QLabel* musicNotice_;
  KeyPaintPanel* paintPanel_ = nullptr;
  // The keys of the stroke being painted, sent when it ends.
  std::vector<devices::KeyPaint> stroke_;
  std::function<void(const std::vector<devices::KeyPaint>&)> paintSend_;
  std::array<QLabel*, 8> labels_{};

  LightingPreview* preview_;
  MusicSession* music_ = nullptr;
  // The sliders' streams of edits (ModelEdits::stream).
  std::function<void(const int&)> brightnessDrag_;
  std::function<void(const int&)> speedDrag_;
};

}  // namespace zr::pages
