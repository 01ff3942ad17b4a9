#pragma once
// A chart of named values, as a pie with a legend, as a histogram of pillars, or as a smooth
// curve through the values over a fixed range (an equaliser's bands; setRange).

#include <QList>
#include <QString>
#include <QWidget>

namespace zr::controls {

class ChartView : public QWidget {
  Q_OBJECT

 public:
  enum class View { Pie, Histogram, Curve };
  struct Item {
    QString name;
    double value = 0;
  };

  explicit ChartView(QWidget* parent = nullptr);

  void setView(View view);
  View view() const { return view_; }
  void addItem(const QString& name, double value);
  void clear();
  const QList<Item>& items() const { return items_; }
  void setShowText(bool show);
  // The value range of the curve view (values outside are drawn at its edge).
  void setRange(double minimum, double maximum);

  // The span of each item's slice in sixteenths of a degree (QPainter's unit); negative values
  // count as 0 and an all-zero chart has no slices.
  static QList<int> sliceSpans(const QList<Item>& items);

  QSize sizeHint() const override { return {320, 200}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void paintPie(class QPainter& p, const QRectF& area);
  void paintHistogram(class QPainter& p, const QRectF& area);
  void paintCurve(class QPainter& p, const QRectF& area);

  View view_ = View::Pie;
  QList<Item> items_;
  bool showText_ = true;
  double minimum_ = -1;
  double maximum_ = 1;
};

}  // namespace zr::controls
