/*
 * Reads keyboard drawings from JSON and serves them by layout index. parse checks a whole file and
 * rejects it at the first bad key, reporting why through the optional error string. LayoutStore
 * parses every JSON file in the layouts resource directory once, in file-name order, and keeps the
 * valid ones. forIndex maps an index to the first stored layout listing it, with fallbacks, and
 * KeyShape::outline turns a key's one or two rectangles into the path its cap is drawn from.
 */
#include "controls/keyboard_layout.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <vector>

#include "controls/resources.h"
#include "core/util/log.h"

namespace zr::controls {

QPainterPath KeyShape::outline(qreal inset, qreal radius) const {
  QPainterPath path;
  path.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
  if (!extra.isEmpty()) {
    // The second part reaches into the first on the side they share, so the inset parts
    // still join into one cap.
    const qreal reach = inset + radius;
    QRectF part = extra.adjusted(inset, inset, -inset, -inset);
    // Insetting both parts opens a gap of 2 * inset where they meet; stretching the part by 2 *
    // reach closes it and leaves an overlap of 2 * radius, so with inset 1 and radius 3 the part
    // grows by 8 and overlaps by 6.
    if (qFuzzyCompare(extra.top(), rect.bottom())) {
      part.setTop(part.top() - 2 * reach);
    } else if (qFuzzyCompare(extra.bottom(), rect.top())) {
      part.setBottom(part.bottom() + 2 * reach);
    } else if (qFuzzyCompare(extra.left(), rect.right())) {
      part.setLeft(part.left() - 2 * reach);
    } else if (qFuzzyCompare(extra.right(), rect.left())) {
      part.setRight(part.right() + 2 * reach);
    }
    QPainterPath second;
    second.addRoundedRect(part, radius, radius);
    path = path.united(second);
  }
  return path;
}

// Linear search; nullptr when the layout does not draw that position.
const KeyShape* KeyboardLayout::key(int position) const {
  for (const auto& k : keys) {
    if (k.position == position) {
      return &k;
    }
  }
  return nullptr;
}

// x and y must be present; a missing width or height reads as 1.
static bool readRect(const QJsonObject& o, const char* x, const char* y, const char* w,
                     const char* h, QRectF* out) {
  if (!o.contains(QLatin1String(x)) || !o.contains(QLatin1String(y))) {
    return false;
  }
  *out = QRectF(o.value(QLatin1String(x)).toDouble(), o.value(QLatin1String(y)).toDouble(),
                o.value(QLatin1String(w)).toDouble(1.0), o.value(QLatin1String(h)).toDouble(1.0));
  return true;
}

std::optional<KeyboardLayout> KeyboardLayout::parse(const QByteArray& json, QString* error) {
  auto fail = [error](const QString& why) -> std::optional<KeyboardLayout> {
    if (error != nullptr) {
      *error = why;
    }
    return std::nullopt;
  };
  QJsonParseError parseError{};
  const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
  if (!doc.isObject()) {
    return fail(QStringLiteral("not a JSON object: %1").arg(parseError.errorString()));
  }
  const QJsonObject root = doc.object();
  KeyboardLayout layout;
  layout.name = root.value(QLatin1String("name")).toString();
  for (const auto& v : root.value(QLatin1String("layoutIndices")).toArray()) {
    layout.layoutIndices << v.toInt(-1);
  }
  layout.size = QSizeF(root.value(QLatin1String("width")).toDouble(),
                       root.value(QLatin1String("height")).toDouble());
  // Written as a negated test so a missing dimension, read as 0, fails too.
  if (!(layout.size.width() > 0 && layout.size.height() > 0)) {
    return fail(QStringLiteral("the board has no size"));
  }
  const QRectF board(QPointF(0, 0), layout.size);
  QSet<int> seen;
  for (const auto& v : root.value(QLatin1String("keys")).toArray()) {
    const QJsonObject o = v.toObject();
    KeyShape key;
    // A missing position reads as -1 and fails the range check.
    key.position = o.value(QLatin1String("position")).toInt(-1);
    if (key.position < 0 || key.position >= kPositions) {
      return fail(QStringLiteral("key position %1 is outside 0-125").arg(key.position));
    }
    if (seen.contains(key.position)) {
      return fail(QStringLiteral("key position %1 is given twice").arg(key.position));
    }
    seen.insert(key.position);
    if (!readRect(o, "x", "y", "w", "h", &key.rect)) {
      return fail(QStringLiteral("key %1 has no place").arg(key.position));
    }
    // The second rectangle is optional and checked only when its x2 and y2 are present.
    const bool stepped = readRect(o, "x2", "y2", "w2", "h2", &key.extra);
    // A small tolerance for rounding in hand-written files.
    const QRectF inside = board.adjusted(-1e-6, -1e-6, 1e-6, 1e-6);
    auto placed = [&inside](const QRectF& r) {
      return r.width() > 0 && r.height() > 0 && inside.contains(r);
    };
    if (!placed(key.rect) || (stepped && !placed(key.extra))) {
      return fail(QStringLiteral("key %1 has no size or lies outside the board").arg(key.position));
    }
    layout.keys << key;
  }
  if (layout.keys.isEmpty()) {
    return fail(QStringLiteral("the layout has no keys"));
  }
  return layout;
}

namespace {

struct LayoutStore {
  std::vector<KeyboardLayout> layouts;
  LayoutStore() {
    ensureResources();
    const QDir dir(QStringLiteral(":/zr/layouts"));
    // Name order fixes which file wins when two list the same index, since serving takes the first
    // match.
    for (const QString& file : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
      QFile f(dir.filePath(file));
      // An unreadable file is skipped silently; only parse failures are logged.
      if (!f.open(QIODevice::ReadOnly)) {
        continue;
      }
      QString error;
      if (auto layout = KeyboardLayout::parse(f.readAll(), &error)) {
        layouts.push_back(std::move(*layout));
      } else {
        zr::log::warning("keyboard layout " + file.toStdString() +
                         " ignored: " + error.toStdString());
      }
    }
  }
  const KeyboardLayout* serving(int index) const {
    auto it = std::find_if(layouts.begin(), layouts.end(), [index](const KeyboardLayout& l) {
      return l.layoutIndices.contains(index);
    });
    return it == layouts.end() ? nullptr : &*it;
  }
};

}  // namespace

const KeyboardLayout* KeyboardLayout::forIndex(int index) {
  // Built on the first call and never changed afterwards, so pointers into its vector stay valid.
  static const LayoutStore store;
  // An index above kMaxLayoutIndex asks for kMaxLayoutIndex's layout, a negative one for index
  // 0's.
  index = std::clamp(index, 0, kMaxLayoutIndex);
  if (const auto* layout = store.serving(index)) {
    return layout;
  }
  // Fallbacks: the layout serving index 0, then the first by file name, then nullptr when no file
  // parsed.
  if (const auto* layout = store.serving(0)) {
    return layout;
  }
  return store.layouts.empty() ? nullptr : &store.layouts.front();
}

}  // namespace zr::controls
