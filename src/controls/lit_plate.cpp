#include "controls/lit_plate.h"

#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zr::controls {
namespace {

// v / 255, rounded, for v up to 255 x 255.
inline unsigned div255(unsigned v) {
  v += 128;
  return (v + (v >> 8)) >> 8;
}

// A pixel of an optional layer (transparent outside it).
// The colour (red and blue as rb, green as g) times share / 255 per channel, as an opaque
// pixel's channels (alpha 0, so it adds to a pixel without touching its alpha).
inline std::uint32_t scaled(std::uint32_t rb, std::uint32_t g, std::uint32_t share) {
  std::uint32_t t = rb * share + 0x00800080U;
  t = ((t + ((t >> 8) & 0x00ff00ffU)) >> 8) & 0x00ff00ffU;
  std::uint32_t u = g * share + 0x80U;
  u = ((u + (u >> 8)) >> 8) & 0xffU;
  return t | u << 8;
}

// Channel-wise sum, each channel at most 255 (the terms are rounded, so their sum may pass it
// by one).
inline std::uint32_t addSaturated(std::uint32_t a, std::uint32_t b) {
  std::uint32_t rb = (a & 0x00ff00ffU) + (b & 0x00ff00ffU);
  std::uint32_t g = ((a >> 8) & 0x00ff00ffU) + ((b >> 8) & 0x00ff00ffU);
  rb |= 0x01000100U - ((rb >> 8) & 0x00010001U);
  g |= 0x01000100U - ((g >> 8) & 0x00010001U);
  return (rb & 0x00ff00ffU) | (g & 0x00ff00ffU) << 8;
}

inline QRgb pixelOf(const QImage* image, int x, int y) {
  if (image == nullptr || x < 0 || y < 0 || x >= image->width() || y >= image->height()) {
    return 0;
  }
  return reinterpret_cast<const QRgb*>(image->constScanLine(y))[x];
}

}  // namespace

bool LitPlate::composes(const QColor& colour) {
  return !colour.isValid() || colour.alpha() == 0 || colour.alpha() == 255;
}

void LitPlate::clear() {
  lit_ = unlit_ = weight_ = frame_ = QImage();
  spans_.clear();
  shown_.clear();
}

bool LitPlate::build(const Layers& layers, std::span<const KeyShape> keys) {
  clear();
  if (layers.board == nullptr || layers.mask == nullptr || layers.inside.isEmpty() ||
      layers.mask->size() != layers.board->size() ||
      !layers.board->rect().contains(layers.inside)) {
    return false;
  }
  constexpr auto kFormat = QImage::Format_ARGB32_Premultiplied;
  const QImage board = layers.board->convertToFormat(kFormat);
  const QImage mask = layers.mask->convertToFormat(kFormat);
  QImage litLegends;
  QImage dimLegends;
  if (layers.litLegends != nullptr) {
    litLegends = layers.litLegends->convertToFormat(kFormat);
  }
  if (layers.dimLegends != nullptr) {
    dimLegends = layers.dimLegends->convertToFormat(kFormat);
  }
  const QRect inside = layers.inside;
  const int width = inside.width();
  const int height = inside.height();
  lit_ = QImage(width, height, QImage::Format_RGB32);
  unlit_ = QImage(width, height, QImage::Format_RGB32);
  weight_ = QImage(width, height, QImage::Format_Grayscale8);
  for (int y = 0; y < height; ++y) {
    const auto* b = reinterpret_cast<const QRgb*>(board.constScanLine(inside.y() + y)) + inside.x();
    const auto* m = reinterpret_cast<const QRgb*>(mask.constScanLine(inside.y() + y)) + inside.x();
    auto* q = reinterpret_cast<QRgb*>(lit_.scanLine(y));
    auto* u = reinterpret_cast<QRgb*>(unlit_.scanLine(y));
    uchar* w = weight_.scanLine(y);
    const int ly = layers.legendOffset.y() + inside.y() + y;
    for (int x = 0; x < width; ++x) {
      const int lx = layers.legendOffset.x() + inside.x() + x;
      const QRgb lit = pixelOf(litLegends.isNull() ? nullptr : &litLegends, lx, ly);
      const QRgb dim = pixelOf(dimLegends.isNull() ? nullptr : &dimLegends, lx, ly);
      const unsigned share = qAlpha(m[x]);
      const unsigned clear = 255 - qAlpha(lit);  // what the lit legend lets through
      const unsigned dimClear = 255 - qAlpha(dim);
      const unsigned rest = div255((255 - share) * clear);  // of the unlit plate, under light
      const auto channel = [&](auto part) {
        return std::pair{std::min(255U, part(lit) + div255(part(b[x]) * rest)),
                         std::min(255U, part(dim) + div255(part(b[x]) * dimClear))};
      };
      const auto [qr, ur] = channel([](QRgb p) { return static_cast<unsigned>(qRed(p)); });
      const auto [qg, ug] = channel([](QRgb p) { return static_cast<unsigned>(qGreen(p)); });
      const auto [qb, ub] = channel([](QRgb p) { return static_cast<unsigned>(qBlue(p)); });
      q[x] = qRgb(static_cast<int>(qr), static_cast<int>(qg), static_cast<int>(qb));
      u[x] = qRgb(static_cast<int>(ur), static_cast<int>(ug), static_cast<int>(ub));
      w[x] = static_cast<uchar>(div255(share * clear));
    }
  }

  // Which key each pixel belongs to: the last cap that covers it (caps do not overlap but for
  // an antialiased edge pixel at the smallest sizes), then a legend's pixels that no cap covers.
  std::vector<int> owner(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), -1);
  const auto at = [&](int x, int y) -> int& {
    return owner[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)];
  };
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const QRect bounds = keys[k].cap.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1) & inside;
    if (bounds.isEmpty()) {
      continue;
    }
    QImage coverage(bounds.size(), QImage::Format_Alpha8);
    coverage.fill(0);
    QPainter painter(&coverage);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.translate(-bounds.topLeft());
    painter.drawPolygon(keys[k].cap);
    painter.end();
    for (int y = 0; y < bounds.height(); ++y) {
      const uchar* line = coverage.constScanLine(y);
      for (int x = 0; x < bounds.width(); ++x) {
        if (line[x] != 0) {
          at(bounds.x() - inside.x() + x, bounds.y() - inside.y() + y) = static_cast<int>(k);
        }
      }
    }
  }
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const QRect legend = keys[k].legend & inside;
    for (int y = legend.top(); y <= legend.bottom() && !legend.isEmpty(); ++y) {
      for (int x = legend.left(); x <= legend.right(); ++x) {
        int& o = at(x - inside.x(), y - inside.y());
        if (o < 0) {
          o = static_cast<int>(k);
        }
      }
    }
  }
  spans_.assign(keys.size(), {});
  for (int y = 0; y < height; ++y) {
    int x = 0;
    while (x < width) {
      const int o = at(x, y);
      int end = x + 1;
      while (end < width && at(end, y) == o) {
        ++end;
      }
      if (o >= 0) {
        spans_[static_cast<std::size_t>(o)].push_back(Span{y, x, end});
      }
      x = end;
    }
  }
  frame_ = unlit_.copy();
  shown_.assign(keys.size(), QColor());
  return true;
}

void LitPlate::composeKey(std::size_t key, const QColor& colour) {
  const bool on = colour.isValid() && colour.alpha() > 0;
  // The colour's red and blue in the low bytes of two 16-bit lanes, green apart: a pixel's
  // three channels then take two multiplications.
  const auto rgb = static_cast<std::uint32_t>(colour.rgb());
  const std::uint32_t rb = rgb & 0x00ff00ffU;
  const std::uint32_t g = (rgb >> 8) & 0x000000ffU;
#if defined(__SSE2__)
  // Two pixels' channels in 16-bit lanes (alpha 0).
  const auto red = static_cast<short>(colour.red());
  const auto green = static_cast<short>(colour.green());
  const auto blue = static_cast<short>(colour.blue());
  const __m128i lanes = _mm_set_epi16(0, red, green, blue, 0, red, green, blue);
#endif
  for (const Span& s : spans_[key]) {
    auto* out = reinterpret_cast<QRgb*>(frameBits_ + s.y * frameLine_);
    if (!on) {
      const auto* u = reinterpret_cast<const QRgb*>(unlit_.constScanLine(s.y));
      std::memcpy(out + s.x0, u + s.x0, static_cast<std::size_t>(s.x1 - s.x0) * sizeof(QRgb));
      continue;
    }
    const auto* q = reinterpret_cast<const QRgb*>(lit_.constScanLine(s.y));
    const uchar* w = weight_.constScanLine(s.y);
    int x = s.x0;
#if defined(__SSE2__)
    // Four pixels at a time: the colour times each pixel's share in 16-bit lanes, rounded down
    // to bytes, added to Q with saturation.
    for (; x + 4 <= s.x1; x += 4) {
      std::uint32_t shares = 0;
      std::memcpy(&shares, w + x, sizeof(shares));
      const __m128i zero = _mm_setzero_si128();
      __m128i each = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(shares)), zero);
      each = _mm_unpacklo_epi16(each, each);                // w0 w0 w1 w1 w2 w2 w3 w3
      const __m128i low = _mm_unpacklo_epi32(each, each);   // pixels 0 and 1, every channel
      const __m128i high = _mm_unpackhi_epi32(each, each);  // pixels 2 and 3
      const auto divide = [](__m128i v) {                   // v / 255, rounded, per 16-bit lane
        v = _mm_add_epi16(v, _mm_set1_epi16(128));
        return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
      };
      const __m128i light = _mm_packus_epi16(divide(_mm_mullo_epi16(lanes, low)),
                                             divide(_mm_mullo_epi16(lanes, high)));
      const __m128i base = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + x));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_adds_epu8(base, light));
    }
#endif
    for (; x < s.x1; ++x) {
      out[x] = addSaturated(q[x], scaled(rb, g, w[x]));
    }
  }
}

const QImage& LitPlate::frame(std::span<const QColor> colours) {
  lastComposed_ = 0;
  frameBits_ = nullptr;
  const std::size_t count = std::min(colours.size(), spans_.size());
  for (std::size_t k = 0; k < count; ++k) {
    const QColor& colour = colours[k];
    if (!composes(colour) || colour == shown_[k]) {
      continue;
    }
    if (frameBits_ == nullptr) {
      // Once per frame: the non-const pixel access checks whether the image is shared (the
      // painter that drew it last may still hold it).
      frameBits_ = frame_.bits();
      frameLine_ = frame_.bytesPerLine();
    }
    composeKey(k, colour);
    shown_[k] = colour;
    ++lastComposed_;
  }
  return frame_;
}

}  // namespace zr::controls
