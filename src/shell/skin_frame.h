#pragma once
// The skin frame: a pop-up palette under the main window's "skinbtn" that changes the main
// window's background. Tabs "skin_image" and "skin_color" switch "skin_tab" between the image
// thumbnails ("skin_image_btn") and the colour swatches ("skin_color_btn"); "skin_reset" goes
// back to the theme's own background; "skin_Custom" takes a PNG chosen with a file dialog.
// Every choice is announced with skinChanged() and recorded in "main.ini". The frame closes
// when it loses the focus (a click elsewhere) or on Escape.

#include <QFrame>
#include <functional>

#include "shell/skin_choice.h"

class QAbstractButton;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace zr::shell {

class SkinFrame : public QFrame {
  Q_OBJECT
 public:
  explicit SkinFrame(QWidget* parent = nullptr);

  // Creates a frame that deletes itself when closed and shows it below `button` (its right
  // edge on the button's right edge).
  static SkinFrame* open(QWidget* button);
  void popUpBelow(QWidget* button);

  void setRecord(const SkinRecord& record) { record_ = record; }
  // Asks for the custom image; returns an empty path when the user cancels. A file dialog
  // unless replaced (tests).
  void setImageChooser(std::function<QString(QWidget*)> chooser) { chooser_ = std::move(chooser); }

 signals:
  void skinChanged(const zr::shell::SkinChoice& choice);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void choose(const SkinChoice& choice, bool record);
  void chooseCustomImage();
  void showTab(int index);
  void retranslate();

  SkinRecord record_;
  std::function<QString(QWidget*)> chooser_;
  QLabel* title_ = nullptr;
  QPushButton* imageTab_ = nullptr;
  QPushButton* colourTab_ = nullptr;
  QStackedWidget* tabs_ = nullptr;
  QPushButton* reset_ = nullptr;
  QPushButton* custom_ = nullptr;
  QList<QAbstractButton*> thumbnails_;
  QList<QAbstractButton*> swatches_;
};

}  // namespace zr::shell
