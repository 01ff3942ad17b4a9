#pragma once
// The about window: the program's name, what it does and the version of this build
// ("software_ver_label": the "software_rev_text" label followed by the version). Modal, one
// at a time (the main window keeps it while it is open), closed with "closebtn", the OK
// button, Escape or Enter. Relabels itself on a language change.

#include <QDialog>

class QLabel;
class QPushButton;
class QToolButton;

namespace zr::shell {

class AboutWindow : public QDialog {
  Q_OBJECT
 public:
  explicit AboutWindow(QWidget* parent = nullptr);

  // The version the build was made with, as everywhere: "V1.0.0.0".
  static QString versionText();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();

  QLabel* heading_ = nullptr;
  QLabel* description_ = nullptr;
  QLabel* version_ = nullptr;
  QPushButton* ok_ = nullptr;
  QToolButton* close_ = nullptr;
};

}  // namespace zr::shell
