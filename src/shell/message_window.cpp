/*
 * Builds the modal message box and the free functions that open it, centre it and turn its exit
 * code into an answer. The window keeps the title and text as given, each with a flag saying
 * whether it is a text id, and retranslate resolves them again on every language change, so an
 * open box relabels itself. The buttons end the dialog with 1 for confirm, 0 for cancel or close,
 * and 2 for discard. showMessage and showMessageText turn every code except 1 into 0, while
 * askToSave maps all three. A process-wide interceptor, while set, answers in place of the window.
 */
#include "shell/message_window.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/dialog_frame.h"

namespace zr::shell {

namespace {

QString resolve(const QString& source, bool isId) {
  // qtTrId takes the id as UTF-8 bytes; plain text comes back untouched, so formatted texts are
  // never looked up as ids.
  return isId ? qtTrId(source.toUtf8().constData()) : source;
}

}  // namespace

MessageWindow::MessageWindow(QWidget* parent, const QString& text, bool textIsId, bool twoButtons)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      textSource_(text),
      textIsId_(textIsId) {
  setModal(true);
  const DialogFrame frame = buildDialogFrame(*this, QStringLiteral("msgwnd"));
  QFrame* panel = frame.panel;
  QVBoxLayout* layout = frame.layout;
  title_ = frame.title;
  title_->setObjectName(QStringLiteral("MessageTitle"));
  close_ = frame.close;

  text_ = new QLabel(panel);
  text_->setObjectName(QStringLiteral("MessageText"));
  text_->setWordWrap(true);
  // Plain text format, so characters that look like markup are shown literally.
  text_->setTextFormat(Qt::PlainText);
  text_->setMinimumWidth(320);
  text_->setContentsMargins(0, 0, 8, 0);
  layout->addWidget(text_, 1);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addStretch(1);
  cancel_ = new QPushButton(panel);
  cancel_->setObjectName(QStringLiteral("cancel_btn"));
  confirm_ = new QPushButton(panel);
  confirm_->setObjectName(QStringLiteral("confirm_btn"));
  confirm_->setProperty("role", QStringLiteral("primary"));
  confirm_->setDefault(true);
  cancel_->setAutoDefault(false);
  // A one-button box hides Cancel; makeSaveQuestion shows it again whatever twoButtons was.
  cancel_->setVisible(twoButtons);
  discard_ = new QPushButton(panel);
  discard_->setObjectName(QStringLiteral("discard_btn"));
  discard_->setAutoDefault(false);
  // Discard only appears after makeSaveQuestion, so plain boxes can only end with 0 or 1.
  discard_->hide();
  buttons->addWidget(cancel_);
  buttons->addWidget(discard_);
  buttons->addWidget(confirm_);
  layout->addLayout(buttons);

  connect(confirm_, &QPushButton::clicked, this, [this] { done(1); });
  connect(cancel_, &QPushButton::clicked, this, [this] { done(0); });
  connect(discard_, &QPushButton::clicked, this, [this] { done(2); });
  // The close button gives 0, the same as Cancel; Escape rejects the dialog, which is also 0.
  connect(close_, &QToolButton::clicked, this, [this] { done(0); });
  // Enter confirms from anywhere in the window; Tab reaches every button.
  setTabOrder(confirm_, discard_);
  setTabOrder(discard_, cancel_);
  setTabOrder(cancel_, close_);
  confirm_->setFocus();

  // Runs last because it labels every widget created above and then sizes the window to those
  // texts.
  retranslate();
  setMinimumWidth(400);
  setMaximumWidth(520);
}

void MessageWindow::setTitle(const QString& title, bool titleIsId) {
  titleSource_ = title;
  titleIsId_ = titleIsId;
  retranslate();
}

void MessageWindow::makeSaveQuestion() {
  saveQuestion_ = true;
  cancel_->show();
  discard_->show();
  retranslate();
}

void MessageWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) {
    retranslate();
  }
  QDialog::changeEvent(event);
}

void MessageWindow::retranslate() {
  //% "Notice"
  const QString defaultTitle = qtTrId("message_title_text");
  // An empty title source means the default title, which is resolved on each call, so it follows
  // language changes too.
  title_->setText(titleSource_.isEmpty() ? defaultTitle : resolve(titleSource_, titleIsId_));
  text_->setText(resolve(textSource_, textIsId_));
  if (saveQuestion_) {
    //% "Save"
    confirm_->setText(qtTrId("save_btn_text"));
    //% "Don't save"
    discard_->setText(qtTrId("discard_btn_text"));
  } else {
    //% "OK"
    confirm_->setText(qtTrId("confirm_btn_text"));
  }
  //% "Cancel"
  cancel_->setText(qtTrId("cancel_btn_text"));
  //% "Close"
  close_->setAccessibleName(qtTrId("close_btn_text"));
  close_->setToolTip(close_->accessibleName());
  // Texts change length between languages, so the size is recomputed after every relabel.
  adjustSize();
}

namespace {

int runMessage(MessageWindow& window, QWidget* parent) {
  window.adjustSize();
  // Centred on the owner, or on the screen without one.
  const QRect area = parent && parent->isVisible()
                         ? parent->window()->frameGeometry()
                         : (window.screen() ? window.screen()->availableGeometry() : QRect());
  if (area.isValid()) {
    // With the area's centre at (960,540) and the window's centre at (200,100), the top-left
    // corner goes to (760,440).
    window.move(area.center() - window.rect().center());
  }
  return window.exec();
}

MessageInterceptor& interceptor() {
  // One interceptor for the whole process, empty by default, so the window opens until a
  // replacement is set.
  static MessageInterceptor current;
  return current;
}

}  // namespace

void setMessageInterceptor(MessageInterceptor replacement) {
  interceptor() = std::move(replacement);
}

int showMessage(QWidget* parent, const char* textId, bool twoButtons) {
  if (interceptor()) {
    return interceptor()(QString::fromUtf8(textId), true, twoButtons);
  }
  MessageWindow window(parent, QString::fromUtf8(textId), true, twoButtons);
  return runMessage(window, parent) == 1 ? 1 : 0;
}

int showMessageText(QWidget* parent, const QString& text, bool twoButtons) {
  if (interceptor()) {
    return interceptor()(text, false, twoButtons);
  }
  MessageWindow window(parent, text, false, twoButtons);
  return runMessage(window, parent) == 1 ? 1 : 0;
}

SaveAnswer askToSave(QWidget* parent, const QString& text) {
  int answer = 0;
  if (interceptor()) {
    // The interceptor sees an ordinary two-button plain-text question; nothing tells it that this
    // is a save question.
    answer = interceptor()(text, false, true);
  } else {
    MessageWindow window(parent, text, false, true);
    window.makeSaveQuestion();
    answer = runMessage(window, parent);
  }
  // Any other value, from the window or the interceptor, counts as Cancel.
  return answer == 1 ? SaveAnswer::Save : answer == 2 ? SaveAnswer::Discard : SaveAnswer::Cancel;
}

}  // namespace zr::shell
