/*
 * Lays out the shared frame of the small dialogs: a margin-less outer layout holding one named
 * panel, whose own layout starts with a title row of a stretching label and a fixed close button.
 */
#include "shell/dialog_frame.h"

#include <QHBoxLayout>

#include "shell/dialog_style.h"

namespace zr::shell {

// Constructing a QVBoxLayout with the dialog as parent installs it as the dialog's layout, which
// is why the dialog must have none yet.
DialogFrame buildDialogFrame(QDialog& dialog, const QString& objectName, int spacing) {
  dialog.setObjectName(objectName);
  dialog.setStyleSheet(dialogStyleSheet(objectName));

  DialogFrame frame;
  auto* outer = new QVBoxLayout(&dialog);
  // No outer margins, so the panel fills the window and its border, drawn by the style sheet, is
  // the window's edge.
  outer->setContentsMargins(0, 0, 0, 0);
  frame.panel = new QFrame(&dialog);
  frame.panel->setObjectName(QStringLiteral("dialog_panel"));
  outer->addWidget(frame.panel);

  frame.layout = new QVBoxLayout(frame.panel);
  // Left margin 24 px, the other sides 16 px.
  frame.layout->setContentsMargins(24, 16, 16, 16);
  frame.layout->setSpacing(spacing);

  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  frame.title = new QLabel(frame.panel);
  frame.title->setProperty("role", QStringLiteral("title"));
  frame.close = new QToolButton(frame.panel);
  // The style sheet's QToolButton#closebtn rules match this object name.
  frame.close->setObjectName(QStringLiteral("closebtn"));
  frame.close->setText(QStringLiteral("\u2715"));
  frame.close->setFixedSize(24, 24);
  titleRow->addWidget(frame.title, 1);
  // The title takes the stretch, so the close button stays at the top right.
  titleRow->addWidget(frame.close, 0, Qt::AlignTop);
  frame.layout->addLayout(titleRow);
  return frame;
}

}  // namespace zr::shell
