#pragma once
// CComboEditContainerElementUI: one row of the macro event list: two texts and an editable
// delay. Enter activates it ("return"), a click selects it (Ctrl toggles), a double click
// activates it, and a context request asks for the row's menu ("menu").

#include <QFrame>

class QLabel;
class QLineEdit;

namespace zr::controls {

class ComboEditRow : public QFrame {
  Q_OBJECT

 public:
  explicit ComboEditRow(QWidget* parent = nullptr);

  QLabel* text1() const { return text1_; }
  QLabel* text2() const { return text2_; }
  QLineEdit* delayEdit() const { return delay_; }

  void setSelected(bool selected);
  bool isSelected() const { return selected_; }

 signals:
  void returnPressed();  // "return"
  void itemClicked();    // "itemclick"
  void activated();      // double click
  void selectionToggled(bool selected);
  void menuRequested(QPoint global);  // "menu"

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QLabel* text1_;
  QLabel* text2_;
  QLineEdit* delay_;
  bool selected_ = false;
};

}  // namespace zr::controls
