#pragma once
// PlaceholderList: a list that, while it has no rows, draws a short hint in its empty area
// (what to do to fill it), so an empty list does not look broken. The hint is dim, centred and
// wrapped to the list's width; it disappears with the first row.

#include <QListWidget>
#include <QString>

namespace zr::controls {

class PlaceholderList : public QListWidget {
  Q_OBJECT
 public:
  explicit PlaceholderList(QWidget* parent = nullptr);

  void setPlaceholderText(const QString& text);
  QString placeholderText() const { return placeholder_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString placeholder_;
};

}  // namespace zr::controls
