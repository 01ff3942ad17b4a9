/*
 * Builds the pop-up background palette: a header with two checkable tabs, a stacked widget holding
 * a page of image thumbnails and a page of colour swatches, and a footer with the reset and custom
 * buttons. Every button ends in choose(), which emits skinChanged and writes the choice through
 * record_. The custom button first goes through chooser_ (a file dialog by default) and is checked
 * with skinStyleSheet before it is chosen. All visible texts are set in retranslate(), which runs
 * at the end of construction and again on each LanguageChange.
 */
#include "shell/skin_frame.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/message_window.h"
#include "shell/shell_palette.h"

namespace zr::shell {

namespace {

// Each selector is anchored on the object name "skinframe" that the constructor sets before
// applying this sheet, so the rules reach only the frame and the widgets inside it; %3 is used
// twice, for the label and for the button text.
QString frameStyleSheet() {
  using namespace colours;
  return QStringLiteral(
             "#skinframe { background: %1; border: 1px solid %2; border-radius: 6px; }"
             "#skinframe QLabel { color: %3; font-size: 10pt; font-weight: 600; }"
             "#skinframe QPushButton { background: %4; color: %3; border: 1px solid %2;"
             "  border-radius: 4px; padding: 5px 12px; font-size: 9pt; }"
             "#skinframe QPushButton:hover { border-color: %5; }"
             "#skinframe QPushButton:checked { background: %6; border-color: %6; }"
             "#skinframe QPushButton:focus, #skinframe QToolButton:focus { border: 1px solid %7; }"
             "#skinframe QToolButton { border: 1px solid %2; border-radius: 4px; padding: 0px; }"
             "#skinframe QToolButton:hover { border-color: %5; }")
      .arg(panel.name(), border.name(), text.name(), raised.name(), dimText.name(), accent.name(),
           focus.name());
}

// The icon size of a thumbnail; its button is fixed 2 px larger (114 x 80 becomes 114 x 82) so the
// 1 px border drawn by the frame sheet fits around the icon.
constexpr QSize kThumbnail(112, 80);
// The fixed size of one colour swatch; four of them make one row of the colour page.
constexpr QSize kSwatch(53, 44);

}  // namespace

// As a Qt::Popup window the frame closes itself when the user clicks outside it or presses Escape,
// which is how it goes away without a close button.
SkinFrame::SkinFrame(QWidget* parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("skinframe"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(frameStyleSheet());
  // The second filter ";;*" lets any file be picked, not only PNGs; whatever is picked is checked
  // later in chooseCustomImage, so the filter is only a convenience.
  chooser_ = [](QWidget* owner) {
    //% "Choose a background image"
    return QFileDialog::getOpenFileName(
        owner, qtTrId("skin_custom_dialog_title"),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        //% "PNG images (*.png)"
        qtTrId("skin_custom_filter_text") + QStringLiteral(";;*"));
  };

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(8);

  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  title_ = new QLabel(this);
  header->addWidget(title_, 1);
  imageTab_ = new QPushButton(this);
  imageTab_->setObjectName(QStringLiteral("skin_image"));
  colourTab_ = new QPushButton(this);
  colourTab_->setObjectName(QStringLiteral("skin_color"));
  auto* tabGroup = new QButtonGroup(this);
  // The group is exclusive, so at most one tab is checked; showTab also sets both states itself,
  // so a tab changed in code stays in step with the page shown.
  for (QPushButton* tab : {imageTab_, colourTab_}) {
    tab->setCheckable(true);
    tabGroup->addButton(tab);
    header->addWidget(tab);
  }
  layout->addLayout(header);

  tabs_ = new QStackedWidget(this);
  tabs_->setObjectName(QStringLiteral("skin_tab"));
  auto* imagePage = new QWidget(tabs_);
  auto* imageGrid = new QGridLayout(imagePage);
  imageGrid->setContentsMargins(0, 0, 0, 0);
  imageGrid->setSpacing(8);
  const QStringList images = builtInSkinImages();
  for (int i = 0; i < images.size(); ++i) {
    auto* thumb = new QToolButton(imagePage);
    thumb->setObjectName(QStringLiteral("skin_image_btn"));
    // The property only labels the button; the click handler uses the name captured in the lambda,
    // not this property.
    thumb->setProperty("skinImage", images[i]);
    thumb->setIcon(QIcon(skinImageFile(images[i])));
    thumb->setIconSize(kThumbnail);
    thumb->setFixedSize(kThumbnail + QSize(2, 2));
    connect(thumb, &QToolButton::clicked, this,
            [this, name = images[i]] { choose(SkinChoice::ofImage(name), true); });
    // Two thumbnails per row: the sixth image (i = 5) lands in row 2, column 1.
    imageGrid->addWidget(thumb, i / 2, i % 2);
    thumbnails_.append(thumb);
  }
  tabs_->addWidget(imagePage);

  auto* colourPage = new QWidget(tabs_);
  auto* colourGrid = new QGridLayout(colourPage);
  colourGrid->setContentsMargins(0, 0, 0, 0);
  colourGrid->setSpacing(8);
  // Aligned to the top left so a short last row of swatches is not stretched across the page.
  colourGrid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  const auto colourList = skinColours();
  for (int i = 0; i < static_cast<int>(colourList.size()); ++i) {
    const QColor colour = colourList[static_cast<std::size_t>(i)];
    auto* swatch = new QToolButton(colourPage);
    swatch->setObjectName(QStringLiteral("skin_color_btn"));
    swatch->setProperty("skinColour", colour);
    swatch->setFixedSize(kSwatch);
    // Each swatch paints its own colour with a sheet of its own; the border still comes from the
    // frame's QToolButton rule.
    swatch->setStyleSheet(QStringLiteral("QToolButton { background: %1; }").arg(colour.name()));
    connect(swatch, &QToolButton::clicked, this,
            [this, colour] { choose(SkinChoice::ofColour(colour), true); });
    // Four swatches per row: the seventh colour (i = 6) lands in row 1, column 2.
    colourGrid->addWidget(swatch, i / 4, i % 4);
    swatches_.append(swatch);
  }
  tabs_->addWidget(colourPage);
  layout->addWidget(tabs_);

  auto* footer = new QHBoxLayout;
  footer->setSpacing(8);
  reset_ = new QPushButton(this);
  reset_->setObjectName(QStringLiteral("skin_reset"));
  custom_ = new QPushButton(this);
  custom_->setObjectName(QStringLiteral("skin_Custom"));
  footer->addWidget(reset_);
  footer->addStretch(1);
  footer->addWidget(custom_);
  layout->addLayout(footer);

  connect(imageTab_, &QPushButton::clicked, this, [this] { showTab(0); });
  connect(colourTab_, &QPushButton::clicked, this, [this] { showTab(1); });
  // Reset is recorded like any other choice, so the record is overwritten with the default and not
  // merely left as it was.
  connect(reset_, &QPushButton::clicked, this, [this] { choose(SkinChoice::defaultSkin(), true); });
  connect(custom_, &QPushButton::clicked, this, &SkinFrame::chooseCustomImage);

  // The image page is shown first; retranslate() comes last because it ends with adjustSize(),
  // which must measure the finished texts.
  showTab(0);
  retranslate();
}

// The frame's parent is the button's top-level window, so it is owned by and deleted with that
// window; with a null button it has no parent and is shown where it already is.
SkinFrame* SkinFrame::open(QWidget* button) {
  auto* frame = new SkinFrame(button ? button->window() : nullptr);
  // Because the frame deletes itself on close, the returned pointer must not be kept past the
  // frame's closing.
  frame->setAttribute(Qt::WA_DeleteOnClose);
  frame->popUpBelow(button);
  return frame;
}

void SkinFrame::popUpBelow(QWidget* button) {
  // The size is settled before placing, so width() is final. Example: the button's bottom-right
  // corner at (500, 40) and a 300 px wide frame put the frame at (200, 40).
  adjustSize();
  if (button) {
    const QPoint corner = button->mapToGlobal(QPoint(button->width(), button->height()));
    move(corner.x() - width(), corner.y());
  }
  show();
  // Keyboard focus starts on the image tab so the frame can be worked from the keyboard at once.
  imageTab_->setFocus();
}

void SkinFrame::showTab(int index) {
  tabs_->setCurrentIndex(index);
  imageTab_->setChecked(index == 0);
  colourTab_->setChecked(index == 1);
}

// The signal goes out before the write, so the window follows the choice whether or not the record
// is written.
void SkinFrame::choose(const SkinChoice& choice, bool record) {
  emit skinChanged(choice);
  if (record) {
    record_.write(choice);
  }
}

void SkinFrame::chooseCustomImage() {
  // With no chooser set, the path is empty and the click is treated like a cancel.
  const QString path = chooser_ ? chooser_(this) : QString();
  if (path.isEmpty()) {
    return;  // cancelled: nothing changes
  }
  const SkinChoice choice = SkinChoice::ofImage(path);
  // The style sheet is made from a checked copy of the file: empty when the file is refused.
  if (skinStyleSheet(choice).isEmpty()) {
    //% "This file cannot be used as a background image."
    static const char* const kInvalidImage = QT_TRID_NOOP("skin_image_invalid_text");
    // A refused file leaves the current background and the record as they were, and the frame
    // stays open.
    showMessage(this, kInvalidImage, false);
    return;
  }
  choose(choice, true);
}

// Texts are refreshed first; the base class still gets the event afterwards.
void SkinFrame::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
  }
  QFrame::changeEvent(event);
}

void SkinFrame::retranslate() {
  //% "Background"
  title_->setText(qtTrId("skin_title_text"));
  //% "Images"
  imageTab_->setText(qtTrId("skin_image_text"));
  //% "Colours"
  colourTab_->setText(qtTrId("skin_color_text"));
  //% "Default"
  reset_->setText(qtTrId("skin_reset_text"));
  //% "Custom image…"
  custom_->setText(qtTrId("skin_custom_text"));
  // Tool tips are numbered from 1 in grid order; the accessible name repeats the tool tip so
  // screen readers hear the same text.
  for (int i = 0; i < thumbnails_.size(); ++i) {
    //% "Background %1"
    thumbnails_[i]->setToolTip(qtTrId("skin_image_name_text").arg(i + 1));
    thumbnails_[i]->setAccessibleName(thumbnails_[i]->toolTip());
  }
  for (int i = 0; i < swatches_.size(); ++i) {
    //% "Colour %1"
    swatches_[i]->setToolTip(qtTrId("skin_color_name_text").arg(i + 1));
    swatches_[i]->setAccessibleName(swatches_[i]->toolTip());
  }
  // Translated texts change the widths of the buttons and labels, so the frame is sized again.
  adjustSize();
}

}  // namespace zr::shell
