#pragma once
// DialogFrame: the frame every small window of the program shares — a frameless dialog holding
// one raised panel, a title row with the title label and a close button ("closebtn"), and the
// panel's layout for the window's own content below. The look comes from dialogStyleSheet().

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace zr::shell {

struct DialogFrame {
  QFrame* panel = nullptr;
  QVBoxLayout* layout = nullptr;  // the title row is its first item
  QLabel* title = nullptr;
  QToolButton* close = nullptr;
};

// Builds the frame into dialog (which must have no layout yet), gives the dialog its object
// name and style sheet, and returns the parts. spacing is the panel layout's spacing.
DialogFrame buildDialogFrame(QDialog& dialog, const QString& objectName, int spacing = 16);

}  // namespace zr::shell
