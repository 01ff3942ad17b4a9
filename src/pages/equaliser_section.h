#pragma once
// EqualiserSection: the headset's equaliser — the twelve presets and the custom equaliser
// (options "6533_eq_option_1" ... "_13"), the ten band sliders ("6533_eq_hz_slider_0" ... "_9")
// under a drawn curve, and the user's custom equalisers (combo "custom_eq_name_combo", name
// "custom_eq_name_edit", "hs_EQ_btn_save", "hs_EQ_btn_delete" in "custom_eq_option_layout",
// enabled only while the custom equaliser is chosen).
//
// Every action, band drags included (coalesced per band), runs on the model's worker through
// the shared HeadsetAudioLink, as an edit of the page's ModelEdits. Without the headset's sound
// card the controls stay disabled and a hint says why; nothing pops up.

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <array>
#include <functional>

#include "controls/chart_view.h"
#include "pages/device_section.h"
#include "pages/headset_audio_link.h"

namespace zr::pages {

class EqualiserSection : public DeviceSection {
  Q_OBJECT
 public:
  EqualiserSection(const PageContext& context, HeadsetAudioLink* link, QWidget* parent = nullptr);

  // The tab title, known before the section is built.
  static QString title();
  QString sectionTitle() const override { return title(); }
  void deviceRefreshed() override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void showState();
  void retranslate();
  void presetClicked(int preset);
  void bandMoved(int band, int value);
  void saveClicked();
  void deleteClicked();
  void customSelected(int index);
  void drawCurve();
  void setPresetChecked(int preset);

  HeadsetAudioLink* link_;
  QLabel* hint_ = nullptr;
  QButtonGroup* presets_ = nullptr;
  std::array<QSlider*, audio::kBandCount> bands_{};
  controls::ChartView* curve_ = nullptr;
  QWidget* customLayout_ = nullptr;
  QComboBox* names_ = nullptr;
  QLineEdit* nameEdit_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* delete_ = nullptr;
  QLabel* customLabel_ = nullptr;
  QLabel* bandsLabel_ = nullptr;
  // Each band's stream of edits (HeadsetAudioLink::stream).
  std::array<std::function<void(const int&)>, audio::kBandCount> drags_;
  // The user chose the custom equaliser (or moved a band) before any custom entry was applied:
  // the page shows it as chosen so that one can be saved.
  bool customShown_ = false;
};

}  // namespace zr::pages
