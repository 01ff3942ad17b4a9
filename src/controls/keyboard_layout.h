#pragma once
// A physical keyboard layout: where each key position (0-125) sits, in key units (1 = the width
// of a letter key). Layouts are data files (":/zr/layouts/*.json"), one per physical layout;
// each names the layout indices (the language's index, 0-7) it serves.

#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace zr::controls {

struct KeyShape {
  int position = -1;
  QRectF rect;   // the key's main rectangle
  QRectF extra;  // a second rectangle for stepped keys (an L-shaped Enter); empty otherwise
  QPainterPath outline(qreal inset, qreal radius) const;  // in key units
  QRectF bounds() const { return extra.isEmpty() ? rect : rect.united(extra); }
};

struct KeyboardLayout {
  static constexpr int kPositions = 126;
  static constexpr int kMaxLayoutIndex = 7;

  QString name;
  QList<int> layoutIndices;
  QSizeF size;  // key units
  QList<KeyShape> keys;

  const KeyShape* key(int position) const;

  // Parses a layout file. Rejects the whole file (nullopt, *error says why) on a position
  // outside 0-125 or given twice, a key of no or negative size, or a key outside the board.
  static std::optional<KeyboardLayout> parse(const QByteArray& json, QString* error = nullptr);

  // The layout serving index (capped to 0-7), from the compiled-in files; the one serving 0
  // when none names the index. Null only when no layout file can be read at all.
  static const KeyboardLayout* forIndex(int index);
};

}  // namespace zr::controls
