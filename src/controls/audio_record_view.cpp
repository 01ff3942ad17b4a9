/*
 * Draws the samples stored by setSamples as vertical level bars over a rounded panel; each new
 * sample list triggers a repaint, and barHeight turns each sample into a bar length.
 */
#include "controls/audio_record_view.h"

#include <QPainter>
#include <algorithm>

#include "controls/palette.h"

namespace zr::controls {

AudioRecordView::AudioRecordView(QWidget* parent) : QWidget(parent) {}

void AudioRecordView::setSamples(const QList<int>& samples) {
  samples_ = samples.mid(0, kMaxSamples);
  for (int& s : samples_) {
    s = std::clamp(s, 0, kFullScale);
  }
  update();
}

int AudioRecordView::barHeight(int sample, int height) {
  // Scales linearly through a 64-bit product, e.g. sample 4096 in a height of 56 gives 28 pixels;
  // the clamp keeps stray values inside the view.
  return static_cast<int>(static_cast<long long>(std::clamp(sample, 0, kFullScale)) * height /
                          kFullScale);
}

void AudioRecordView::paintEvent(QPaintEvent*) {
  using namespace palette;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(color(kBorder), 1));
  p.setBrush(color(kPanel));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kPanelRadius, kPanelRadius);
  const QRect inner = rect().adjusted(4, 4, -4, -4);
  p.setRenderHint(QPainter::Antialiasing, false);
  // Stops once the next bar would fall outside the inner rect, so a narrow view shows only the
  // first samples.
  for (int i = 0; i < samples_.size() && 2 * i < inner.width(); ++i) {
    const int h = barHeight(samples_[i], inner.height());
    if (h <= 0) {
      continue;
    }
    // Louder samples shade from the accent towards the warning colour.
    p.setPen(samples_[i] > kFullScale * 3 / 4 ? color(kWarning) : color(kAccent));
    const int x = inner.left() + 2 * i;
    // Covers exactly h pixels, up from the bottom row; the pen above turns to the warning colour
    // for samples over 6144.
    p.drawLine(x, inner.bottom() - h + 1, x, inner.bottom());
  }
}

}  // namespace zr::controls
