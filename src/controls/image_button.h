#pragma once
// CHandImgButtonUI: a picture button (a skin or a profile picture) with a delete mark that
// shows while the pointer is over it. Releasing on the mark reports a delete, not a click.

#include <QAbstractButton>
#include <QPixmap>

namespace zr::controls {

class ImageButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit ImageButton(QWidget* parent = nullptr);

  void setImage(const QPixmap& image);
  void setDeleteEnabled(bool enabled);
  bool deleteEnabled() const { return deleteEnabled_; }
  // The delete mark: a 20-pixel square whose left edge is 30 pixels left of the right edge
  // and whose top is 29 pixels above the bottom.
  QRect deleteArea() const;

  QSize sizeHint() const override { return {120, 80}; }

 signals:
  void deleteClicked();  // "click_handdelete"

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  QPixmap image_;
  bool deleteEnabled_ = true;
  bool overDelete_ = false;
};

// CHandImgSelectButtonUI: a picture larger than its box, panned by dragging; a picture that fits
// does not move.
class PannableImage : public QWidget {
  Q_OBJECT

 public:
  explicit PannableImage(QWidget* parent = nullptr);

  void setImage(const QPixmap& image);
  // The part of the picture shown, in the picture's own pixels.
  QRect source() const { return source_; }

  QSize sizeHint() const override { return {200, 140}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void clampSource();

  QPixmap image_;
  QRect source_;
  bool dragging_ = false;
  QPoint last_;
};

}  // namespace zr::controls
