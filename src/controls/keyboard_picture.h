#pragma once
// The keyboard drawn from its layout file: one cap per key position, lit in its LED colour,
// with the marks of the key page and a selection made by click, ctrl-click or rubber band.
// While painting (the lighting page's custom colours) a click or a drag paints keys instead
// and only Ctrl gathers a selection. Arrow keys move a key cursor; Space acts on its key.
// Keys are painted, not child widgets, so the picture stays sharp and cheap at any scale.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QRegion>
#include <QSet>
#include <QWidget>

class QPainter;
#include <array>
#include <vector>

#include "controls/keyboard_layout.h"
#include "controls/lit_plate.h"
#include "controls/rubber_band.h"

namespace zr::controls {

class KeyboardPicture : public QWidget {
  Q_OBJECT

 public:
  explicit KeyboardPicture(QWidget* parent = nullptr);

  // The physical layout for a language's layout index (capped to 0-7).
  void setLayoutIndex(int index);
  int layoutIndex() const { return layoutIndex_; }
  const KeyboardLayout* layout() const { return layout_; }

  // LED colour of a key; the alpha is the LED's brightness (0 = dark). Out-of-range positions
  // are ignored.
  void setKeyColour(int position, QColor colour);
  // Colours by position; positions past the list's end go dark.
  void setAllColours(const QList<QColor>& colours);
  QColor keyColour(int position) const;

  // The key's function differs from its default (a corner mark).
  void setKeyMarked(int position, bool marked);
  bool isKeyMarked(int position) const;
  // The key is being edited (an accent outline), as on the key page.
  void setKeyEditing(int position, bool editing);
  bool isKeyEditing(int position) const;

  // The key's label replaces its legend (an assigned function); empty restores the legend.
  void setKeyLabel(int position, const QString& label);
  QString keyLabel(int position) const;
  void setKeyToolTip(int position, const QString& tip);
  // The keys whose label or legend does not fit its cap at the present size, even at the
  // smallest text size (for the layout checks).
  QList<int> cutLegends() const;

  // Painting: a press on a key and a drag over keys paint them (keyPainted once per key a
  // stroke enters, strokeFinished when the button is let go); Ctrl-click and Ctrl-drag add to
  // the selection; Space paints the cursor's key (a stroke of one), Ctrl+Space adds it to the
  // selection. A plain click or Space ends the selection. Turning it off ends a stroke.
  void setPainting(bool painting);
  bool painting() const { return painting_; }
  // The key cursor moved by the arrow keys (-1: none yet).
  int cursorKey() const { return focusKey_; }

  QList<int> selection() const;
  void setSelection(const QList<int>& positions);
  void clearSelection();

  // The key under a point of the widget, or -1; the key's rectangle in widget coordinates.
  int keyAt(QPointF point) const;
  QRectF keyRect(int position) const;

  // The keys' light is composed once per colour change (LitPlate) where nothing else shows on
  // them; off, every repaint goes the general painter's way (the checks compare the two).
  void setComposedLight(bool on) {
    composedLight_ = on;
    update();
  }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The drawing keeps its proportions inside whatever room the layout gives it (centred), so it
  // asks for no height by width: a page gives its controls their room first.
  int heightForWidth(int width) const override;

 signals:
  void keyClicked(int position);
  void selectionChanged(QList<int> positions);
  void keyPainted(int position);
  void strokeFinished();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Geometry {
    qreal unit = 0;
    QPointF origin;
  };
  Geometry geometry() const;
  void applySelection(QSet<int> selection);
  void moveFocusKey(int dx, int dy);
  // Paints the keys under the line from the last stroke point to point (a fast drag skips
  // no key between two mouse events).
  void strokeTo(QPointF point);
  void paintKey(int position);
  void endStroke();
  QString legend(int position) const;

  // What a repaint would otherwise work out again for every key: the cap and face outlines
  // (in key units per layout, and flattened into polygons in pixels per size), the plate with
  // every cap unlit, the share of an LED's light each pixel shows, and the fitted legends,
  // drawn once into two layers (lit and unlit text colour) that a repaint copies from. A
  // preview repaints the drawing many times a second with only the colours changed: it fills
  // each lit key's rectangle with its colour and lets the light mask cut out the caps, which
  // costs a few whole-image operations instead of two antialiased outlines per key.
  struct PaintCache {
    const KeyboardLayout* layout = nullptr;
    std::vector<QPainterPath> caps;
    std::vector<QPainterPath> faces;
    qreal unit = 0;
    QPointF origin;
    qreal dpr = 0;
    std::vector<QPolygonF> capPolygons;
    std::vector<QPolygonF> facePolygons;
    QPixmap board;       // the plate with every cap unlit, drawn once per size
    QImage boardInside;  // the plate inside its rim of boardRim device pixels when that part
                         // is opaque (null: the plate is blended whole)
    int boardRim = 0;
    QRectF boardArea;
    // Per pixel of the plate (device pixels), how much of the LED colour shows: 90 % on a
    // cap's sides, 25 % on its top face, none between the caps.
    QImage lightMask;
    QImage light;                  // the lit layer of a repaint (same size)
    std::vector<QRect> keyPixels;  // per key, its cap's bounds in the mask's pixels
    QFont font;
    bool enabled = true;
    std::array<QString, KeyboardLayout::kPositions> text{};
    std::array<QString, KeyboardLayout::kPositions> shown{};
    std::array<int, KeyboardLayout::kPositions> pixelSize{};
    std::vector<QRectF> areas;        // per key, where its text is set
    std::vector<QRectF> legendAreas;  // per key, in pixels; empty: no legend
    QRectF legendBounds;              // all of them together
    QPixmap litLegends;
    QPixmap dimLegends;
  };
  void prepareLayers(const Geometry& g, const QFont& font);
  void paintBoard(QPainter& painter) const;
  // Everything within `exposed` (widget coordinates): the widget's own repaint and, for the
  // plate's opaque inside, the child that covers it.
  void paintContent(QPainter& painter, const QRegion& exposed);
  // The part of the plate that is opaque whatever the colours (inside its rounded rim), where
  // a child takes the colour changes: a repaint there needs nothing behind the widget drawn.
  QRect plateInside() const;
  friend class PlateInside;
  // The LED colours over the unlit caps, within `exposed` (widget coordinates).
  void paintLight(QPainter& painter, const QRect& exposed);
  // The board, the lit caps, legends and every mark, within `exposed`, one painter call at a
  // time (the general way).
  void paintGeneral(QPainter& painter, const QRegion& exposed, const Geometry& g);
  // The composed plate brought up to date with the layers; the part of the widget it covers
  // (empty: none).
  QRect preparedLitPlate();
  // Keys that show more than their colour (marks, selection, pointer, focus, a dimmed colour)
  // and the rubber band: painted the general way.
  QRegion paintedKeys() const;
  void paintComposed(QPainter& painter, const QRegion& region);

  const KeyboardLayout* layout_ = nullptr;
  PaintCache cache_;
  // Moves on whenever the plate or the legend layers are drawn again.
  std::uint64_t layersVersion_ = 1;
  LitPlate litPlate_;
  std::uint64_t litVersion_ = 0;
  bool composedLight_ = true;
  std::vector<QColor> composedColours_;
  QWidget* inside_ = nullptr;
  int layoutIndex_ = 0;
  std::array<QColor, KeyboardLayout::kPositions> colours_{};
  std::array<QString, KeyboardLayout::kPositions> labels_{};
  // Per position the label, or the legend where there is none; textsStale_: work them out
  // again before the next repaint.
  std::array<QString, KeyboardLayout::kPositions> texts_{};
  bool textsStale_ = true;
  std::array<QString, KeyboardLayout::kPositions> tips_{};
  QSet<int> marked_;
  QSet<int> editing_;
  QSet<int> selection_;
  QSet<int> bandPreview_;
  RubberBand band_;
  int pressedKey_ = -1;
  int hoverKey_ = -1;
  int focusKey_ = -1;
  bool painting_ = false;
  bool stroking_ = false;
  QPointF strokePoint_;
  QSet<int> strokeKeys_;
};

}  // namespace zr::controls
