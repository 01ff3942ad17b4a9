#pragma once
// Finds the texts a window shows cut: every visible QLabel, QAbstractButton and closed
// QComboBox under a widget whose text is wider than the rectangle it is drawn in, or
// (word-wrapped labels) needs more height than the label has, or that ends in an ellipsis its
// full text (tooltip) does not have, or that its parents do not show whole.
// The measures are the ones the widgets paint with: the widget's font metrics against its
// contents rectangle (for buttons the style's contents rectangle, so padding counts).
//
//   for (const CutText& cut : cutTexts(window)) ADD_FAILURE() << describe(cut);

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>
#include <string>
#include <vector>

namespace zr::testing {

struct CutText {
  QString path;  // object names from the window down
  QString className;
  QString text;
  QSize needed;
  QSize available;
};

inline QString widgetPath(const QWidget* widget) {
  QStringList names;
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) {
      names.prepend(w->objectName());
    }
    if (w->isWindow()) {
      break;
    }
  }
  return names.join(QLatin1Char('/'));
}

inline std::string describe(const CutText& cut) {
  return QStringLiteral("%1 (%2) \"%3\" needs %4x%5, has %6x%7")
      .arg(cut.path, cut.className, cut.text)
      .arg(cut.needed.width())
      .arg(cut.needed.height())
      .arg(cut.available.width())
      .arg(cut.available.height())
      .toStdString();
}

namespace detail {

inline QString plainText(const QLabel& label) {
  const bool rich = label.textFormat() == Qt::RichText ||
                    (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
  if (!rich) {
    return label.text();
  }
  QTextDocument document;
  document.setHtml(label.text());
  return document.toPlainText();
}

inline QString withoutMnemonic(QString text) {
  text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
  return text;
}

// Width and height of text set on one or more lines without wrapping.
inline QSize unwrappedSize(const QFontMetrics& metrics, const QString& text) {
  int width = 0;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (const QString& line : lines) {
    width = std::max(width, metrics.horizontalAdvance(line));
  }
  return {width, static_cast<int>(lines.size()) * metrics.height()};
}

inline bool elided(const QString& text, const QString& full) {
  const QChar ellipsis(0x2026);
  return text.endsWith(ellipsis) && !full.isEmpty() && !full.endsWith(ellipsis) &&
         full.startsWith(text.chopped(1));
}

inline void checkLabel(const QLabel& label, std::vector<CutText>& found) {
  const QString text = plainText(label);
  if (text.trimmed().isEmpty()) {
    return;
  }
  const QRect area = label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(),
                                                   -label.margin());
  const QFontMetrics metrics = label.fontMetrics();
  QSize needed;
  bool cut = false;
  if (label.wordWrap()) {
    // Wrapped lines take the height they need for the width they have; a single word (or a
    // run of text with no break) still cannot be wider than the label.
    const int height = label.heightForWidth(label.width());
    int widest = 0;
    // Pieces between the places a line may break (Chinese breaks between characters, not only
    // at spaces).
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype start = 0;
    while (breaks.toNextBoundary() >= 0) {
      const qsizetype end = breaks.position();
      widest = std::max(widest, metrics.horizontalAdvance(text.mid(start, end - start).trimmed()));
      start = end;
    }
    needed = QSize(widest, height);
    cut = height > label.height() || widest > area.width();
    if (height > label.height()) {
      needed.setHeight(height);
    }
  } else {
    needed = unwrappedSize(metrics, text);
    cut = needed.width() > area.width() || needed.height() > area.height() + 1;
  }
  if (elided(text, label.toolTip())) {
    cut = true;
  }
  if (cut) {
    found.push_back({widgetPath(&label), QString::fromLatin1(label.metaObject()->className()), text,
                     needed, area.size()});
  }
}

inline void checkButton(const QAbstractButton& button, std::vector<CutText>& found) {
  const QString text = detail::withoutMnemonic(button.text());
  if (text.trimmed().isEmpty()) {
    return;
  }
  QSize needed;
  QSize available;
  const QFontMetrics metrics = button.fontMetrics();
  const QSize textSize = unwrappedSize(metrics, text);
  if (auto* tool = qobject_cast<const QToolButton*>(&button)) {
    if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull()) {
      return;
    }
    // Its text is drawn centred over the style's padding, not clipped to it.
    needed = textSize;
    available = tool->contentsRect().size();
  } else {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    int extra = 0;
    if (qobject_cast<const QCheckBox*>(&button) != nullptr) {
      contents = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<const QRadioButton*>(&button) != nullptr) {
      contents = QStyle::SE_RadioButtonContents;
    } else if (!button.icon().isNull()) {
      extra = button.iconSize().width() + 4;
    }
    const QRect area = button.style()->subElementRect(contents, &option, &button);
    needed = QSize(textSize.width() + extra, textSize.height());
    available = area.size();
  }
  if (needed.width() > available.width() || needed.height() > available.height() + 1 ||
      elided(text, button.toolTip())) {
    found.push_back({widgetPath(&button), QString::fromLatin1(button.metaObject()->className()),
                     text, needed, available});
  }
}

// The current text of a closed combo box against its edit field.
inline void checkCombo(const QComboBox& combo, std::vector<CutText>& found) {
  const QString text = combo.currentText();
  if (text.isEmpty() || combo.isEditable()) {
    return;
  }
  QStyleOptionComboBox option;
  option.initFrom(&combo);
  option.currentText = text;
  option.editable = false;
  option.frame = combo.hasFrame();
  const QRect field = combo.style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                    QStyle::SC_ComboBoxEditField, &combo);
  int needed = combo.fontMetrics().horizontalAdvance(text);
  if (!combo.itemIcon(combo.currentIndex()).isNull()) {
    needed += combo.iconSize().width() + 4;
  }
  if (needed > field.width()) {
    found.push_back({widgetPath(&combo), QStringLiteral("QComboBox"), text,
                     QSize(needed, combo.fontMetrics().height()), field.size()});
  }
}

// A text widget that its parents do not show whole (a row squeezed under its content, a
// panel shorter than its children); scrolled areas are left out, the user can scroll there.
inline void checkClipped(const QWidget& widget, const QString& text, QSize textSize,
                         std::vector<CutText>& found) {
  QRect shown = widget.rect();
  const QWidget* child = &widget;
  for (const QWidget* parent = widget.parentWidget(); parent != nullptr && !child->isWindow();
       parent = parent->parentWidget()) {
    if (qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) != nullptr) {
      return;  // a scroll area's viewport
    }
    shown = shown.translated(child->pos()).intersected(parent->rect());
    child = parent;
  }
  // The text is centred or at one side: what must show is its own size, not the margins
  // around it.
  const QSize whole = widget.size();
  const QSize needed = textSize.boundedTo(whole);
  if (shown.width() < needed.width() || shown.height() < needed.height()) {
    found.push_back(
        {widgetPath(&widget),
         QStringLiteral("%1 clipped").arg(QLatin1String(widget.metaObject()->className())), text,
         needed, shown.size()});
  }
}

}  // namespace detail

// Every cut text under root that the user can see (visible widgets only).
inline std::vector<CutText> cutTexts(const QWidget& root) {
  std::vector<CutText> found;
  auto visit = [&found, &root](const QWidget& w) {
    if (!w.isVisibleTo(&root) || w.width() <= 0) {
      return;
    }
    if (auto* label = qobject_cast<const QLabel*>(&w)) {
      if (label->pixmap().isNull() && !label->text().trimmed().isEmpty()) {
        detail::checkLabel(*label, found);
        detail::checkClipped(*label, label->text(), label->sizeHint(), found);
      }
    } else if (auto* button = qobject_cast<const QAbstractButton*>(&w)) {
      if (!button->text().trimmed().isEmpty()) {
        detail::checkButton(*button, found);
        detail::checkClipped(*button, button->text(), button->minimumSizeHint(), found);
      } else {
        // A swatch or an icon: shown whole or not at all.
        detail::checkClipped(*button, button->toolTip(), button->size(), found);
      }
    } else if (auto* combo = qobject_cast<const QComboBox*>(&w)) {
      detail::checkCombo(*combo, found);
      detail::checkClipped(*combo, combo->currentText(), combo->minimumSizeHint(), found);
    }
  };
  visit(root);
  for (const QWidget* w : root.findChildren<QWidget*>()) {
    visit(*w);
  }
  return found;
}

}  // namespace zr::testing
