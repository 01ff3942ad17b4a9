/*
 * Shows a macro's events as list rows, each holding a widget with a name label, an action label, a
 * delay field and an "ms" label. Each item stores the event's action, type and button in its data
 * roles, while the delay lives only in the row's line edit, so eventAt rebuilds an event from
 * both. insertEvent and replaceEvent draw rows through showEvent, and moveEvent copies, removes
 * and reinserts a row. When a delay edit ends, the text is normalised and clamped to
 * kMaxMacroDelay, and delayEdited is emitted with the row found by searching the fields.
 */
#include "pages/macro_event_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>

#include "controls/key_name_text.h"
#include "core/keys/key_code.h"
#include "core/keys/key_tables.h"

namespace zr::pages {
namespace {

// What a row keeps of its event besides the delay, which its field holds.
constexpr int kActionRole = Qt::UserRole;
// eventAt reads type and button back as qlonglong, matching how showEvent stores them.
constexpr int kTypeRole = Qt::UserRole + 1;
constexpr int kButtonRole = Qt::UserRole + 2;

// Only an exact single-button value gets a name; any other value, such as two bits together, gives
// an empty string.
QString mouseButtonName(std::int64_t bit) {
  switch (bit) {
    case keys::mouse_button::kLeft:
      //% "Left button"
      return qtTrId("mouse_key_left");
    case keys::mouse_button::kRight:
      //% "Right button"
      return qtTrId("mouse_key_right");
    case keys::mouse_button::kMiddle:
      //% "Middle button"
      return qtTrId("mouse_key_middle");
    case keys::mouse_button::kBack:
      //% "Back button"
      return qtTrId("mouse_key_back");
    case keys::mouse_button::kForward:
      //% "Forward button"
      return qtTrId("mouse_key_forward");
    default:
      return {};
  }
}

// Any type other than HorizontalMove takes the vertical branch, so callers pass only events that
// isMove accepts.
QString moveName(const macro::MacroEvent& event) {
  const bool down = event.isDown();
  if (event.type == static_cast<int>(macro::MacroEventType::HorizontalMove)) {
    //% "To the left"
    return down ? qtTrId("mouse_move_to_left_text")
                //% "To the right"
                : qtTrId("mouse_move_to_right_text");
  }
  //% "Upwards"
  return down ? qtTrId("mouse_move_to_up_text")
              //% "Downwards"
              : qtTrId("mouse_move_to_down_text");
}

bool isMove(const macro::MacroEvent& event) {
  return event.type == static_cast<int>(macro::MacroEventType::HorizontalMove) ||
         event.type == static_cast<int>(macro::MacroEventType::VerticalMove);
}

bool isKey(const macro::MacroEvent& event) {
  return event.type == static_cast<int>(macro::MacroEventType::Key) ||
         event.type == static_cast<int>(macro::MacroEventType::ModifierKey);
}

// For moves, the action column shows the event's button value as a number instead of Press or
// Release.
QString actionText(const macro::MacroEvent& event) {
  if (isMove(event)) {
    return QString::number(event.button);
  }
  //% "Press"
  return event.isDown() ? qtTrId("macro_action_down_text")
                        //% "Release"
                        : qtTrId("macro_action_up_text");
}

}  // namespace

QString macroEventName(const macro::MacroEvent& event) {
  if (event.type == static_cast<int>(macro::MacroEventType::Key)) {
    // The range check keeps the uint8_t cast from truncating: 0x1FF would otherwise be looked up
    // as 0xFF.
    if (event.button >= 0 && event.button <= 0xFF) {
      if (const auto row = keys::findUsageRow(static_cast<std::uint8_t>(event.button))) {
        return controls::keyNameText(keys::keyNameTable()[*row].nameId);
      }
    }
    return {};
  }
  if (event.type == static_cast<int>(macro::MacroEventType::ModifierKey)) {
    const auto table = keys::keyNameTable();
    // Only the table's first eight rows are compared with code.p1, so a modifier code outside them
    // gives an empty name.
    for (std::size_t row = 0; row < 8; ++row) {
      if (table[row].code.p1 == event.button) {
        return controls::keyNameText(table[row].nameId);
      }
    }
    return {};
  }
  if (event.type == static_cast<int>(macro::MacroEventType::MouseButton)) {
    return mouseButtonName(event.button);
  }
  if (isMove(event)) {
    return moveName(event);
  }
  return {};
}

MacroEventList::MacroEventList(QWidget* parent) : controls::PlaceholderList(parent) {
  setObjectName(QStringLiteral("macro_action_list"));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setUniformItemSizes(true);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  retranslate();
}

// The height fits kLeastRows rows plus the frame on both sides; with frameWidth 1 that adds 2
// pixels.
QSize MacroEventList::minimumSizeHint() const {
  const int frame = 2 * frameWidth();
  return {controls::PlaceholderList::minimumSizeHint().width(), kLeastRows * kRowHeight + frame};
}

// The object names set on the children are how showEvent and delayField find them again, so
// renaming one breaks those lookups.
QWidget* MacroEventList::rowWidget() {
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("macro_action"));
  auto* name = new QLabel(row);
  name->setObjectName(QStringLiteral("macro_action_name"));
  auto* action = new QLabel(row);
  action->setObjectName(QStringLiteral("macro_action_state"));
  action->setMinimumWidth(48);
  auto* delay = new QLineEdit(row);
  delay->setObjectName(QStringLiteral("macro_delay"));
  delay->setMaxLength(6);
  // The validator accepts zero to six digits, including an empty field; finishDelayEdit applies
  // the upper bound.
  delay->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), delay));
  delay->setFixedWidth(56);
  delay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* unit = new QLabel(QStringLiteral("ms"), row);
  unit->setProperty("role", QStringLiteral("dim"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 0, 8, 0);
  layout->setSpacing(4);
  layout->addWidget(name, 1);
  layout->addWidget(action);
  layout->addWidget(delay);
  layout->addWidget(unit);
  // The lambda captures the field, not a row index, because rows shift when events move or are
  // removed; rowOfField resolves the row when the edit ends.
  connect(delay, &QLineEdit::editingFinished, this, [this, delay] { finishDelayEdit(delay); });
  return row;
}

// The row must exist and have its widget, since nothing here checks for null; replaceEvent checks
// first.
void MacroEventList::showEvent(int row, const macro::MacroEvent& event) {
  QListWidgetItem* entry = item(row);
  entry->setData(kActionRole, QString::fromStdString(event.action));
  entry->setData(kTypeRole, static_cast<qlonglong>(event.type));
  entry->setData(kButtonRole, static_cast<qlonglong>(event.button));
  QWidget* widget = itemWidget(entry);
  auto* name = widget->findChild<QLabel*>(QStringLiteral("macro_action_name"));
  auto* action = widget->findChild<QLabel*>(QStringLiteral("macro_action_state"));
  name->setText(macroEventName(event));
  name->setProperty("role", isKey(event) ? QStringLiteral("keyboard") : QStringLiteral("mouse"));
  action->setText(actionText(event));
  // Moves are light grey, presses green and releases grey.
  const QString colour = isMove(event)    ? QStringLiteral("#e7e9ee")
                         : event.isDown() ? QStringLiteral("#3cc47c")
                                          : QStringLiteral("#98a0ae");
  action->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
  QLineEdit* delay = delayField(row);
  delay->setText(QString::fromStdString(event.delay.empty() ? std::string("0") : event.delay));
  // Clearing the modified flag means that leaving the field without typing does not emit
  // delayEdited.
  delay->setModified(false);
}

void MacroEventList::setEvents(const std::vector<macro::MacroEvent>& events) {
  // Updates stay off while the rows are rebuilt, so the list repaints once instead of once per
  // row.
  setUpdatesEnabled(false);
  clear();
  for (std::size_t i = 0; i < events.size(); ++i) {
    insertEvent(static_cast<int>(i), events[i]);
  }
  setUpdatesEnabled(true);
}

std::vector<macro::MacroEvent> MacroEventList::events() const {
  std::vector<macro::MacroEvent> all;
  all.reserve(static_cast<std::size_t>(count()));
  for (int row = 0; row < count(); ++row) {
    all.push_back(eventAt(row));
  }
  return all;
}

// A row outside the list gives a default-constructed event.
macro::MacroEvent MacroEventList::eventAt(int row) const {
  macro::MacroEvent event;
  const QListWidgetItem* entry = item(row);
  if (entry == nullptr) {
    return event;
  }
  event.action = entry->data(kActionRole).toString().toStdString();
  event.type = entry->data(kTypeRole).toLongLong();
  event.button = entry->data(kButtonRole).toLongLong();
  const QString delay = delayField(row)->text();
  event.delay = delay.isEmpty() ? std::string("0") : delay.toStdString();
  return event;
}

void MacroEventList::insertEvent(int row, const macro::MacroEvent& event) {
  auto* entry = new QListWidgetItem;
  // Each row's height is kRowHeight, matching minimumSizeHint and the uniform item sizes set in
  // the constructor.
  entry->setSizeHint(QSize(0, kRowHeight));
  insertItem(row, entry);
  setItemWidget(entry, rowWidget());
  showEvent(row, event);
}

void MacroEventList::replaceEvent(int row, const macro::MacroEvent& event) {
  if (item(row) != nullptr) {
    showEvent(row, event);
  }
}

void MacroEventList::setDelayAt(int row, std::uint16_t delay) {
  if (QLineEdit* field = delayField(row)) {
    field->setText(QString::number(delay));
    field->setModified(false);
  }
}

void MacroEventList::removeEvent(int row) {
  delete takeItem(row);
}

// An invalid or no-op move only reselects from. A real move carries the current delay text with
// it. For example, from 0 to 2 in three rows: removing row 0 leaves two, and inserting at 2 puts
// the event last.
void MacroEventList::moveEvent(int from, int to) {
  if (from == to || item(from) == nullptr || to < 0 || to >= count()) {
    selectRow(from);
    return;
  }
  const macro::MacroEvent event = eventAt(from);
  removeEvent(from);
  insertEvent(to, event);
  selectRow(to);
}

// A missing row clears both the selection and the current row.
void MacroEventList::selectRow(int row) {
  if (QListWidgetItem* entry = item(row)) {
    setCurrentItem(entry);
    entry->setSelected(true);
    scrollToItem(entry);
  } else {
    clearSelection();
    setCurrentRow(-1);
  }
}

int MacroEventList::selectedRow() const {
  const QList<QListWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? -1 : row(selected.front());
}

// Redraws each row with the new language's names. The typed delay text is kept as it stands, so an
// empty field stays empty instead of showing the "0" that eventAt and showEvent would put there.
void MacroEventList::retranslate() {
  //% "Start recording, then press keys"
  setPlaceholderText(qtTrId("macro_events_empty_text"));
  for (int row = 0; row < count(); ++row) {
    const macro::MacroEvent event = eventAt(row);
    const QString delay = delayField(row)->text();
    showEvent(row, event);
    delayField(row)->setText(delay);
  }
}

QLineEdit* MacroEventList::delayField(int row) const {
  QListWidgetItem* entry = item(row);
  if (entry == nullptr) {
    return nullptr;
  }
  QWidget* widget = itemWidget(entry);
  return widget != nullptr ? widget->findChild<QLineEdit*>(QStringLiteral("macro_delay")) : nullptr;
}

// This is a linear search, and it returns -1 once the field's row has been removed.
int MacroEventList::rowOfField(const QLineEdit* field) const {
  for (int row = 0; row < count(); ++row) {
    if (delayField(row) == field) {
      return row;
    }
  }
  return -1;
}

// Acts only on text the user changed. Clearing the flag first makes a second editingFinished for
// the same edit do nothing. A value above kMaxMacroDelay, for example 999999, is replaced by the
// maximum, and delayClamped is emitted.
void MacroEventList::finishDelayEdit(QLineEdit* field) {
  if (!field->isModified()) {
    return;
  }
  field->setModified(false);
  const qlonglong value = field->text().toLongLong();
  if (value > kMaxMacroDelay) {
    field->setText(QString::number(kMaxMacroDelay));
    emit delayClamped();
  } else {
    field->setText(QString::number(value));  // "" and "007" read 0 and 7
  }
  const int row = rowOfField(field);
  if (row >= 0) {
    emit delayEdited(row);
  }
}

}  // namespace zr::pages
