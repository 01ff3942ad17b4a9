#pragma once
// A level trace of the music input: one 1-pixel bar every 2 pixels, up to 500 samples, each
// sample 0-8192 filling the height.

#include <QList>
#include <QWidget>

namespace zr::controls {

class AudioRecordView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kMaxSamples = 500;
  static constexpr int kFullScale = 8192;

  explicit AudioRecordView(QWidget* parent = nullptr);

  // Samples past 500 are dropped; values are clamped to 0-8192.
  void setSamples(const QList<int>& samples);
  const QList<int>& samples() const { return samples_; }
  // Height in pixels of the bar of a sample in a view of the given height.
  static int barHeight(int sample, int height);

  QSize sizeHint() const override { return {500, 64}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<int> samples_;
};

}  // namespace zr::controls
