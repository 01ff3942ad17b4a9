/*
 * Builds a row of three labelled colour fields, each admitting only up to three digits and
 * reporting its own index when editing ends.
 */
#include "pages/rgb_fields.h"

#include <QLabel>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace zr::pages {

void addRgbFields(QHBoxLayout* row, QWidget* parent, const std::array<const char*, 3>& names,
                  std::array<QLineEdit*, 3>& edits, std::function<void(int)> finished) {
  row->setSpacing(8);
  for (int i = 0; i < 3; ++i) {
    // Indexing "RGB" gives each field its letter R, G or B.
    auto* label = new QLabel(QString(QLatin1Char("RGB"[i])), parent);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(names[static_cast<std::size_t>(i)]));
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edit));
    edit->setFixedWidth(52);
    // Each lambda keeps its own copy of finished and i; parent as context ends the connection with
    // parent.
    QObject::connect(edit, &QLineEdit::editingFinished, parent, [finished, i] { finished(i); });
    row->addWidget(label);
    row->addWidget(edit);
    edits[static_cast<std::size_t>(i)] = edit;
  }
  row->addStretch(1);
}

}  // namespace zr::pages
