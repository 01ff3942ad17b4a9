#pragma once
// LitPlate: the keyboard drawing's opaque inside with every key lit in its colour, composed in
// one pass per changed key instead of the general painter's four passes over the whole plate
// (caps, the light's fill, the light mask, the legends).
//
// What a lit pixel shows is linear in its LED's colour c: with the plate's unlit pixel B, the
// share m of the light it takes (the light mask) and the lit legend's premultiplied pixel L of
// alpha l, the general path gives L + (c·m + B·(1 − m))·(1 − l) = Q + w·c, where
// Q = L + B·(1 − m)·(1 − l) and w = m·(1 − l) depend on the pixel only. Both are worked out once
// per size and legend text; a frame then costs one multiply-add per channel for each pixel of a
// key whose colour changed. An unlit key shows the plate with its dim legend (U), copied.
//
// Only keys at full brightness (alpha 255, as the live preview gives them) or dark (alpha 0 or
// no colour) are composed here; lit() says which ones, and the drawing paints the others, and
// every key with a mark, a selection or the pointer on it, the general way.

#include <QColor>
#include <QImage>
#include <QPolygonF>
#include <QRect>
#include <span>
#include <vector>

namespace zr::controls {

class LitPlate {
 public:
  struct Layers {
    const QImage* board = nullptr;       // the plate with every cap unlit (premultiplied ARGB)
    const QImage* mask = nullptr;        // the light's share per pixel, as alpha, same pixels
    const QImage* litLegends = nullptr;  // legend layers in the widget's pixels
    const QImage* dimLegends = nullptr;
    QPoint legendOffset;  // the board's top-left in the legend layers' pixels
    QRect inside;         // the opaque part of the board, in the board's pixels
  };
  // Per key: the pixels it owns (its cap's outline in the board's pixels) and its legend's
  // rectangle (board pixels; empty when it has none).
  struct KeyShape {
    QPolygonF cap;
    QRect legend;
  };

  // Works out the per-pixel terms; false (and nothing to compose) when a layer is missing or the
  // inside is not within the board.
  bool build(const Layers& layers, std::span<const KeyShape> keys);
  void clear();
  bool built() const { return !frame_.isNull(); }

  // A colour this class composes: dark, or lit at full brightness.
  static bool composes(const QColor& colour);

  // Brings the frame up to date for the keys' colours (index as in build; keys whose colour
  // composes() rejects keep what they showed) and returns it: the inside, in the board's pixels
  // from inside.topLeft().
  const QImage& frame(std::span<const QColor> colours);
  // Keys composed again by the last frame() call (the benchmark and tests read it).
  int lastComposed() const { return lastComposed_; }

 private:
  struct Span {
    int y;
    int x0;
    int x1;  // one past the last pixel
  };
  void composeKey(std::size_t key, const QColor& colour);

  QImage lit_;                  // Q per pixel (RGB32)
  QImage unlit_;                // U per pixel (RGB32)
  QImage weight_;               // w per pixel (Grayscale8)
  QImage frame_;                // what the inside shows now (RGB32)
  uchar* frameBits_ = nullptr;  // frame_'s pixels while frame() composes
  qsizetype frameLine_ = 0;
  std::vector<std::vector<Span>> spans_;  // per key, in the inside's pixels
  std::vector<QColor> shown_;             // per key, the colour composed into the frame
  int lastComposed_ = 0;
};

}  // namespace zr::controls
