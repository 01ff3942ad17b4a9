#pragma once
// SelectorState: which selector entries are shown, which one is selected and which carry the
// synchronisation mark — the rules of the device selector without widgets, so the window only
// mirrors it.
//
//   - an entry is added hidden and unmarked, once per product, and kept;
//   - arrive(i) shows entry i and selects it only when no entry was shown before;
//   - hide(i) hides it; when it was the selected one the first shown entry (selector order)
//     becomes selected, and with none shown nothing is selected;
//   - selectPrevious/selectNext move to the nearest shown entry before/after the selected one
//     and do nothing at either end (no wrap-around);
//   - with fewer than two shown entries marked for synchronisation, every mark is cleared.

#include <vector>

namespace zr::app {

class SelectorState {
 public:
  // Adds a hidden, unmarked entry; returns its index.
  int add();
  int size() const { return static_cast<int>(entries_.size()); }

  // Shows or hides entry i; with select, it becomes the selected entry (hidden: unselected).
  // Out-of-range indices are ignored.
  void show(int i, bool visible, bool select);
  void arrive(int i);
  void hide(int i);
  // The user picked entry i (ignored unless it is shown).
  void select(int i);
  bool selectPrevious();
  bool selectNext();

  void setSyncMark(int i, bool marked);
  bool syncMark(int i) const;

  bool shown(int i) const;
  int selected() const { return selected_; }
  int shownCount() const;
  bool anyShown() const { return shownCount() > 0; }
  // Whether synchronisation can be offered (two or more shown entries).
  bool syncOffered() const { return shownCount() >= 2; }

 private:
  struct Entry {
    bool shown = false;
    bool marked = false;
  };
  bool valid(int i) const { return i >= 0 && i < size(); }
  void settleMarks();

  std::vector<Entry> entries_;
  int selected_ = -1;
};

}  // namespace zr::app
