#pragma once
// MacroEventList ("macro_action_list"): the events of the macro being edited, one row
// ("macro_action") per event: the key or button name, press or release (or the distance of a
// mouse move), and the delay after the event in an edit ("macro_delay", digits only).
//
// The list owns the events; the delay fields are part of them. A delay typed beyond 65535 ms is
// set to 65535 when the field is left (delayClamped() tells the section to say so), an emptied
// field reads 0. Empty, it tells how to fill it.

#include <cstdint>
#include <vector>

#include "controls/placeholder_list.h"
#include "core/macro/macro_event.h"

class QLineEdit;

namespace zr::pages {

inline constexpr std::uint16_t kMaxMacroDelay = 65535;

// The name of an event's key, button or move direction in the current language (empty for the
// nameless mouse types 2 and 3 and for codes no table names).
QString macroEventName(const macro::MacroEvent& event);

class MacroEventList : public controls::PlaceholderList {
  Q_OBJECT
 public:
  // Rows shown at least (the list asks its layout for their height), so a macro can be read and
  // edited without scrolling line by line.
  static constexpr int kLeastRows = 6;
  static constexpr int kRowHeight = 30;
  QSize minimumSizeHint() const override;
  explicit MacroEventList(QWidget* parent = nullptr);

  void setEvents(const std::vector<macro::MacroEvent>& events);
  // Every event with the delay its field shows now.
  std::vector<macro::MacroEvent> events() const;
  macro::MacroEvent eventAt(int row) const;

  void insertEvent(int row, const macro::MacroEvent& event);
  // Another key, button or action in place; the delay field is set from event.delay.
  void replaceEvent(int row, const macro::MacroEvent& event);
  void setDelayAt(int row, std::uint16_t delay);
  void removeEvent(int row);
  // Moves one event (with its delay) and selects it at its new place.
  void moveEvent(int from, int to);

  void selectRow(int row);
  int selectedRow() const;

  // Relabels the rows after a language change.
  void retranslate();

 signals:
  // A delay field was left (or Enter pressed) with a changed value.
  void delayEdited(int row);
  // A typed delay beyond 65535 ms was set to 65535.
  void delayClamped();

 private:
  QWidget* rowWidget();
  void showEvent(int row, const macro::MacroEvent& event);
  QLineEdit* delayField(int row) const;
  int rowOfField(const QLineEdit* field) const;
  void finishDelayEdit(QLineEdit* field);
};

}  // namespace zr::pages
