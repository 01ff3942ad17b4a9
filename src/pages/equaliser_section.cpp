/*
 * Builds the headset equaliser tab: preset options, the saved custom equalisers with name, save
 * and delete, and one vertical slider per band under a curve. All shown state comes from the
 * HeadsetAudioLink: showState redraws the whole tab from link_->state() on every stateChanged.
 * Each user action goes back as a link_->run task, except band moves, which go through per-band
 * streams so a drag sends only its latest value. customShown_ keeps Custom checked after a band
 * moves or Custom is clicked, before the headset reports it applied.
 */
#include "pages/equaliser_section.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "pages/host_sound_note.h"
#include "shell/message_window.h"

namespace zr::pages {

namespace {

// The centre frequency of each band, as the band labels show it.
constexpr std::array<const char*, audio::kBandCount> kBandLabels{"31", "62", "125", "250", "500",
                                                                 "1k", "2k", "4k",  "8k",  "16k"};

}  // namespace

EqualiserSection::EqualiserSection(const PageContext& context, HeadsetAudioLink* link,
                                   QWidget* parent)
    : DeviceSection(context, parent), link_(link) {
  setObjectName(QStringLiteral("equaliser"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 8, 8, 8);
  outer->setSpacing(8);
  hint_ = new QLabel(this);
  hint_->setObjectName(QStringLiteral("hs_audio_hint"));
  hint_->setWordWrap(true);
  outer->addWidget(hint_);

  auto* columns = new QHBoxLayout;
  columns->setSpacing(16);
  outer->addLayout(columns, 1);

  // Left: the presets in two columns, then the custom equalisers.
  auto* left = new QVBoxLayout;
  left->setSpacing(4);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(2);
  presets_ = new QButtonGroup(this);
  presets_->setExclusive(false);  // none checked for "no equaliser"
  // Ids run from 1 to kPresetCustom, the last being Custom, two per row: id 5 goes to row 2,
  // column 0.
  for (int n = 1; n <= audio::kPresetCustom; ++n) {
    auto* option = new QRadioButton(this);
    option->setObjectName(QStringLiteral("6533_eq_option_%1").arg(n));
    presets_->addButton(option, n);
    grid->addWidget(option, (n - 1) / 2, (n - 1) % 2);
  }
  // idClicked passes the button id, which is the preset number.
  connect(presets_, &QButtonGroup::idClicked, this, &EqualiserSection::presetClicked);
  left->addLayout(grid);
  customLayout_ = new QWidget(this);
  customLayout_->setObjectName(QStringLiteral("custom_eq_option_layout"));
  auto* custom = new QGridLayout(customLayout_);
  custom->setContentsMargins(0, 4, 0, 0);
  custom->setSpacing(4);
  customLabel_ = new QLabel(customLayout_);
  names_ = new QComboBox(customLayout_);
  names_->setObjectName(QStringLiteral("custom_eq_name_combo"));
  nameEdit_ = new QLineEdit(customLayout_);
  nameEdit_->setObjectName(QStringLiteral("custom_eq_name_edit"));
  nameEdit_->setMaxLength(32);
  save_ = new QPushButton(customLayout_);
  save_->setObjectName(QStringLiteral("hs_EQ_btn_save"));
  delete_ = new QPushButton(customLayout_);
  delete_->setObjectName(QStringLiteral("hs_EQ_btn_delete"));
  custom->addWidget(customLabel_, 0, 0, 1, 2);
  custom->addWidget(names_, 1, 0);
  custom->addWidget(delete_, 1, 1);
  custom->addWidget(nameEdit_, 2, 0);
  custom->addWidget(save_, 2, 1);
  custom->setColumnStretch(0, 1);
  left->addWidget(customLayout_);
  left->addStretch(1);
  columns->addLayout(left, 2);

  // Right: the curve over the band sliders.
  auto* right = new QVBoxLayout;
  right->setSpacing(4);
  bandsLabel_ = new QLabel(this);
  right->addWidget(bandsLabel_);
  curve_ = new controls::ChartView(this);
  curve_->setObjectName(QStringLiteral("hs_eq_curve"));
  curve_->setView(controls::ChartView::View::Curve);
  curve_->setRange(audio::kBandMin, audio::kBandMax);
  curve_->setMinimumHeight(56);
  right->addWidget(curve_, 1);
  auto* sliders = new QGridLayout;
  sliders->setSpacing(2);
  for (int b = 0; b < audio::kBandCount; ++b) {
    auto* slider = new QSlider(Qt::Vertical, this);
    slider->setObjectName(QStringLiteral("6533_eq_hz_slider_%1").arg(b));
    slider->setRange(audio::kBandMin, audio::kBandMax);
    slider->setMinimumHeight(80);
    // bands_ is indexed by band, so bands_[b] matches kBandLabels[b] and drags_[b].
    bands_[static_cast<std::size_t>(b)] = slider;
    auto* label = new QLabel(QString::fromLatin1(kBandLabels[static_cast<std::size_t>(b)]), this);
    label->setAlignment(Qt::AlignHCenter);
    sliders->addWidget(slider, 0, b, Qt::AlignHCenter);
    sliders->addWidget(label, 1, b);
    // The band goes to the headset through its stream of edits (the last value of a drag wins).
    drags_[static_cast<std::size_t>(b)] =
        link_->stream([b](audio::HeadsetAudio& a, int value) { return a.setBand(b, value); });
    // showState sets values under a QSignalBlocker, so only user moves reach bandMoved.
    connect(slider, &QSlider::valueChanged, this, [this, b](int value) { bandMoved(b, value); });
  }
  right->addLayout(sliders);
  columns->addLayout(right, 3);

  connect(save_, &QPushButton::clicked, this, &EqualiserSection::saveClicked);
  connect(delete_, &QPushButton::clicked, this, &EqualiserSection::deleteClicked);
  connect(names_, qOverload<int>(&QComboBox::activated), this, &EqualiserSection::customSelected);
  // Every state change the link reports redraws the tab.
  connect(link_, &HeadsetAudioLink::stateChanged, this, &EqualiserSection::showState);
  retranslate();
  // The tab shows the link's current state at once, without waiting for a signal.
  showState();
}

QString EqualiserSection::title() {
  //% "Equaliser"
  return qtTrId("hs_tab_equaliser");
}

void EqualiserSection::deviceRefreshed() {
  // The tab only asks the link; the new state comes back through stateChanged.
  link_->refresh();
}

void EqualiserSection::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
  }
  DeviceSection::changeEvent(event);
}

void EqualiserSection::retranslate() {
  // Buttons 1 to kPresetCustom minus 1 get numbered names; the last one is labelled Custom below.
  for (int n = 1; n < audio::kPresetCustom; ++n) {
    //% "Preset %1"
    presets_->button(n)->setText(qtTrId("hs_eq_preset_n").arg(n));
  }
  //% "Custom"
  presets_->button(audio::kPresetCustom)->setText(qtTrId("hs_eq_custom"));
  //% "My equalisers"
  customLabel_->setText(qtTrId("hs_eq_my_equalisers"));
  //% "Name for a new equaliser"
  nameEdit_->setPlaceholderText(qtTrId("hs_eq_name_placeholder"));
  //% "Save"
  save_->setText(qtTrId("hs_eq_save"));
  //% "Delete"
  delete_->setText(qtTrId("hs_eq_delete"));
  //% "Bands (Hz)"
  bandsLabel_->setText(qtTrId("hs_eq_bands"));
  // The hint and the rest of the tab are redrawn so their text uses the new language too.
  showState();
}

void EqualiserSection::setPresetChecked(int preset) {
  for (QAbstractButton* button : presets_->buttons()) {
    // Each button is blocked while set; since the group is not exclusive, an id not in the group
    // leaves every option unchecked.
    const QSignalBlocker block(button);
    button->setChecked(presets_->id(button) == preset);
  }
}

void EqualiserSection::showState() {
  const audio::HeadsetAudioState& s = link_->state();
  // Presets and sliders take input only when the card was found, processing is on and the link is
  // ready.
  const bool usable = s.cardFound && s.processing && link_->ready();
  hint_->setText(equaliserNote(s));
  for (QAbstractButton* button : presets_->buttons()) {
    button->setEnabled(usable);
  }
  // Once the headset reports Custom applied, the local flag is no longer needed.
  if (s.settings.eqType == audio::kPresetCustom) {
    customShown_ = false;
  }
  // customShown_ wins over the reported type, so a band just moved keeps Custom checked until the
  // headset catches up.
  const int shown = customShown_ ? audio::kPresetCustom : s.settings.eqType;
  setPresetChecked(shown);
  const bool custom = usable && shown == audio::kPresetCustom;
  customLayout_->setEnabled(custom);
  {
    const QSignalBlocker block(names_);
    // The list is rebuilt from the state each time, without emitting.
    names_->clear();
    for (const std::string& name : s.customNames) {
      const QString text = QString::fromStdString(name);
      names_->addItem(text, text);
    }
    const int selected = s.settings.customEqSelectIndex;
    const bool applied = s.settings.eqType == audio::kPresetCustom;
    // An entry is selected only while Custom is applied and the index is in range: index 3 with
    // two names selects none.
    names_->setCurrentIndex(applied && selected >= 0 && selected < names_->count() ? selected : -1);
  }
  delete_->setEnabled(names_->currentIndex() >= 0);
  for (int b = 0; b < audio::kBandCount; ++b) {
    QSlider* slider = bands_[static_cast<std::size_t>(b)];
    slider->setEnabled(usable);
    // A band the user holds keeps its position, as do bands the state has no value for.
    if (!slider->isSliderDown() && b < static_cast<int>(s.bands.size())) {
      const QSignalBlocker block(slider);
      slider->setValue(s.bands[static_cast<std::size_t>(b)]);
    }
  }
  drawCurve();
}

void EqualiserSection::drawCurve() {
  curve_->clear();
  // The curve is drawn from the slider positions rather than the state, so it follows a drag at
  // once.
  for (int b = 0; b < audio::kBandCount; ++b) {
    curve_->addItem(QString::fromLatin1(kBandLabels[static_cast<std::size_t>(b)]),
                    bands_[static_cast<std::size_t>(b)]->value());
  }
  curve_->update();
}

void EqualiserSection::presetClicked(int preset) {
  setPresetChecked(preset);
  // The selected entry is read before anything changes and sent along with the preset.
  const int selected = names_->currentIndex();
  // Clicking Custom enables the custom controls before the headset answers; other presets leave
  // them until the next showState.
  customShown_ = preset == audio::kPresetCustom;
  if (customShown_) {
    customLayout_->setEnabled(true);
  }
  link_->run(
      [preset, selected](audio::HeadsetAudio& a) { return a.choosePreset(preset, selected); });
}

void EqualiserSection::bandMoved(int band, int value) {
  // The page shows the custom equaliser with no entry selected at once; the band goes to the
  // headset through the band's stream of edits.
  customShown_ = true;
  setPresetChecked(audio::kPresetCustom);
  customLayout_->setEnabled(true);
  {
    const QSignalBlocker block(names_);
    // The edited bands no longer match a saved entry, so none is selected and delete is disabled.
    names_->setCurrentIndex(-1);
  }
  delete_->setEnabled(false);
  drawCurve();
  drags_[static_cast<std::size_t>(band)](value);
}

void EqualiserSection::customSelected(int index) {
  // Picking a saved entry clears any half-typed name before asking the headset to apply it.
  nameEdit_->clear();
  delete_->setEnabled(index >= 0);
  link_->run([index](audio::HeadsetAudio& a) { return a.chooseCustomEqualiser(index); });
}

void EqualiserSection::saveClicked() {
  std::vector<int> values;
  for (QSlider* slider : bands_) {
    values.push_back(slider->value());
  }
  const std::string name = nameEdit_->text().trimmed().toStdString();
  const int selected = names_->currentIndex();
  // Saving needs a typed name or a selected entry; with neither, a message is shown and nothing is
  // sent.
  if (name.empty() && selected < 0) {
    shell::showMessage(this, "message_text_25", false);
    return;
  }
  // The band values are copied into the task, so later slider moves do not change what is saved;
  // the second function receives the result.
  link_->run([name, values, selected](
                 audio::HeadsetAudio& a) { return a.saveCustomEqualiser(name, values, selected); },
             [this](int32_t result) {
               if (result == audio::kCustomNameExists) {
                 shell::showMessage(this, "message_text_5", false);
               } else if (result == audio::kCustomRefused) {
                 //% "No more than 20 equalisers can be kept. Delete one to save another."
                 shell::showMessageText(this, qtTrId("hs_eq_list_full"), false);
               } else {
                 // Any other result clears the name edit.
                 nameEdit_->clear();
               }
             });
}

void EqualiserSection::deleteClicked() {
  const int index = names_->currentIndex();
  // With no entry selected nothing is sent.
  if (index < 0) {
    return;
  }
  link_->run([index](audio::HeadsetAudio& a) { return a.deleteCustomEqualiser(index); });
}

}  // namespace zr::pages
