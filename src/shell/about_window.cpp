/*
 * Builds the modal about dialog on the shared dialog frame: a painted program mark beside the
 * name, a description and the version label, with an OK button below. The constructor only creates
 * and wires the widgets. All visible text is set in retranslate(), which runs at the end of
 * construction and again on each LanguageChange. OK accepts the dialog and the frame's close
 * button rejects it.
 */
#include "shell/about_window.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/util/version_text.h"
#include "shell/dialog_frame.h"
#include "shell/shell_palette.h"

namespace zr::shell {

namespace {

// The program's mark, drawn so it is sharp at any scale: a key cap with an accent bar.
class ProgramMark : public QWidget {
 public:
  // The fixed 56×56 size is what the absolute offsets in paintEvent are laid out for.
  explicit ProgramMark(QWidget* parent) : QWidget(parent) { setFixedSize(56, 56); }

 protected:
  // The cap is inset 2 px to 52×52. Its top face is adjusted by (8,7,-8,-15), which places it at x
  // 10–46 and y 9–39, and "ZR" is centred on that face.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF cap = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setPen(QPen(colours::border, 1.5));
    p.setBrush(colours::raised);
    p.drawRoundedRect(cap, 10, 10);
    const QRectF top = cap.adjusted(8, 7, -8, -15);
    p.setPen(QPen(colours::border, 1));
    p.setBrush(colours::panel);
    p.drawRoundedRect(top, 6, 6);
    p.setPen(Qt::NoPen);
    p.setBrush(colours::accent);
    // The accent bar is 14 px in from each side of the cap (52-28 = 24 px wide), 4 px tall and 10
    // px above the cap's bottom edge.
    p.drawRoundedRect(QRectF(cap.left() + 14, cap.bottom() - 10, cap.width() - 28, 4), 2, 2);
    p.setPen(colours::text);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(15);
    p.setFont(font);
    p.drawText(top, Qt::AlignCenter, QStringLiteral("ZR"));
  }
};

}  // namespace

// The window is frameless because the title row and close button come from buildDialogFrame
// instead of the window manager.
AboutWindow::AboutWindow(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  setModal(true);
  // The object name "AboutWnd" is what the frame's style sheet selectors are scoped to.
  const DialogFrame frame = buildDialogFrame(*this, QStringLiteral("AboutWnd"));
  QFrame* panel = frame.panel;
  QVBoxLayout* layout = frame.layout;
  heading_ = frame.title;
  close_ = frame.close;

  auto* body = new QHBoxLayout;
  body->setSpacing(16);
  body->addWidget(new ProgramMark(panel), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(8);
  auto* name = new QLabel(QStringLiteral("ZR Keyboard"), panel);
  // The "role" property selects the style sheet's title, dim or primary rules.
  name->setProperty("role", QStringLiteral("title"));
  description_ = new QLabel(panel);
  description_->setWordWrap(true);
  description_->setProperty("role", QStringLiteral("dim"));
  version_ = new QLabel(panel);
  version_->setObjectName(QStringLiteral("software_ver_label"));
  version_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  texts->addWidget(name);
  texts->addWidget(description_);
  texts->addWidget(version_);
  body->addLayout(texts, 1);
  layout->addLayout(body);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  ok_ = new QPushButton(panel);
  ok_->setObjectName(QStringLiteral("confirm_btn"));
  ok_->setProperty("role", QStringLiteral("primary"));
  // As the default button, OK is triggered by Enter.
  ok_->setDefault(true);
  buttons->addWidget(ok_);
  layout->addLayout(buttons);

  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  // The close button rejects, the same as Escape.
  connect(close_, &QToolButton::clicked, this, &QDialog::reject);
  // Only the width is fixed; the height follows the content through adjustSize() in retranslate().
  setFixedWidth(440);
  ok_->setFocus();
  // Runs last because it writes into every label and button created above.
  retranslate();
}

QString AboutWindow::versionText() {
  return QString::fromStdString(util::buildVersionText());
}

void AboutWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
  }
  QDialog::changeEvent(event);
}

void AboutWindow::retranslate() {
  //% "About ZR Keyboard"
  heading_->setText(qtTrId("about_title_text"));
  // The window title copies the heading, so both change together on a language change.
  setWindowTitle(heading_->text());
  //% "Lighting, keys, macros and profiles for your keyboard, mouse, mouse pad and headset."
  description_->setText(qtTrId("about_description_text"));
  //% "Software version: "
  version_->setText(qtTrId("software_rev_text") + versionText());
  //% "OK"
  ok_->setText(qtTrId("confirm_btn_text"));
  //% "Close"
  close_->setAccessibleName(qtTrId("close_btn_text"));
  // The tooltip reuses the translated accessible name.
  close_->setToolTip(close_->accessibleName());
  // Translated texts differ in length and the description wraps, so the height is recomputed each
  // time.
  adjustSize();
}

}  // namespace zr::shell
