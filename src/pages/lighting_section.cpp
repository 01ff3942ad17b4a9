/*
 * Builds the lighting section of a device page and keeps its controls in step with the device's
 * lighting record, plus the music record and painted key colours on the keyboard. The section
 * keeps its own copies, record_ and audio_. A user change edits the copy first, redraws the
 * controls from it, and then queues the same edit for the model's worker through the page's edits
 * object, whose result comes back to finished(). A failed write re-reads the model so the controls
 * show what it kept. Showing and hiding the section runs and stops the LightingPreview, while the
 * page's own Show and Hide events start or stop the keyboard's MusicSession for the two music
 * modes.
 */
#include "pages/lighting_section.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/keyboard_picture.h"
#include "core/devices/lighting_driver.h"
#include "core/devices/usb_device.h"
#include "core/lighting/keyboard_animation.h"
#include "core/lighting/light_mode_table.h"
#include "core/profiles/data_folders.h"
#include "core/profiles/lighting_files.h"
#include "core/protocol/result_codes.h"
#include "pages/colour_window.h"
#include "pages/device_events_bridge.h"
#include "pages/key_paint_panel.h"
#include "pages/lighting_control_states.h"
#include "pages/lighting_mode_names.h"
#include "pages/lighting_preview.h"
#include "pages/model_edits.h"
#include "pages/music_session.h"
#include "pages/rgb_fields.h"
#include "shell/message_window.h"

namespace zr::pages {
namespace {

// Mode number of the keyboard's custom mode. When the record is in it, applyStates shows the paint
// panel in place of the colour tabs, and keyPainted and paintKeys accept keys.
constexpr int kCustomMode = 21;
// Must match the seven styles that retranslate adds to audioModes_. showAudio and retranslate
// clamp indices to the last of them.
constexpr int kAudioModes = 7;
// Items in the zzcc list, shown as 1 to 4. showRecord clamps zzccLedMode to the last item, so a
// stored 9 shows as item 4 (index 3).
constexpr int kZzccModes = 4;
//% "The lighting could not be written to the device. Your saved profile was not changed."
constexpr const char* kWriteFailedText = QT_TRID_NOOP("light_write_failed_text");

// The palette's swatches, in order. retranslate shows each one's name in upper case as its
// tooltip, for example #FF8000 for the second one.
const std::array<QColor, LightingSection::kPresetCount> kPresets{
    QColor(255, 0, 0),   QColor(255, 128, 0), QColor(255, 255, 0), QColor(0, 255, 0),
    QColor(0, 255, 255), QColor(0, 0, 255),   QColor(160, 0, 255), QColor(255, 255, 255)};

// The record's single colour. It feeds the RGB fields, the more-colours button and the paint
// panel's offered colour, and multiColor plays no part in it.
QColor recordColour(const profiles::LightInfoRecord& r) {
  return QColor(r.red, r.green, r.blue);
}

// Each call replaces the button's whole style sheet, so the focus and disabled looks are written
// again with the new background. A disabled swatch shows the flat dark background instead of its
// colour.
void paintSwatch(QToolButton* button, QColor colour) {
  button->setStyleSheet(
      QStringLiteral(
          "QToolButton { background: %1; border: 1px solid #2e3340; border-radius: 4px; }"
          "QToolButton:focus { border: 2px solid #2fb3c4; }"
          "QToolButton:disabled { background: #232731; }")
          .arg(colour.name()));
}

// One row widget named name: the label first, then the control with stretch 1 so it takes the
// spare width, then the optional extra. Every label gets an 88-pixel minimum width.
QWidget* row(QWidget* parent, const char* name, QLabel* label, QWidget* control,
             QWidget* extra = nullptr) {
  auto* w = new QWidget(parent);
  w->setObjectName(QString::fromLatin1(name));
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(8);
  label->setMinimumWidth(88);
  l->addWidget(label);
  l->addWidget(control, 1);
  if (extra != nullptr) {
    l->addWidget(extra);
  }
  return w;
}

// Slider over 0..profiles::kLightLevelMax. A page step of 1 makes a click on the groove move one
// level, and its values are stored straight into the record's byte fields.
QSlider* levelSlider(QWidget* parent, const char* name) {
  auto* s = new QSlider(Qt::Horizontal, parent);
  s->setObjectName(QString::fromLatin1(name));
  s->setRange(0, profiles::kLightLevelMax);
  s->setPageStep(1);
  s->setTickPosition(QSlider::TicksBelow);
  return s;
}

}  // namespace

// Builds the three columns, then wires the slider streams, the paint stroke stream and the device
// events. It ends with fillModes, retranslate and applyStates because those need every widget to
// exist.
LightingSection::LightingSection(const PageContext& context, QWidget* parent)
    : DeviceSection(context, parent) {
  setObjectName(QStringLiteral("brimo_light"));
  // Every label in labels_ is created here, before the build functions place them by index and
  // retranslate names them.
  for (auto*& l : labels_) {
    l = new QLabel(this);
    l->setProperty("role", QStringLiteral("field_name"));
  }
  // The keyboard's page is wide and short (its drawing stands above): effect and colour side
  // by side. The other pages are narrow and tall (the drawing stands beside): one above the other.
  auto* layout = new QBoxLayout(
      context.kind == DeviceKind::Keyboard ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom,
      this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(context.kind == DeviceKind::Keyboard ? 24 : 12);
  layout->addWidget(buildModeColumn(), 1);
  if (context.kind == DeviceKind::Keyboard) {
    // optionsColumn_ exists only for the keyboard and is created inside buildModeColumn, which has
    // already run on the line above.
    layout->addWidget(optionsColumn_, 0);
  }
  // Tab order matters. Index 0 is the colour column and index 1 the music column, matching
  // LightControlStates::colourTab, while the keyboard's paint panel comes third and applyStates
  // finds it with indexOf.
  colourTabs_ = new QStackedWidget(this);
  colourTabs_->setObjectName(QStringLiteral("light_color_tablayout"));
  colourTabs_->addWidget(buildColourColumn());
  colourTabs_->addWidget(buildMusicColumn());
  if (context.kind == DeviceKind::Keyboard) {
    paintPanel_ = new KeyPaintPanel(colourTabs_);
    colourTabs_->addWidget(paintPanel_);
  }
  layout->addWidget(colourTabs_, 1);
  // On the narrow pages both columns keep their natural size and a trailing stretch takes the
  // spare room.
  if (context.kind != DeviceKind::Keyboard) {
    layout->setStretch(0, 0);
    layout->setStretch(1, 0);
    layout->addStretch(1);
  } else {
    layout->setSpacing(16);
  }

  // The preview draws on context.picture and stays idle until showEvent runs it.
  preview_ = new LightingPreview(context.model, context.lighting, context.picture, this);
  if (context.kind == DeviceKind::Keyboard) {
    // Only the keyboard gets a music session. Elsewhere music_ stays null, so followMusic returns
    // at once and currentBands gives nullopt.
    music_ = new MusicSession(context.model, context.lighting, this);
    // The keys stop moving in silence and the preview stops reading: sound starts it again.
    connect(music_, &MusicSession::soundResumed, preview_, &LightingPreview::poke);
  }
  // A slider's values go out as a stream of edits: a drag sends its last value once.
  const auto makeDrag = [this](std::uint8_t profiles::LightInfoRecord::*field) {
    // One stream per field, built from the same lambda. The worker-side function captures only the
    // driver and the member pointer, and writes the streamed value into that one byte of the
    // model's record.
    return this->context().edits->stream<int, int>(
        [driver = this->context().lighting, field](devices::CTarvixUSBDevice& m, const int& value) {
          return applyLightChange(m, driver, [&](profiles::LightInfoRecord& r) {
            r.*field = static_cast<std::uint8_t>(value);
          });
        },
        this, [this](int result) { finished(result); });
  };
  // Both streams must exist before sliderChange below copies them into the slider slots.
  brightnessDrag_ = makeDrag(&profiles::LightInfoRecord::brightness);
  speedDrag_ = makeDrag(&profiles::LightInfoRecord::speed);

  const auto sliderChange = [this](QSlider* slider, const std::function<void(const int&)>& drag,
                                   std::uint8_t profiles::LightInfoRecord::*field) {
    // record_ takes every value at once, even in mid-drag, so applyStates and later edits already
    // see the new level before anything has been sent.
    connect(slider, &QSlider::valueChanged, this, [this, slider, drag, field](int value) {
      record_.*field = static_cast<std::uint8_t>(value);
      // While dragged only the release sends; keys and clicks send at once.
      if (!slider->isSliderDown()) {
        drag(value);
      }
    });
    // A release sends the value the drag ended on. During the drag, valueChanged only updated
    // record_, and the release itself brings no new valueChanged.
    connect(slider, &QSlider::sliderReleased, this, [slider, drag] { drag(slider->value()); });
  };
  sliderChange(brightness_, brightnessDrag_, &profiles::LightInfoRecord::brightness);
  sliderChange(speed_, speedDrag_, &profiles::LightInfoRecord::speed);

  auto* keyboard = qobject_cast<controls::KeyboardPicture*>(context.picture);
  // Painting is wired only when the picture is a KeyboardPicture and a paint panel was built.
  // Otherwise paintSend_ stays empty, so sendStroke only clears the stroke.
  if (keyboard != nullptr && paintPanel_ != nullptr) {
    // A stroke's keys go out as one edit; strokes waiting behind a write go out together, the
    // later colour of a key winning.
    paintSend_ = this->context().edits->stream<std::vector<devices::KeyPaint>, int>(
        [driver = this->context().lighting](devices::CTarvixUSBDevice& m,
                                            const std::vector<devices::KeyPaint>& keys) {
          return applyKeyColours(m, driver, keys);
        },
        this, [this](int result) { finished(result); },
        [](std::vector<devices::KeyPaint>& pending, std::vector<devices::KeyPaint> next) {
          // Merging appends the later batch and keeps the order. For example, pending {key 5 red}
          // and next {key 5 blue} become {5 red, 5 blue}, with the later colour last.
          pending.insert(pending.end(), next.begin(), next.end());
        });
    // keyPainted gathers keys one at a time into stroke_, and strokeFinished sends what was
    // gathered as one edit.
    connect(keyboard, &controls::KeyboardPicture::keyPainted, this, &LightingSection::keyPainted);
    connect(keyboard, &controls::KeyboardPicture::strokeFinished, this,
            &LightingSection::sendStroke);
    // A colour or the eraser chosen while keys are gathered paints them.
    connect(paintPanel_, &KeyPaintPanel::colourChosen, this,
            [this, keyboard](QColor colour) { paintKeys(keyboard->selection(), colour); });
    // With the eraser, the keys get whatever paintColour() returns at that moment.
    connect(paintPanel_, &KeyPaintPanel::eraserChosen, this,
            [this, keyboard] { paintKeys(keyboard->selection(), paintPanel_->paintColour()); });
  }
  // Without an events bridge, shownDevices_ is never filled and no refresh reaches
  // deviceRefreshed.
  if (context.events != nullptr) {
    // A section made after devices came (a page built on its first showing, a device plugged in
    // beside others) starts from the entries shown now; the signal keeps it current.
    for (devices::CTarvixUSBDevice* model : context.events->shownModels()) {
      shownDevices_.insert(model);
    }
    // Set directly rather than through setApplyToAllAllowed, because applyStates runs at the end
    // of the constructor anyway.
    applyToAllAllowed_ = shownDevices_.size() >= 2;
    connect(context.events, &DeviceEventsBridge::modelRefreshed, this,
            [this](devices::CTarvixUSBDevice* model, int) {
              if (model == this->context().model) {
                deviceRefreshed();
              }
            });
    connect(context.events, &DeviceEventsBridge::entryVisibility, this,
            [this](devices::CTarvixUSBDevice* model, bool shown) {
              if (shown) {
                // Example: with two devices shown, hiding one leaves a count of 1, and
                // setApplyToAllAllowed(false) makes applyStates hide the button.
                shownDevices_.insert(model);
              } else {
                shownDevices_.remove(model);
              }
              setApplyToAllAllowed(shownDevices_.size() >= 2);
            });
  }
  // fillModes must come first. retranslate renames mode items from the name ids stored as their
  // data, and applyStates measures record_.mode against the list.
  fillModes();
  retranslate();
  applyStates();
}

// music_ is a child object, but its capture is stopped here explicitly before the section goes.
LightingSection::~LightingSection() {
  if (music_ != nullptr) {
    music_->stop();
  }
}

// For the keyboard this also creates optionsColumn_ and moves the direction rows, the multicolour
// box and the apply-to-all button into it. Elsewhere all of them stay in the effect column.
QWidget* LightingSection::buildModeColumn() {
  auto* column = new QWidget(this);
  column->setObjectName(QStringLiteral("lighteffect_layout"));
  auto* v = new QVBoxLayout(column);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(8);

  modes_ = new QComboBox(column);
  modes_->setObjectName(QStringLiteral("light_combo_modeSelect"));
  // A QListView is installed so that fillModes can cast the view back and hide rows with
  // setRowHidden.
  modes_->setView(new QListView(modes_));
  modes_->setMaxVisibleItems(12);
  v->addWidget(row(column, "light_mode_row", labels_[0], modes_));
  // activated fires only on a user choice, never on setCurrentIndex, so showRecord can move the
  // list without sending an edit.
  connect(modes_, &QComboBox::activated, this, [this](int index) {
    if (!modeSelectable(index)) {
      // Hidden modes are kept only so that indices are mode numbers; nothing chooses one.
      const QSignalBlocker block(modes_);
      // Returns the list to the record's mode, or to no item (-1) when that mode lies past the
      // list's end. The blocker keeps the reset quiet to any other listener.
      modes_->setCurrentIndex(record_.mode < modes_->count() ? record_.mode : -1);
      return;
    }
    // The item index is the mode number because fillModes keeps hidden modes in place. For
    // example, item 21 stores mode 21, the custom mode.
    change([index](profiles::LightInfoRecord& r) { r.mode = static_cast<std::uint8_t>(index); });
  });

  customGroups_ = new QComboBox(column);
  customGroups_->setObjectName(QStringLiteral("light_combo_custommodeSelect"));
  customHint_ = new QLabel(column);
  customHint_->setObjectName(QStringLiteral("key_paint_hint"));
  customHint_->setProperty("role", QStringLiteral("hint"));
  customHint_->setWordWrap(true);
  customRow_ = row(column, "lightcustom_layout", labels_[1], customGroups_);
  v->addWidget(customRow_);
  v->addWidget(customHint_);
  // customGroup is the item index, 0 to 4 for Set 1 to Set 5.
  connect(customGroups_, &QComboBox::activated, this, [this](int index) {
    change([index](profiles::LightInfoRecord& r) {
      r.customGroup = static_cast<std::uint8_t>(index);
    });
  });

  zzcc_ = new QComboBox(column);
  zzcc_->setObjectName(QStringLiteral("light_combo_ZZCCmodeSelect"));
  // The items read 1 to 4 while the stored zzccLedMode is 0 to 3.
  for (int i = 0; i < kZzccModes; ++i) {
    zzcc_->addItem(QString::number(i + 1));
  }
  zzccRow_ = row(column, "light_combo_ZZCCmodeSelectLayout", labels_[2], zzcc_);
  v->addWidget(zzccRow_);
  connect(zzcc_, &QComboBox::activated, this, [this](int index) {
    change([index](profiles::LightInfoRecord& r) {
      r.zzccLedMode = static_cast<std::uint8_t>(index);
    });
  });

  brightness_ = levelSlider(column, "deng_light_slider");
  brightnessRow_ = row(column, "deng_light_layout", labels_[3], brightness_);
  v->addWidget(brightnessRow_);
  speed_ = levelSlider(column, "deng_speed_slider");
  speedRow_ = row(column, "deng_speed_layout", labels_[4], speed_);
  v->addWidget(speedRow_);

  directionL_ = new QRadioButton(column);
  directionL_->setObjectName(QStringLiteral("deng_FXL_check"));
  directionR_ = new QRadioButton(column);
  directionR_->setObjectName(QStringLiteral("deng_FXR_check"));
  // On the keyboard's short page the direction, multicolour and apply-to-all controls stand in
  // a column of their own between the effect and the colour, the two directions one above the
  // other and without the row's label (their texts say it); elsewhere they are rows.
  const bool ownColumn = context().kind == DeviceKind::Keyboard;
  auto* directions = new QWidget(column);
  QBoxLayout* dl = ownColumn ? static_cast<QBoxLayout*>(new QVBoxLayout(directions))
                             : static_cast<QBoxLayout*>(new QHBoxLayout(directions));
  dl->setContentsMargins(0, 0, 0, 0);
  dl->setSpacing(ownColumn ? 6 : 8);
  dl->addWidget(directionL_);
  dl->addWidget(directionR_);
  dl->addStretch(1);
  directionRow_ = row(column, "deng_fx_layout", labels_[5], directions);
  if (ownColumn) {
    // The label stays in directionRow_ but is hidden, and the 88-pixel minimum width from row() is
    // taken back.
    labels_[5]->hide();
    labels_[5]->setMinimumWidth(0);
    optionsColumn_ = new QWidget(this);
    optionsColumn_->setObjectName(QStringLiteral("light_options_layout"));
    auto* options = new QVBoxLayout(optionsColumn_);
    options->setContentsMargins(0, 0, 0, 0);
    options->setSpacing(6);
    options->addWidget(directionRow_);
  } else {
    v->addWidget(directionRow_);
  }
  // The left button stores direction 1 and the right stores 0. showRecord checks the left button
  // for any nonzero direction, so a stored 2 also shows as left.
  connect(directionL_, &QRadioButton::clicked, this,
          [this] { change([](profiles::LightInfoRecord& r) { r.direction = 1; }); });
  connect(directionR_, &QRadioButton::clicked, this,
          [this] { change([](profiles::LightInfoRecord& r) { r.direction = 0; }); });

  multiColour_ = new QCheckBox(column);
  multiColour_->setObjectName(QStringLiteral("deng_7color_check"));
  applyAll_ = new QPushButton(column);
  applyAll_->setObjectName(QStringLiteral("deng_same_mode"));
  if (ownColumn) {
    // This cast holds because optionsColumn_'s layout was created as a QVBoxLayout above.
    auto* options = static_cast<QVBoxLayout*>(optionsColumn_->layout());
    options->addWidget(multiColour_);
    options->addWidget(applyAll_, 0, Qt::AlignLeft);
    options->addStretch(1);
  } else {
    // lastRow has no parent widget until addLayout hands it to v.
    auto* lastRow = new QHBoxLayout;
    lastRow->addWidget(multiColour_);
    lastRow->addStretch(1);
    lastRow->addWidget(applyAll_);
    v->addLayout(lastRow);
  }
  v->addStretch(1);
  // clicked, unlike toggled, fires only on the user's action, so showRecord's setChecked sends
  // nothing.
  connect(multiColour_, &QCheckBox::clicked, this, [this](bool on) {
    change([on](profiles::LightInfoRecord& r) { r.multiColor = on ? 1 : 0; });
  });
  // The section does not apply anything to other devices here; it only emits applyToAllRequested
  // for its owner.
  connect(applyAll_, &QPushButton::clicked, this, &LightingSection::applyToAllRequested);
  return column;
}

// Every route out of this column ends in colourChosen or editDone, and both of them turn
// multicolour off.
QWidget* LightingSection::buildColourColumn() {
  colourColumn_ = new QWidget(this);
  colourColumn_->setObjectName(QStringLiteral("light_color_layout"));
  auto* v = new QVBoxLayout(colourColumn_);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(8);

  colourRow_ = new QWidget(colourColumn_);
  colourRow_->setObjectName(QStringLiteral("deng_color_layout"));
  auto* edits = new QHBoxLayout(colourRow_);
  edits->setContentsMargins(0, 0, 0, 0);
  // addRgbFields fills edits_ in R, G, B order. editDone receives the field's index, which picks
  // red, green or blue.
  addRgbFields(edits, colourRow_, {"deng_edit_R", "deng_edit_G", "deng_edit_B"}, edits_,
               [this](int i) { editDone(i); });
  v->addWidget(labels_[6]);
  v->addWidget(colourRow_);

  paletteRow_ = new QWidget(colourColumn_);
  paletteRow_->setObjectName(QStringLiteral("colorpallet_layout"));
  auto* swatches = new QHBoxLayout(paletteRow_);
  swatches->setContentsMargins(0, 0, 0, 0);
  swatches->setSpacing(6);
  for (int i = 0; i < kPresetCount; ++i) {
    auto* b = new QToolButton(paletteRow_);
    b->setObjectName(QStringLiteral("color_option_%1").arg(i));
    b->setFixedSize(24, 24);
    paintSwatch(b, kPresets[static_cast<std::size_t>(i)]);
    connect(b, &QToolButton::clicked, this,
            [this, i] { colourChosen(kPresets[static_cast<std::size_t>(i)]); });
    swatches->addWidget(b);
    presets_[static_cast<std::size_t>(i)] = b;
  }
  colourButton_ = new QToolButton(paletteRow_);
  colourButton_->setObjectName(QStringLiteral("deng_colordp_btn"));
  colourButton_->setFixedSize(40, 24);
  connect(colourButton_, &QToolButton::clicked, this, [this] {
    // The window opens on the record's current colour, and a colour chosen in it goes through
    // colourChosen like a swatch.
    ColourWindow::open(this, recordColour(record_), [this](QColor c) { colourChosen(c); });
  });
  swatches->addSpacing(8);
  swatches->addWidget(colourButton_);
  swatches->addStretch(1);
  v->addWidget(paletteRow_);
  v->addStretch(1);
  return colourColumn_;
}

// The column that colourTab 1 shows. Every control here changes the music record through
// changeAudio, never the lighting record.
QWidget* LightingSection::buildMusicColumn() {
  auto* column = new QWidget(this);
  column->setObjectName(QStringLiteral("light_combo_AudiomodeSelectLayout"));
  auto* v = new QVBoxLayout(column);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(8);
  audioModes_ = new QComboBox(column);
  audioModes_->setObjectName(QStringLiteral("light_combo_audiomodeSelect"));
  v->addWidget(row(column, "light_audio_mode_row", labels_[7], audioModes_));
  connect(audioModes_, &QComboBox::activated, this, [this](int index) {
    changeAudio(
        [index](profiles::AudioLightRecord& a) { a.audioMode = static_cast<std::uint8_t>(index); });
  });

  auto* colourRow = new QWidget(column);
  colourRow->setObjectName(QStringLiteral("light_audiocolor_layout"));
  auto* h = new QHBoxLayout(colourRow);
  h->setContentsMargins(0, 0, 0, 0);
  audioFg_ = new QRadioButton(colourRow);
  audioFg_->setObjectName(QStringLiteral("audio_FgColor_check"));
  audioBg_ = new QRadioButton(colourRow);
  audioBg_->setObjectName(QStringLiteral("audio_BkColor_check"));
  audioColour_ = new QToolButton(colourRow);
  audioColour_->setObjectName(QStringLiteral("deng_audiocolordp_btn"));
  audioColour_->setFixedSize(40, 24);
  h->addWidget(audioFg_);
  h->addWidget(audioBg_);
  h->addWidget(audioColour_);
  h->addStretch(1);
  v->addWidget(colourRow);
  connect(audioFg_, &QRadioButton::clicked, this,
          [this] { changeAudio([](profiles::AudioLightRecord& a) { a.colorType = 1; }); });
  connect(audioBg_, &QRadioButton::clicked, this,
          [this] { changeAudio([](profiles::AudioLightRecord& a) { a.colorType = 0; }); });
  connect(audioColour_, &QToolButton::clicked, this, [this] {
    // The button edits whichever colour the radio buttons choose: a nonzero colorType means the
    // lit keys' foreground, and zero means the background.
    const bool fg = audio_.colorType != 0;
    const QColor now = fg ? QColor(audio_.foreRed, audio_.foreGreen, audio_.foreBlue)
                          : QColor(audio_.backRed, audio_.backGreen, audio_.backBlue);
    // fg is captured when the window opens, so the chosen colour goes to the side that was
    // selected at that moment.
    ColourWindow::open(this, now, [this, fg](QColor c) {
      changeAudio([fg, c](profiles::AudioLightRecord& a) {
        const auto r = static_cast<std::uint8_t>(c.red());
        const auto g = static_cast<std::uint8_t>(c.green());
        const auto b = static_cast<std::uint8_t>(c.blue());
        if (fg) {
          a.foreRed = r, a.foreGreen = g, a.foreBlue = b;
          a.sevenColors = 0;  // a chosen foreground colour replaces the colour wheel
        } else {
          a.backRed = r, a.backGreen = g, a.backBlue = b;
        }
      });
    });
  });

  audioSeven_ = new QCheckBox(column);
  audioSeven_->setObjectName(QStringLiteral("deng_7audiocolor_check"));
  musicWindow_ = new QPushButton(column);
  musicWindow_->setObjectName(QStringLiteral("music_window_btn"));
  auto* last = new QHBoxLayout;
  last->addWidget(audioSeven_);
  last->addStretch(1);
  last->addWidget(musicWindow_);
  v->addLayout(last);
  connect(audioSeven_, &QCheckBox::clicked, this, [this](bool on) {
    changeAudio([on](profiles::AudioLightRecord& a) { a.sevenColors = on ? 1 : 0; });
  });
  // The music colours window is opened by whoever receives this signal, not by the section.
  connect(musicWindow_, &QPushButton::clicked, this, &LightingSection::musicWindowRequested);

  musicNotice_ = new QLabel(column);
  musicNotice_->setObjectName(QStringLiteral("music_notice"));
  musicNotice_->setProperty("role", QStringLiteral("warning"));
  musicNotice_->setWordWrap(true);
  // Stays hidden until followMusic fails to start the capture.
  musicNotice_->hide();
  v->addWidget(musicNotice_);
  v->addStretch(1);
  return column;
}

QString LightingSection::title() {
  //% "Lighting"
  return qtTrId("page_section_lighting_text");
}

// Loads this kind's row of the default light table from the program data folder. Without a folder
// the table stays empty and the list has no modes, so every mode counts as unselectable and
// showRecord shows no item.
void LightingSection::fillModes() {
  const auto folder = profiles::programDataFolder();
  profiles::DefaultLightTable table;
  if (folder) {
    table = profiles::loadDefaultLight(*folder / profiles::kDefaultLightFileName,
                                       lightingRow(context().kind));
  }
  modes_->clear();
  auto* view = qobject_cast<QListView*>(modes_->view());
  auto* items = qobject_cast<QStandardItemModel*>(modes_->model());
  for (std::size_t i = 0; i < table.modes.size(); ++i) {
    modes_->addItem(lightModeName(table.modes[i].nameId),
                    QString::fromStdString(table.modes[i].nameId));
    // Hidden modes stay in the list so that an item's index is its mode number. They are not
    // shown in the open list, and disabled so that the keys and the wheel on the closed list
    // step over them.
    const int row = static_cast<int>(i);
    const bool selectable = modeSelectable(row);
    view->setRowHidden(row, !selectable);
    if (items != nullptr) {
      // items is null when the combo's model is not a QStandardItemModel. The rows are then only
      // hidden, not disabled.
      items->item(row)->setEnabled(selectable);
    }
  }
}

// A mode is selectable only when it has an item in the list and the light-mode table allows it for
// this kind. Negative or past-the-end numbers never are.
bool LightingSection::modeSelectable(int mode) const {
  return mode >= 0 && mode < modes_->count() && lighting::lightModeSelectable(context().kind, mode);
}

// Sets every shown text. The lists whose items are texts are cleared and refilled, and each keeps
// its current index where that is in range.
void LightingSection::retranslate() {
  //% "Effect"
  labels_[0]->setText(qtTrId("light_effect_name_text"));
  //% "Key colours"
  labels_[1]->setText(qtTrId("light_custom_group_text"));
  //% "Colour"
  labels_[2]->setText(qtTrId("light_zzcc_name_text"));
  //% "Brightness"
  labels_[3]->setText(qtTrId("light_brightness_text"));
  //% "Speed"
  labels_[4]->setText(qtTrId("light_speed_text"));
  //% "Direction"
  labels_[5]->setText(qtTrId("light_direction_text"));
  //% "Colour"
  labels_[6]->setText(qtTrId("light_colour_text"));
  //% "Music style"
  labels_[7]->setText(qtTrId("light_audio_mode_text"));
  //% "Click or drag over keys to paint them. Ctrl-click gathers keys; a colour or the eraser "
  //% "then paints them all. On the drawing, the arrow keys and Space do the same."
  customHint_->setText(qtTrId("key_paint_hint_text"));
  //% "Multicolour"
  multiColour_->setText(qtTrId("light_multicolour_text"));
  //% "Apply to all devices"
  applyAll_->setText(qtTrId("light_apply_all_text"));
  //% "More colours…"
  colourButton_->setToolTip(qtTrId("light_more_colours_text"));
  for (int i = 0; i < kPresetCount; ++i) {
    presets_[static_cast<std::size_t>(i)]->setToolTip(
        kPresets[static_cast<std::size_t>(i)].name().toUpper());
  }
  //% "Lit keys"
  audioFg_->setText(qtTrId("light_audio_fg_text"));
  //% "Background"
  audioBg_->setText(qtTrId("light_audio_bg_text"));
  //% "Rainbow"
  audioSeven_->setText(qtTrId("light_audio_rainbow_text"));
  //% "Music colours…"
  musicWindow_->setText(qtTrId("light_music_window_text"));
  // The index is read before clear(). On the first fill it is -1, and max(0, …) turns that into
  // Set 1.
  const int group = customGroups_->currentIndex();
  customGroups_->clear();
  // Five sets, matching showRecord's clamp of customGroup to 4.
  for (int i = 0; i < 5; ++i) {
    //% "Set %1"
    customGroups_->addItem(qtTrId("light_custom_set_text").arg(i + 1));
  }
  customGroups_->setCurrentIndex(std::max(0, group));
  const int audio = audioModes_->currentIndex();
  audioModes_->clear();
  //% "Spectrum bars"
  audioModes_->addItem(qtTrId("light_audio_mode_0_text"));
  //% "Level meter"
  audioModes_->addItem(qtTrId("light_audio_mode_1_text"));
  //% "Beat waves"
  audioModes_->addItem(qtTrId("light_audio_mode_2_text"));
  //% "Rainbow pulse"
  audioModes_->addItem(qtTrId("light_audio_mode_3_text"));
  //% "Centre bars"
  audioModes_->addItem(qtTrId("light_audio_mode_4_text"));
  //% "Rising keys"
  audioModes_->addItem(qtTrId("light_audio_mode_5_text"));
  //% "Sparkle"
  audioModes_->addItem(qtTrId("light_audio_mode_6_text"));
  // The clamp puts the first fill (index -1) on style 0, and any index past the seven styles on
  // the last one.
  audioModes_->setCurrentIndex(std::clamp(audio, 0, kAudioModes - 1));
  //% "No sound server could be reached, so the keyboard cannot follow the music. "
  //% "Start PulseAudio or PipeWire and choose the mode again."
  musicNotice_->setText(qtTrId("light_music_no_server_text"));
  // Mode items carry their name id as item data, so a language change renames them without
  // reloading the table.
  for (int i = 0; i < modes_->count(); ++i) {
    modes_->setItemText(i, lightModeName(modes_->itemData(i).toString().toStdString()));
  }
  // applyStates sets the direction texts, which depend on the mode, so they are retranslated here
  // as well.
  applyStates();
}

// Makes every control match record_.mode, audio_.audioMode and the apply-to-all state. It runs
// after each change of the records, the language or the shown devices.
void LightingSection::applyStates() {
  const LightControlStates s = lightControlStates(context().kind, record_.mode, applyToAllAllowed_);
  multiColour_->setEnabled(s.multiColour);
  colourRow_->setEnabled(s.colour);
  paletteRow_->setEnabled(s.palette);
  brightnessRow_->setEnabled(s.brightness);
  speedRow_->setEnabled(s.speed);
  speedRow_->setVisible(s.speedShown);
  directionRow_->setEnabled(s.direction);
  directionRow_->setVisible(s.directionShown);
  customRow_->setVisible(s.customShown);
  customHint_->setVisible(s.customShown);
  zzccRow_->setVisible(s.zzccShown);
  colourColumn_->setEnabled(s.colourLayoutEnabled);
  // The keyboard's custom colours are painted with the paint panel's brush.
  const bool painting = paintPanel_ != nullptr && record_.mode == kCustomMode;
  colourTabs_->setCurrentIndex(painting ? colourTabs_->indexOf(paintPanel_) : s.colourTab);
  applyAll_->setVisible(s.applyToAllShown);
  // A DirectionTexts value outside these three cases leaves the previous texts as they were.
  switch (s.directionTexts) {
    case DirectionTexts::RightLeft:
      //% "Right to left"
      directionL_->setText(qtTrId("light_set_right_to_left_text"));
      //% "Left to right"
      directionR_->setText(qtTrId("light_set_left_to_right_text"));
      break;
    case DirectionTexts::OutsideInside:
      //% "Outside in"
      directionL_->setText(qtTrId("light_set_outside_to_inside_text"));
      //% "Inside out"
      directionR_->setText(qtTrId("light_set_inside_to_outside_text"));
      break;
    case DirectionTexts::DownUp:
      //% "Bottom to top"
      directionL_->setText(qtTrId("light_set_down_to_up_text"));
      //% "Top to bottom"
      directionR_->setText(qtTrId("light_set_up_to_down_text"));
      break;
  }
  // Audio mode 3 has no colours of its own.
  audioFg_->parentWidget()->setEnabled(audio_.audioMode != 3);
  if (auto* keyboard = qobject_cast<controls::KeyboardPicture*>(context().picture)) {
    // Leaving custom mode drops any gathered keys, but only while the section is visible.
    if (record_.mode != kCustomMode && isVisible()) {
      keyboard->clearSelection();
    }
  }
  // followPainting then switches the drawing's painting on or off to match the mode and
  // visibility.
  followPainting(isVisible());
}

// Painting is on only for the keyboard in custom mode while shown. Switching it off first sends
// any unfinished stroke.
void LightingSection::followPainting(bool shown) {
  auto* keyboard = qobject_cast<controls::KeyboardPicture*>(context().picture);
  if (keyboard == nullptr || paintPanel_ == nullptr) {
    return;
  }
  const bool painting = record_.mode == kCustomMode && shown;
  if (!painting) {
    sendStroke();  // a stroke cut short by another mode or tab still counts
  }
  keyboard->setPainting(painting);
}

// Shows a record without sending it. The blockers silence the lists and sliders, and the check
// boxes and radio buttons report only through clicked, which setChecked does not fire, so no edit
// loops back.
void LightingSection::showRecord(const profiles::LightInfoRecord& record) {
  record_ = record;
  const QSignalBlocker b1(modes_), b2(brightness_), b3(speed_), b4(zzcc_), b5(customGroups_);
  // A mode past the list's end shows no item (-1).
  modes_->setCurrentIndex(record.mode < modes_->count() ? record.mode : -1);
  brightness_->setValue(record.brightness);
  speed_->setValue(record.speed);
  // Stored values past a list's end clamp to its last item. For example, zzccLedMode 7 shows as
  // item 4 (index 3), and customGroup 9 shows as Set 5.
  zzcc_->setCurrentIndex(std::min<int>(record.zzccLedMode, kZzccModes - 1));
  customGroups_->setCurrentIndex(std::min<int>(record.customGroup, 4));
  multiColour_->setChecked(record.multiColor != 0);
  directionL_->setChecked(record.direction != 0);
  directionR_->setChecked(record.direction == 0);
  showColour(recordColour(record));
  if (paintPanel_ != nullptr) {
    paintPanel_->offerColour(recordColour(record));
  }
  applyStates();
  // The mode may have moved into or out of a music mode, so the capture is started or stopped to
  // match.
  followMusic();
}

// Does for the music record what showRecord does for the lighting record. The swatch shows the
// foreground when colorType is nonzero and the background otherwise.
void LightingSection::showAudio(const profiles::AudioLightRecord& record) {
  audio_ = record;
  const QSignalBlocker block(audioModes_);
  audioModes_->setCurrentIndex(std::min<int>(record.audioMode, kAudioModes - 1));
  audioFg_->setChecked(record.colorType != 0);
  audioBg_->setChecked(record.colorType == 0);
  audioSeven_->setChecked(record.sevenColors != 0);
  const QColor shown = record.colorType != 0
                           ? QColor(record.foreRed, record.foreGreen, record.foreBlue)
                           : QColor(record.backRed, record.backGreen, record.backBlue);
  paintSwatch(audioColour_, shown);
  applyStates();
}

// Writes the three fields and the button's swatch. It sends nothing itself, since the fields
// report only through editDone.
void LightingSection::showColour(QColor colour) {
  edits_[0]->setText(QString::number(colour.red()));
  edits_[1]->setText(QString::number(colour.green()));
  edits_[2]->setText(QString::number(colour.blue()));
  paintSwatch(colourButton_, colour);
}

// Applies edit to the local copy first and redraws from it, then queues the same edit to run on
// the model's record on the worker. On success both copies end alike. Each edit passed here
// captures only values, because it is copied and run again later.
void LightingSection::change(const LightEdit& edit) {
  edit(record_);
  showRecord(record_);
  context().edits->edit<int>(
      [driver = context().lighting, edit](devices::CTarvixUSBDevice& m) {
        return applyLightChange(m, driver, edit);
      },
      this, [this](int result) { finished(result); });
}

// Same order as change, for the music record, applied on the worker through applyAudioChange.
void LightingSection::changeAudio(const std::function<void(profiles::AudioLightRecord&)>& edit) {
  edit(audio_);
  showAudio(audio_);
  context().edits->edit<int>(
      [driver = context().lighting, edit](devices::CTarvixUSBDevice& m) {
        return applyAudioChange(m, driver, edit);
      },
      this, [this](int result) { finished(result); });
}

// Any result, success or failure, pokes the preview, as the scheduler's colours may have moved.
// Only a failure re-reads the model and shows the message, and changeFinished passes the raw
// result on.
void LightingSection::finished(int result) {
  preview_->poke();
  if (result != protocol::kResultOk) {
    // The model kept (or took back) its record: show that one.
    readModel();
    shell::showMessage(this, kWriteFailedText, false);
  }
  emit changeFinished(result);
}

// Each colour choice also sets multiColor to 0, so showRecord unchecks the multicolour box.
void LightingSection::colourChosen(QColor colour) {
  change([colour](profiles::LightInfoRecord& r) {
    r.red = static_cast<std::uint8_t>(colour.red());
    r.green = static_cast<std::uint8_t>(colour.green());
    r.blue = static_cast<std::uint8_t>(colour.blue());
    r.multiColor = 0;
  });
}

// Clamps the field to 0..255 and writes the clamped text back, and text that is not a number
// becomes 0. For example, '300' becomes 255 and 'abc' becomes 0.
void LightingSection::editDone(int component) {
  QLineEdit* edit = edits_[static_cast<std::size_t>(component)];
  bool ok = false;
  const int value = std::clamp(edit->text().trimmed().toInt(&ok), 0, 255);
  const int stored = ok ? value : 0;
  edit->setText(QString::number(stored));
  std::uint8_t profiles::LightInfoRecord::*fields[] = {&profiles::LightInfoRecord::red,
                                                       &profiles::LightInfoRecord::green,
                                                       &profiles::LightInfoRecord::blue};
  // component is 0, 1 or 2 and picks red, green or blue.
  auto field = fields[component];
  if (record_.*field == stored) {
    // Focus moving on, or the value it had typed again: nothing changed, so nothing is
    // written (multicolour in particular stays as it is).
    return;
  }
  change([field, stored](profiles::LightInfoRecord& r) {
    r.*field = static_cast<std::uint8_t>(stored);
    r.multiColor = 0;
  });
}

// Ignored outside custom mode. Each key is added to stroke_ with the panel's colour read at that
// moment, and nothing is sent until the stroke ends.
void LightingSection::keyPainted(int position) {
  if (record_.mode != kCustomMode || paintPanel_ == nullptr) {
    return;
  }
  const QColor colour = paintPanel_->paintColour();
  stroke_.push_back(devices::KeyPaint{position, static_cast<std::uint8_t>(colour.red()),
                                      static_cast<std::uint8_t>(colour.green()),
                                      static_cast<std::uint8_t>(colour.blue())});
  // At once on the drawing (an erased key dark); the preview follows from the animation.
  if (auto* keyboard = qobject_cast<controls::KeyboardPicture*>(context().picture)) {
    // QColor() is the invalid colour drawn for a key that is not lit.
    keyboard->setKeyColour(position, stroke_.back().lit() ? colour : QColor());
  }
}

// Sends stroke_ and then clears it. With nothing to send, or with no paint stream, it only clears.
void LightingSection::sendStroke() {
  if (stroke_.empty() || !paintSend_) {
    stroke_.clear();
    return;
  }
  paintSend_(stroke_);
  stroke_.clear();
}

// Paints a whole selection as one batch. Any stroke already gathered is sent first so it is not
// mixed in, and then the selection goes out together; for example, gathered keys 3, 8 and 12
// painted red make three KeyPaints in one send.
void LightingSection::paintKeys(const QList<int>& positions, QColor colour) {
  if (record_.mode != kCustomMode || positions.isEmpty()) {
    return;
  }
  sendStroke();
  for (int position : positions) {
    stroke_.push_back(devices::KeyPaint{position, static_cast<std::uint8_t>(colour.red()),
                                        static_cast<std::uint8_t>(colour.green()),
                                        static_cast<std::uint8_t>(colour.blue())});
    if (auto* keyboard = qobject_cast<controls::KeyboardPicture*>(context().picture)) {
      keyboard->setKeyColour(position, stroke_.back().lit() ? colour : QColor());
    }
  }
  sendStroke();
}

// Also redraws the states, because the apply-to-all button's visibility depends on it.
void LightingSection::setApplyToAllAllowed(bool allowed) {
  applyToAllAllowed_ = allowed;
  applyStates();
}

// nullopt for every device except the keyboard, and otherwise whatever the music session reports.
std::optional<lighting::SpectrumReduction::Bands> LightingSection::currentBands() const {
  return music_ != nullptr ? music_->currentBands() : std::nullopt;
}

// Capture runs only while the record is in one of the two music modes and page_ is shown;
// otherwise it is stopped and the notice is hidden. A session already running is left alone, so
// repeated calls do not restart it.
void LightingSection::followMusic() {
  if (music_ == nullptr) {
    return;
  }
  const bool musicMode = record_.mode == lighting::KeyboardAnimation::kMusicMode ||
                         record_.mode == lighting::KeyboardAnimation::kMusicColourMode;
  if (!musicMode || !pageShown_) {
    music_->stop();
    musicNotice_->hide();
    return;
  }
  if (music_->running()) {
    return;
  }
  QString problem;
  // A failed start shows the notice with the problem as its tooltip. A successful one pokes the
  // preview, which may have stopped reading in silence.
  const bool started = music_->start(&problem);
  musicNotice_->setVisible(!started);
  musicNotice_->setToolTip(problem);
  if (started) {
    preview_->poke();
  }
}

// Reads both records on the worker and shows them when they return.
void LightingSection::readModel() {
  using Records = std::pair<profiles::LightInfoRecord, profiles::AudioLightRecord>;
  // An answer from before the page's latest edit is read again behind it (ModelEdits).
  context().edits->read<Records>(
      [](devices::CTarvixUSBDevice& m) {
        return Records{m.lightInfo(), profiles::AudioLightRecord::fromWords(m.audioLightRecord())};
      },
      this,
      [this](Records r) {
        // The music record is shown first, so the final applyStates inside showRecord sees both
        // new records, and showRecord's followMusic sees the new mode.
        showAudio(r.second);
        showRecord(r.first);
        preview_->poke();
      });
}

// A refresh of this section's own device re-reads both records.
void LightingSection::deviceRefreshed() {
  readModel();
}

// page_ is looked up only on a showing that finds it still unset and a picture present. Later
// showings reuse it, so the event filter is installed once.
void LightingSection::showEvent(QShowEvent* event) {
  DeviceSection::showEvent(event);
  // The music capture follows the whole page (another tab of it keeps the music playing); the
  // page is the drawing's parent.
  if (page_ == nullptr && context().picture != nullptr) {
    page_ = context().picture->parentWidget();
    if (page_ != nullptr) {
      page_->installEventFilter(this);
    }
  }
  // The section being shown implies the page is shown, so music can start here without waiting for
  // page_'s own event.
  pageShown_ = true;
  preview_->run();
  followMusic();
  followPainting(true);
}

// Hiding the section stops the preview and painting but not the music, which follows page_'s Hide
// event in eventFilter.
void LightingSection::hideEvent(QHideEvent* event) {
  preview_->stop();
  followPainting(false);
  DeviceSection::hideEvent(event);
}

// Watches only page_ for Show and Hide. Every event still passes on to DeviceSection, so none is
// swallowed here.
bool LightingSection::eventFilter(QObject* watched, QEvent* event) {
  if (watched == page_) {
    if (event->type() == QEvent::Hide) {
      pageShown_ = false;
      followMusic();
    } else if (event->type() == QEvent::Show) {
      pageShown_ = true;
      followMusic();
    }
  }
  return DeviceSection::eventFilter(watched, event);
}

// A language change runs retranslate, which renames the mode items and, through applyStates, the
// direction texts.
void LightingSection::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
  }
  DeviceSection::changeEvent(event);
}

}  // namespace zr::pages
