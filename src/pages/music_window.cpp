/*
 * Shows and edits the four music colour groups and draws the live spectrum bars. MusicWindow works
 * on an in-memory copy, groups_, which the sliders and name edits change. load() fills it from
 * file_, and only save(), run by OK, writes every group and the selection back and then emits
 * musicColourChosen. selectGroup() is the one place that puts a group's colour on screen, and it
 * blocks slider signals so showing never writes. MusicSpectrumView polls its source on a timer
 * while shown and stops once all bands stay zero, until wake().
 */
#include "pages/music_window.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/palette.h"
#include "core/profiles/data_folders.h"
#include "shell/dialog_style.h"
#include "shell/message_window.h"

namespace zr::pages {
namespace {

namespace palette = controls::palette;

// Band values above this fill the bar: the value at which the keyboard lights a whole column,
// so the window shows what the keys show.
constexpr int kFullBand = 2000;
// Poll period: 33 ms gives about 30 polls a second.
constexpr int kFrameMs = 33;

}  // namespace

// --- MusicSpectrumView -------------------------------------------------------------------------

MusicSpectrumView::MusicSpectrumView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("music_spectrum_view"));
  setMinimumHeight(48);
  // CoarseTimer lets the timeout drift by a few percent; showEvent and wake() are the only places
  // that start the timer.
  timer_ = new QTimer(this);
  timer_->setInterval(kFrameMs);
  timer_->setTimerType(Qt::CoarseTimer);
  connect(timer_, &QTimer::timeout, this, &MusicSpectrumView::poll);
}

void MusicSpectrumView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Polls at once, so a freshly shown view does not wait one interval for its first bands.
  poll();
  timer_->start();
}

void MusicSpectrumView::hideEvent(QHideEvent* event) {
  timer_->stop();
  QWidget::hideEvent(event);
}

void MusicSpectrumView::wake() {
  // A wake on a hidden view does nothing; showEvent starts the timer later. A timer that is
  // already running is left as it is.
  if (isVisible() && !timer_->isActive()) {
    poll();
    timer_->start();
  }
}

void MusicSpectrumView::poll() {
  const std::optional<Bands> now = source_ ? source_() : std::nullopt;
  const Bands next = now.value_or(Bands{});
  // Unchanged bands cost no repaint; empty ones that stay empty (silence, no capture) cost no
  // wake-up either, until wake().
  if (next != bands_ || frames_ == 0) {
    bands_ = next;
    update();
  } else if (std::all_of(next.begin(), next.end(), [](int v) { return v == 0; })) {
    // Reached only when the bands equal the ones already shown and all are zero, e.g. silence
    // polled twice after a paint, which stops the timer.
    timer_->stop();
  }
}

void MusicSpectrumView::paintEvent(QPaintEvent*) {
  ++frames_;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(palette::color(palette::kBorder), 1));
  p.setBrush(palette::color(palette::kPanel));
  p.drawRoundedRect(area, palette::kPanelRadius, palette::kPanelRadius);

  const int count = static_cast<int>(bands_.size());
  // An 8 px margin on each side, then one equal slot per band with a 3 px gap, and bars never
  // narrower than 2 px. Example: a width of 320 gives an area 319 wide, inner 303, and for 25
  // bands slots of about 12.1 with bars about 9.1 wide.
  const qreal inner = area.width() - 16;
  const qreal slot = inner / count;
  const qreal barWidth = std::max<qreal>(2.0, slot - 3);
  const qreal bottom = area.bottom() - 6;
  const qreal full = area.height() - 12;
  p.setPen(Qt::NoPen);
  for (int i = 0; i < count; ++i) {
    // Each value is clamped to 0..kFullBand and scaled to 0..1, so 500 gives 0.25, a bar a quarter
    // of the full height (the area height minus 12). A zero band still draws a 2 px stub in the
    // raised colour.
    const qreal level = std::clamp(bands_[i], 0, kFullBand) / static_cast<qreal>(kFullBand);
    const qreal h = std::max<qreal>(2.0, level * full);
    const QRectF bar(area.left() + 8 + i * slot + (slot - barWidth) / 2, bottom - h, barWidth, h);
    p.setBrush(level > 0 ? palette::color(palette::kFocus) : palette::color(palette::kRaised));
    p.drawRoundedRect(bar, 1.5, 1.5);
  }
}

// --- MusicWindow -------------------------------------------------------------------------------

int MusicWindow::stepOf(int component) {
  // Adding 127 before dividing by 255 rounds to the nearest step: 128 gives 1279 / 255 = 5, 255
  // gives 9 and 0 gives 0. Input outside 0..255 is clamped first.
  return std::clamp((std::clamp(component, 0, 255) * kSteps + 127) / 255, 0, kSteps);
}

int MusicWindow::componentOf(int step) {
  // Integer division truncates, so step 1 gives 28, step 5 gives 141 and step 9 gives 255. Taking
  // stepOf of each of these ten results gives back its step.
  return std::clamp(step, 0, kSteps) * 255 / kSteps;
}

namespace {

// The names the default music file gives the four groups, with their text ids. A group that
// still carries its default name shows it in the window's language and is saved with the
// stored name again, so the next language shows its own word.
struct DefaultGroupName {
  const char* stored;
  const char* id;
};
constexpr std::array<DefaultGroupName, 4> kDefaultGroupNames = {{
    //% "Fire"
    {"Fire", QT_TRID_NOOP("music_group_default_1")},
    //% "Ocean"
    {"Ocean", QT_TRID_NOOP("music_group_default_2")},
    //% "Forest"
    {"Forest", QT_TRID_NOOP("music_group_default_3")},
    //% "Neon"
    {"Neon", QT_TRID_NOOP("music_group_default_4")},
}};

}  // namespace

QString MusicWindow::shownName(int group, const std::string& stored) {
  // group indexes the four-entry table with no check, so callers must pass 0..3.
  const DefaultGroupName& fallback = kDefaultGroupNames[static_cast<std::size_t>(group)];
  // Only a name that matches the default exactly is swapped for its translation; any other name,
  // even one that differs only in case, is shown as stored.
  if (stored == fallback.stored) {
    const QString translated = qtTrId(fallback.id);
    if (translated != QLatin1String(fallback.id)) {  // a language without the text keeps it
      return translated;
    }
  }
  return QString::fromStdString(stored);
}

std::string MusicWindow::storedName(int group, const QString& shown) {
  const DefaultGroupName& fallback = kDefaultGroupNames[static_cast<std::size_t>(group)];
  // Compares with what the default would show in the current language, so typing the translated
  // default word gets the stored default back, while any other text is stored as typed.
  if (shown == shownName(group, fallback.stored)) {
    return fallback.stored;
  }
  return shown.toStdString();
}

QString MusicWindow::defaultName(int group) {
  switch (group) {
    case 0:
      //% "Group 1"
      return qtTrId("music_group_name_1");
    case 1:
      //% "Group 2"
      return qtTrId("music_group_name_2");
    case 2:
      //% "Group 3"
      return qtTrId("music_group_name_3");
    default:
      //% "Group 4"
      return qtTrId("music_group_name_4");
  }
}

// file_ is bound to the user copy, with the default copy as its fallback, or an empty path when no
// default is found.
MusicWindow::MusicWindow(BandsSource source, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      file_(profiles::userAudioFilePath(),
            profiles::defaultAudioFilePath().value_or(profiles::fs::path())) {
  setObjectName(QStringLiteral("MusicWnd"));
  setModal(true);
  setStyleSheet(shell::dialogStyleSheet(objectName()));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("dialog_panel"));
  outer->addWidget(panel);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(24, 16, 16, 16);
  layout->setSpacing(12);

  auto* titleRow = new QHBoxLayout;
  title_ = new QLabel(panel);
  title_->setProperty("role", QStringLiteral("title"));
  auto* close = new QToolButton(panel);
  close->setObjectName(QStringLiteral("closebtn"));
  close->setText(QStringLiteral("\u2715"));
  close->setFixedSize(24, 24);
  close_ = close;
  titleRow->addWidget(title_, 1);
  titleRow->addWidget(close, 0, Qt::AlignTop);
  layout->addLayout(titleRow);

  // The four groups as tabs; the chosen one is the one saved as the music colour.
  auto* tabsRow = new QHBoxLayout;
  tabsRow->setSpacing(8);
  // Exclusive: checking one tab unchecks the others, and idClicked passes the tab's index 0..3
  // straight to selectGroup.
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  for (int i = 0; i < 4; ++i) {
    auto* tab = new QToolButton(panel);
    tab->setObjectName(QStringLiteral("audio_select_tab%1").arg(i + 1));
    tab->setCheckable(true);
    tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tab->setCursor(Qt::PointingHandCursor);
    tab->setToolButtonStyle(Qt::ToolButtonTextOnly);
    group->addButton(tab, i);
    tabs_[i] = tab;
    tabsRow->addWidget(tab);
  }
  connect(group, &QButtonGroup::idClicked, this, &MusicWindow::selectGroup);
  layout->addLayout(tabsRow);

  // Colour of the chosen group: three sliders and a swatch.
  auto* colour = new QGridLayout;
  colour->setHorizontalSpacing(8);
  colour->setVerticalSpacing(6);
  colourLabel_ = new QLabel(panel);
  colourLabel_->setProperty("role", QStringLiteral("dim"));
  colour->addWidget(colourLabel_, 0, 0, 1, 3);
  // These fixed names tie c = 0, 1, 2 to red, green and blue, the same order sliderMoved uses for
  // its component index.
  const char* sliderNames[3] = {"audio_r_slider", "audio_g_slider", "audio_b_slider"};
  for (int c = 0; c < 3; ++c) {
    sliderNames_[c] = new QLabel(panel);
    auto* slider = new QSlider(Qt::Horizontal, panel);
    slider->setObjectName(QString::fromLatin1(sliderNames[c]));
    // Range 0..kSteps with a page step of 1, so each click or key press moves one step, about 28
    // in the 0..255 component.
    slider->setRange(0, kSteps);
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::NoTicks);
    sliders_[c] = slider;
    sliderValues_[c] = new QLabel(panel);
    sliderValues_[c]->setMinimumWidth(28);
    sliderValues_[c]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    colour->addWidget(sliderNames_[c], c + 1, 0);
    colour->addWidget(slider, c + 1, 1);
    colour->addWidget(sliderValues_[c], c + 1, 2);
    // selectGroup, the only code here that sets a slider's value, blocks its signals, so this
    // lambda runs only for user moves.
    connect(slider, &QSlider::valueChanged, this, [this, c](int step) { sliderMoved(c, step); });
  }
  swatch_ = new QLabel(panel);
  swatch_->setObjectName(QStringLiteral("music_colour_swatch"));
  swatch_->setFixedSize(48, 48);
  colour->addWidget(swatch_, 1, 3, 3, 1, Qt::AlignCenter);
  colour->setColumnStretch(1, 1);
  layout->addLayout(colour);

  // The names, two by two.
  namesLabel_ = new QLabel(panel);
  namesLabel_->setProperty("role", QStringLiteral("dim"));
  layout->addWidget(namesLabel_);
  auto* names = new QGridLayout;
  names->setHorizontalSpacing(8);
  names->setVerticalSpacing(6);
  for (int i = 0; i < 4; ++i) {
    auto* edit = new QLineEdit(panel);
    edit->setObjectName(QStringLiteral("audio_edit_name%1").arg(i + 1));
    edit->setMaxLength(32);
    names_[i] = edit;
    names->addWidget(edit, i / 2, i % 2);
    // editingFinished tidies the name (trims it and fills a blank with the default); textEdited
    // below keeps groups_ and the tab in step on each keystroke without tidying.
    connect(edit, &QLineEdit::editingFinished, this, [this, i] { nameEdited(i); });
    connect(edit, &QLineEdit::textEdited, this, [this, i](const QString& text) {
      groups_[i].name = storedName(i, text);
      tabs_[i]->setText(text);
    });
  }
  layout->addLayout(names);

  spectrumLabel_ = new QLabel(panel);
  spectrumLabel_->setProperty("role", QStringLiteral("dim"));
  layout->addWidget(spectrumLabel_);
  spectrum_ = new MusicSpectrumView(panel);
  spectrum_->setSource(std::move(source));
  spectrum_->setFixedHeight(56);
  layout->addWidget(spectrum_);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addStretch(1);
  auto* cancel = new QPushButton(panel);
  cancel->setObjectName(QStringLiteral("music_cancel_btn"));
  cancel->setAutoDefault(false);
  cancel_ = cancel;
  auto* ok = new QPushButton(panel);
  ok->setObjectName(QStringLiteral("okbtn"));
  ok->setProperty("role", QStringLiteral("primary"));
  ok->setDefault(true);
  ok_ = ok;
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  layout->addLayout(buttons);

  connect(ok, &QPushButton::clicked, this, [this] {
    // A name still being edited counts (Enter in an edit reaches here before it loses focus).
    for (int i = 0; i < 4; ++i) {
      // Only the focused edit can hold untidied text; nameEdited trims it and fills a blank before
      // save reads groups_.
      if (names_[i]->hasFocus()) {
        nameEdited(i);
      }
    }
    // A failed save keeps the dialog open with its edits, so the user can try again or cancel.
    if (save()) {
      accept();
    }
  });
  // Cancel and close reject without calling save, so nothing moved or typed reaches the file.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(close, &QToolButton::clicked, this, &QDialog::reject);

  // retranslate runs before load: the names in groups_ are still empty, so it skips the name edits
  // and load fills them afterwards.
  retranslate();
  load();
  setFixedWidth(420);
}

void MusicWindow::load() {
  // The user data folder may not exist yet on a first start.
  std::string folderError;
  profiles::ensureFolder(profiles::userAudioFilePath().parent_path(), &folderError);
  const profiles::AudioLightFile::Result loaded = file_.Load();
  if (!loaded) {
    //% "The music colours could not be read: %1"
    shell::showMessageText(
        parentWidget(), qtTrId("music_file_failed_text").arg(QString::fromStdString(loaded.error)),
        false);
  }
  groups_ = file_.Styles();
  // A selection outside 0..3 in the file is clamped, e.g. 7 becomes 3 and -1 becomes 0.
  selected_ = std::clamp(file_.SelectedStyle(), 0, 3);
  for (int i = 0; i < 4; ++i) {
    const QSignalBlocker blocker(names_[i]);
    names_[i]->setText(shownName(i, groups_[i].name));
    tabs_[i]->setText(names_[i]->text());
  }
  selectGroup(selected_);
}

bool MusicWindow::save() {
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    file_.SetStyle(i, groups_[i]);
  }
  file_.SetSelectedStyle(selected_);
  const profiles::AudioLightFile::Result saved = file_.Save();
  if (!saved) {
    //% "The music colours could not be saved: %1"
    shell::showMessageText(
        this, qtTrId("music_save_failed_text").arg(QString::fromStdString(saved.error)), false);
    return false;
  }
  // The signal comes only after a successful write, so listeners get a colour that is already
  // saved.
  const profiles::AudioStyle& chosen = groups_[static_cast<std::size_t>(selected_)];
  emit musicColourChosen(chosen.red, chosen.green, chosen.blue);
  return true;
}

void MusicWindow::selectGroup(int group) {
  selected_ = std::clamp(group, 0, 3);
  tabs_[selected_]->setChecked(true);
  const profiles::AudioStyle& style = groups_[static_cast<std::size_t>(selected_)];
  const int components[3] = {style.red, style.green, style.blue};
  for (int c = 0; c < 3; ++c) {
    // Showing a stored value must not change it: only a moved slider writes.
    const QSignalBlocker blocker(sliders_[c]);
    // The slider shows the nearest step and the label the exact stored component: 130 sits on step
    // 5 and reads 130.
    sliders_[c]->setValue(stepOf(components[c]));
    sliderValues_[c]->setText(QString::number(components[c]));
  }
  swatch_->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #2e3340; "
                                        "border-radius: 6px;")
                             .arg(QColor(style.red, style.green, style.blue).name()));
}

void MusicWindow::sliderMoved(int component, int step) {
  profiles::AudioStyle& style = groups_[static_cast<std::size_t>(selected_)];
  // The step becomes an exact component: moving red to step 3 stores 85, replacing any finer value
  // read from the file.
  const auto value = static_cast<std::uint8_t>(componentOf(step));
  (component == 0 ? style.red : component == 1 ? style.green : style.blue) = value;
  // Calling selectGroup again refreshes the value label and swatch; its blocked setValue lands on
  // the same step, so this handler is not entered again.
  selectGroup(selected_);
}

void MusicWindow::nameEdited(int group) {
  QLineEdit* edit = names_[group];
  // A name made only of spaces becomes the default, e.g. the text of music_group_name_2 for group
  // 1.
  QString name = edit->text().trimmed();
  if (name.isEmpty()) {
    name = defaultName(group);
  }
  if (edit->text() != name) {
    edit->setText(name);
  }
  groups_[group].name = storedName(group, name);
  tabs_[group]->setText(name);
}

void MusicWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
  }
  QDialog::changeEvent(event);
}

void MusicWindow::retranslate() {
  //% "Music colours"
  title_->setText(qtTrId("music_window_title_text"));
  setWindowTitle(title_->text());
  //% "Colour of the chosen group"
  colourLabel_->setText(qtTrId("music_colour_label_text"));
  //% "Group names"
  namesLabel_->setText(qtTrId("music_names_label_text"));
  //% "What is playing"
  spectrumLabel_->setText(qtTrId("music_spectrum_label_text"));
  //% "Red"
  sliderNames_[0]->setText(qtTrId("audio_r_slider_text"));
  //% "Green"
  sliderNames_[1]->setText(qtTrId("audio_g_slider_text"));
  //% "Blue"
  sliderNames_[2]->setText(qtTrId("audio_b_slider_text"));
  //% "OK"
  ok_->setText(qtTrId("music_ok_btn_text"));
  //% "Cancel"
  cancel_->setText(qtTrId("music_cancel_btn_text"));
  //% "Close"
  close_->setToolTip(qtTrId("music_close_btn_tip"));
  for (int i = 0; i < 4; ++i) {
    if (groups_[static_cast<std::size_t>(i)].name.empty()) {
      continue;  // not read yet
    }
    const QSignalBlocker blocker(names_[i]);
    // Names pass through shownName again, so a default name switches to the new language while
    // names the user typed stay as they are.
    names_[i]->setText(shownName(i, groups_[static_cast<std::size_t>(i)].name));
    tabs_[i]->setText(names_[i]->text());
  }
}

}  // namespace zr::pages
