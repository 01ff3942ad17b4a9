/*
 * Builds the page of one device: a header row, a drawing of the device, and a tab bar over a
 * stacked widget whose last entry is always the information card. The constructor lays out only
 * the header, the tabs and that card. ensureBuilt later makes the drawing and the header control,
 * and each section is made from its SectionSpec when showSection or ensureSection first reaches
 * it, taking the place of an empty widget at the same index. refresh marks the device as read, has
 * every section already made read it again, and asks for a DeviceSummary; showSummary stores it
 * and retranslate renders it.
 */
#include "app/device_page.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "app/app_look.h"
#include "app/device_option_ui.h"
#include "controls/device_picture.h"
#include "controls/keyboard_picture.h"
#include "pages/device_operations.h"

namespace zr::app {
namespace {

// Sets the dynamic "role" property, which Qt style sheets can match with an attribute selector;
// the text stays empty until retranslate fills it.
QLabel* label(QWidget* parent, const char* role) {
  auto* l = new QLabel(parent);
  l->setProperty("role", QString::fromLatin1(role));
  return l;
}

// The switch has no default, so the final return covers a kind value outside the four listed.
const char* pageObjectName(DeviceKind kind) {
  switch (kind) {
    case DeviceKind::Keyboard:
      return "keyboard_device_page";
    case DeviceKind::Mouse:
      return "mouse_device_page";
    case DeviceKind::MousePad:
      return "mousepad_device_page";
    case DeviceKind::Headset:
      return "headset_device_page";
  }
  return "device_page";
}

}  // namespace

DevicePage::DevicePage(devices::CTarvixUSBDevice* model, DeviceKind kind, QWidget* parent)
    : QWidget(parent), model_(model), kind_(kind), edits_(new pages::ModelEdits(model, this)) {
  setObjectName(QString::fromLatin1(pageObjectName(kind)));

  title_ = label(this, "page_title");
  subtitle_ = label(this, "page_subtitle");

  sectionTabs_ = new QTabBar(this);
  sectionTabs_->setObjectName(QStringLiteral("device_function_tabs"));
  sectionTabs_->setDrawBase(false);
  sectionTabs_->setExpanding(false);
  sectionTabs_->setDocumentMode(true);
  sections_ = new QStackedWidget(this);
  sections_->setObjectName(QStringLiteral("device_function_switch"));
  // Connected before the first tab is added. The currentChanged(0) that QTabBar emits when it gets
  // its first tab reaches showSection, which returns at once because the page is not built yet.
  connect(sectionTabs_, &QTabBar::currentChanged, this, &DevicePage::showSection);
  infoCard_ = buildInfoCard();
  // The info card goes in at index 0 with an empty tab. addSection always inserts before the last
  // entry, so the card stays last in the stack, the tabs and sectionTitles_.
  sections_->addWidget(infoCard_);
  sectionTabs_->addTab(QString());
  //% "Device"
  sectionTitles_.push_back([] { return qtTrId("page_section_device_text"); });

  // One header row: the name, its connection beside it, and the profile control at the right;
  // the window is short, so every line saved goes to the sections.
  headerControls_ = new QHBoxLayout;
  headerControls_->setSpacing(8);
  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  header->addWidget(title_, 0, Qt::AlignBaseline);
  header->addWidget(subtitle_, 1, Qt::AlignBaseline);
  header->addLayout(headerControls_);

  auto* sectionColumn = new QVBoxLayout;
  sectionColumn->setSpacing(8);
  sectionColumn->addWidget(sectionTabs_);
  sectionColumn->addWidget(sections_, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 12, 24, 12);
  layout->setSpacing(8);
  layout->addLayout(header);
  // pictureLayout_ records where buildPicture will insert the drawing: the page's own column for
  // the keyboard, or the body row beside the sections otherwise.
  if (kind == DeviceKind::Keyboard) {
    // The keyboard is wide: its drawing spans the page above the sections (put in place by
    // buildPicture, after the header).
    pictureLayout_ = layout;
    layout->addLayout(sectionColumn, 3);
  } else {
    auto* body = new QHBoxLayout;
    body->setSpacing(24);
    pictureLayout_ = body;
    body->addLayout(sectionColumn, 3);
    layout->addLayout(body, 1);
  }
  // hasSummary_ is still false here, so the page first shows the reading text and dashes in every
  // value.
  retranslate();
}

void DevicePage::buildPicture() {
  if (kind_ == DeviceKind::Keyboard) {
    auto* keyboard = new controls::KeyboardPicture(this);
    keyboard->setFocusPolicy(Qt::NoFocus);  // a section that picks keys gives it focus
    // Applies any layout passed to setKeyboardLayout before the drawing existed.
    keyboard->setLayoutIndex(keyboardLayout_);
    picture_ = keyboard;
  } else {
    auto* device = new controls::DevicePicture(this);
    device->setKind(kind_);
    device->setFocusPolicy(Qt::NoFocus);
    picture_ = device;
  }
  picture_->setObjectName(QStringLiteral("device_picture"));
  if (kind_ == DeviceKind::Keyboard) {
    // Index 1 puts the drawing between the header (item 0) and the section column, with stretch 2
    // against the sections' 3.
    pictureLayout_->insertWidget(1, picture_, 2);  // after the header
  } else {
    // The drawing grows with the window, the sections first getting the room they need.
    picture_->setMinimumWidth(200);
    picture_->setMaximumWidth(420);
    picture_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Index 0 puts the drawing to the left of the section column in the body row, with stretch 1
    // against the sections' 3.
    pictureLayout_->insertWidget(0, picture_, 1);
  }
}

void DevicePage::setKeyboardLayout(int index) {
  keyboardLayout_ = index;
  // picture_ is null before the page is built and is not a KeyboardPicture for other kinds; in
  // both cases the cast yields null and the index is only stored.
  if (auto* keyboard = qobject_cast<controls::KeyboardPicture*>(picture_)) {
    keyboard->setLayoutIndex(index);
  }
}

void DevicePage::ensureBuilt() {
  if (built_) {
    return;
  }
  // built_ is set before the work below because showSection at the end returns early unless it is
  // already true.
  built_ = true;
  buildPicture();
  // Works on a copy: context_ itself never holds the drawing, and each build receives the drawing
  // as it is now.
  pages::PageContext context = context_;
  context.picture = picture_;
  if (headerBuilder_) {
    setHeaderControl(headerBuilder_(context, *this));
  }
  // Tab changes made before the page was built were ignored by showSection; this shows whichever
  // tab is current now.
  showSection(sectionTabs_->currentIndex());
}

QWidget* DevicePage::buildInfoCard() {
  auto* card = new QFrame(this);
  card->setObjectName(QStringLiteral("device_info_section"));
  card->setProperty("role", QStringLiteral("info_card"));
  linkName_ = label(card, "field_name");
  linkValue_ = label(card, "field_value");
  linkValue_->setObjectName(QStringLiteral("device_link_value"));
  idName_ = label(card, "field_name");
  idValue_ = label(card, "field_value");
  idValue_->setObjectName(QStringLiteral("device_usb_id_value"));
  firmwareName_ = label(card, "field_name");
  firmwareValue_ = label(card, "field_value");
  firmwareValue_->setObjectName(QStringLiteral("device_firmware_value"));
  infoName_ = label(card, "field_name");
  infoValue_ = label(card, "field_mono");
  infoValue_->setObjectName(QStringLiteral("device_info_value"));
  // Wrapping is off because the hex text arrives already broken into lines of bytesPerLine bytes.
  infoValue_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  infoValue_->setWordWrap(false);

  auto* grid = new QGridLayout(card);
  grid->setContentsMargins(16, 16, 16, 16);
  grid->setHorizontalSpacing(24);
  grid->setVerticalSpacing(8);
  grid->addWidget(linkName_, 0, 0);
  grid->addWidget(linkValue_, 0, 1);
  grid->addWidget(idName_, 1, 0);
  grid->addWidget(idValue_, 1, 1);
  grid->addWidget(firmwareName_, 2, 0);
  grid->addWidget(firmwareValue_, 2, 1);
  grid->addWidget(infoName_, 3, 0, Qt::AlignTop);
  grid->addWidget(infoValue_, 3, 1);
  grid->setColumnStretch(1, 1);
  // The empty row 4 takes the spare height, keeping the four rows packed at the top.
  grid->setRowStretch(4, 1);
  return card;
}

int DevicePage::addSection(SectionSpec spec) {
  // Sections go before the device information, which stays last. Until it is made, an empty
  // stand-in holds the section's place.
  const int index = sections_->count() - 1;
  auto* standIn = new QWidget(sections_);
  // The Ignored policy makes the empty widget ask for no room in the stack.
  standIn->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  sections_->insertWidget(index, standIn);
  sectionTitles_.insert(sectionTitles_.begin() + index, spec.title);
  specs_.push_back(std::move(spec));
  sectionTabs_->insertTab(index, sectionTitles_[index]());
  // setCurrentIndex emits currentChanged only when the index actually changes. For that reason a
  // page that is already built calls showSection(0) directly, so the first section is made and
  // sized.
  sectionTabs_->setCurrentIndex(0);
  if (built_) {
    showSection(0);
  }
  return index;
}

pages::DeviceSection* DevicePage::ensureSection(int index) {
  // Bounding by specs_ excludes the info card, whose index equals specs_.size(), so that index
  // yields null.
  if (index < 0 || index >= static_cast<int>(specs_.size())) {
    return nullptr;
  }
  QWidget* standIn = sections_->widget(index);
  if (auto* made = qobject_cast<pages::DeviceSection*>(standIn)) {
    return made;
  }
  pages::PageContext context = context_;
  context.picture = picture_;
  const SectionSpec& spec = specs_[static_cast<std::size_t>(index)];
  pages::DeviceSection* section = spec.build(context, *this);
  section->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  // Checked before the insertion, while the empty widget is still the stack's current widget.
  const bool shown = sections_->currentWidget() == standIn;
  // The new section goes in at index, pushing the empty widget to index+1. It becomes current
  // before the empty widget is removed, so removing the old current widget never makes the stack
  // fall back to another section.
  sections_->insertWidget(index, section);
  if (shown) {
    sections_->setCurrentWidget(section);
  }
  sections_->removeWidget(standIn);
  // removeWidget only detaches the widget, so it is deleted here.
  delete standIn;
  // Made after the device was read: it reads now, as the sections made at the start did then.
  if (deviceRead_) {
    section->deviceRefreshed();
  }
  return section;
}

pages::DeviceSection* DevicePage::ensureSection(const QString& objectName) {
  for (std::size_t i = 0; i < specs_.size(); ++i) {
    if (specs_[i].objectName == objectName) {
      // The page is built first so the drawing already exists when it is put into the section's
      // context.
      ensureBuilt();
      return ensureSection(static_cast<int>(i));
    }
  }
  return nullptr;
}

void DevicePage::showSection(int index) {
  if (!built_) {
    return;  // the tab's choice is kept; ensureBuilt shows it
  }
  // For the info card's index this returns null and makes nothing, which is harmless.
  ensureSection(index);
  sections_->setCurrentIndex(index);
  // Only the shown section asks for room: the others would make the page as tall as the
  // tallest of them.
  for (int i = 0; i < sections_->count(); ++i) {
    QWidget* section = sections_->widget(i);
    section->setSizePolicy(i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                           i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored);
  }
  if (kind_ == DeviceKind::Keyboard) {
    const auto* section = qobject_cast<const pages::DeviceSection*>(sections_->currentWidget());
    // The info card is not a DeviceSection, so the keyboard drawing is hidden while the card is
    // shown.
    picture_->setVisible(section != nullptr && section->usesDrawing());
  }
  // Makes the enclosing layout take in the size policies just changed.
  sections_->updateGeometry();
}

void DevicePage::setHeaderControl(QWidget* control) {
  headerControl_ = control;
  control->setParent(this);
  headerControls_->addWidget(control, 0, Qt::AlignVCenter);
  // Reading order: the header's controls, then the section tabs, then the section.
  QWidget* last = control;
  // Follows the focus chain for as long as it stays inside the control's subtree, which finds the
  // control's last widget. If the control has no children, last stays the control itself.
  for (QWidget* w = control->nextInFocusChain(); control->isAncestorOf(w);
       w = w->nextInFocusChain()) {
    last = w;
  }
  QWidget::setTabOrder(last, sectionTabs_);
}

void DevicePage::setRuleHolder(const QString& program) {
  ruleHolder_ = program;
  if (ruleText_ == nullptr) {
    // Made on the first call and kept afterwards. Later calls only change its text and visibility,
    // and an empty program hides it through retranslate.
    ruleText_ = new QLabel(this);
    ruleText_->setObjectName(QStringLiteral("device_profile_rule_text"));
    ruleText_->setProperty("role", QStringLiteral("dim"));
    ruleText_->setTextFormat(Qt::PlainText);
    headerControls_->insertWidget(0, ruleText_, 0, Qt::AlignVCenter);
  }
  retranslate();
}

QStringList DevicePage::sectionNames() const {
  QStringList names;
  for (const SectionSpec& spec : specs_) {
    names << spec.objectName;
  }
  // The card's name comes last, so the list positions equal tab indexes.
  names << infoCard_->objectName();
  return names;
}

bool DevicePage::selectSection(const QString& objectName) {
  const QStringList names = sectionNames();
  const int index = static_cast<int>(names.indexOf(objectName));
  if (index < 0) {
    return false;
  }
  // Building first means the currentChanged signal from setCurrentIndex makes and shows the
  // section. If the tab was already current, the showSection inside ensureBuilt has made it
  // instead.
  ensureBuilt();
  sectionTabs_->setCurrentIndex(index);
  return true;
}

void DevicePage::refresh() {
  // Set before the loop and the query, so a section made after this point reads the device at
  // once.
  deviceRead_ = true;
  for (int i = 0; i < sections_->count(); ++i) {
    if (auto* section = qobject_cast<pages::DeviceSection*>(sections_->widget(i))) {
      section->deviceRefreshed();
    }
  }
  pages::DeviceOperations::query<DeviceSummary>(model_, readDeviceSummary, this,
                                                [this](DeviceSummary s) { showSummary(s); });
}

void DevicePage::deviceLeft() {
  // Sections made after this point no longer read at creation, until the next refresh.
  deviceRead_ = false;
  for (int i = 0; i < sections_->count(); ++i) {
    if (auto* section = qobject_cast<pages::DeviceSection*>(sections_->widget(i))) {
      section->deviceLeft();
    }
  }
}

void DevicePage::settleUnsaved(std::function<void(bool proceed)> then) {
  settleFrom(0, std::move(then));
}

void DevicePage::settleFrom(int section, std::function<void(bool proceed)> then) {
  // Only sections already made are asked; tabs not yet made have no edits to settle. The loop ends
  // at the info card.
  for (; section < sections_->count(); ++section) {
    if (auto* s = qobject_cast<pages::DeviceSection*>(sections_->widget(section))) {
      // The answer may come later, after the page is gone. In that case then receives the answer
      // directly and the page is not touched.
      QPointer<DevicePage> self(this);
      s->settleUnsaved([self, section, then](bool proceed) {
        DevicePage* page = self.data();
        if (!proceed || page == nullptr) {
          then(proceed);
          return;
        }
        // Continues with the next tab after the one that agreed. When no further made section
        // remains, the loop reaches then(true).
        page->settleFrom(section + 1, then);
      });
      return;
    }
  }
  then(true);
}

void DevicePage::showSummary(const DeviceSummary& summary) {
  summary_ = summary;
  hasSummary_ = true;
  retranslate();
  // Emitted after the labels hold the new values.
  emit summaryShown();
}

void DevicePage::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
  }
  QWidget::changeEvent(event);
}

void DevicePage::retranslate() {
  // Sub-kind 0 is used for every kind, so a mouse pad's title does not depend on its sub-kind.
  title_->setText(deviceName(kind_, 0));
  if (ruleText_ != nullptr) {
    //% "by rule: %1"
    ruleText_->setText(ruleHolder_.isEmpty() ? QString()
                                             : qtTrId("device_profile_rule_text").arg(ruleHolder_));
    ruleText_->setVisible(!ruleHolder_.isEmpty());
  }
  for (std::size_t i = 0; i < sectionTitles_.size(); ++i) {
    // Each tab's title function is called again, which gives its text in the current language.
    sectionTabs_->setTabText(static_cast<int>(i), sectionTitles_[i]());
  }
  //% "Connection"
  linkName_->setText(qtTrId("page_link_name_text"));
  //% "USB ID"
  idName_->setText(qtTrId("page_usb_id_name_text"));
  //% "Firmware"
  firmwareName_->setText(qtTrId("page_firmware_name_text"));
  //% "Device information"
  infoName_->setText(qtTrId("page_device_info_name_text"));

  if (!hasSummary_) {
    //% "Reading the device…"
    subtitle_->setText(qtTrId("page_reading_text"));
    linkValue_->setText(QStringLiteral("—"));
    idValue_->setText(QStringLiteral("—"));
    firmwareValue_->setText(QStringLiteral("—"));
    infoValue_->setText(QStringLiteral("—"));
    return;
  }
  QString link;
  if (!summary_.opened) {
    //% "Not connected"
    link = qtTrId("page_link_none_text");
  } else if (summary_.receiver) {
    //% "2.4 GHz receiver"
    link = qtTrId("page_link_receiver_text");
  } else {
    //% "USB cable"
    link = qtTrId("page_link_cable_text");
  }
  linkValue_->setText(link);
  // The subtitle beside the name repeats the connection kind.
  subtitle_->setText(link);
  idValue_->setText(usbIdText(summary_.vendorId, summary_.productId));
  firmwareValue_->setText(firmwareText(summary_.firmware));
  // The keyboard's card spans the page under its picture; the others stand beside a picture,
  // narrower but with room below, so their bytes go on shorter lines.
  const std::size_t bytesPerLine = kind_ == DeviceKind::Keyboard ? 17 : 12;
  //% "Not available"
  const QString none = qtTrId("page_device_info_none_text");
  infoValue_->setText(summary_.info.empty() ? none : infoHexText(summary_.info, bytesPerLine));
}

}  // namespace zr::app
