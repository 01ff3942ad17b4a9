#pragma once
// A row of a list of entries (shared lightings, available updates): it draws a one-pixel hot
// border while the pointer is over it and it is not selected (for update entries: not ticked),
// and reports activation and context-menu requests.

#include <QFrame>

class QCheckBox;
class QLabel;

namespace zr::controls {

class ListItem : public QFrame {
  Q_OBJECT

 public:
  // A row with a tick box (update entries) or without one (shared lightings).
  explicit ListItem(bool withTick, QWidget* parent = nullptr);

  QLabel* title() const { return title_; }
  QLabel* detail() const { return detail_; }
  QCheckBox* tick() const { return tick_; }

  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  // Whether the hot border is drawn now.
  bool showsHotBorder() const;

 signals:
  void activated();                   // "itemactivate"
  void menuRequested(QPoint global);  // "menu"

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  QLabel* title_;
  QLabel* detail_;
  QCheckBox* tick_ = nullptr;
  bool selected_ = false;
  bool hot_ = false;
};

}  // namespace zr::controls
