/*
 * Models the selector as a vector of shown/marked flags plus one selected index, where -1 means
 * none. Entries are only appended, so an index returned by add() stays valid. show() is the step
 * the other changes build on: it sets visibility, adjusts the selection, then runs settleMarks so
 * a lone mark does not survive. arrive() and hide() add selection rules around show(). The
 * stepping methods move only among shown entries.
 */
#include "app/selector_state.h"

namespace zr::app {

int SelectorState::add() {
  entries_.push_back({});
  return size() - 1;
}

// Not selecting leaves a shown entry's selection untouched. Selecting while hiding, or simply
// hiding the selected entry, leaves nothing selected; for example, show(2, false, false) with 2
// selected sets -1.
void SelectorState::show(int i, bool visible, bool select) {
  if (!valid(i)) {
    return;
  }
  entries_[i].shown = visible;
  if (select && visible) {
    selected_ = i;
  } else if (selected_ == i && (!visible || select)) {
    selected_ = -1;
  }
  settleMarks();
}

void SelectorState::arrive(int i) {
  if (!valid(i) || entries_[i].shown) {
    return;
  }
  // An arriving entry takes the selection only when nothing was shown or nothing is selected. With
  // 0 shown and selected, arrive(1) keeps 0.
  const bool first = !anyShown();
  show(i, true, first || selected_ < 0);
}

void SelectorState::hide(int i) {
  if (!valid(i)) {
    return;
  }
  const bool wasSelected = selected_ == i;
  show(i, false, false);
  if (selected_ == i) {
    selected_ = -1;
  }
  // Falls back to the lowest-index shown entry. This also fills a selection that was already
  // empty, even when the hidden entry was not the selected one.
  if (wasSelected || selected_ < 0) {
    for (int n = 0; n < size(); ++n) {
      if (entries_[n].shown) {
        selected_ = n;
        break;
      }
    }
  }
}

void SelectorState::select(int i) {
  if (shown(i)) {
    selected_ = i;
  }
}

bool SelectorState::selectPrevious() {
  // With nothing selected the start index is -2, so the loop never runs and false is returned.
  for (int n = selected_ - 1; n >= 0 && selected_ >= 0; --n) {
    if (entries_[n].shown) {
      selected_ = n;
      return true;
    }
  }
  return false;
}

bool SelectorState::selectNext() {
  // With nothing selected, the selected_ check ends the loop before it looks at entry 0.
  for (int n = selected_ + 1; n < size() && selected_ >= 0; ++n) {
    if (entries_[n].shown) {
      selected_ = n;
      return true;
    }
  }
  return false;
}

void SelectorState::setSyncMark(int i, bool marked) {
  if (valid(i)) {
    // A hidden entry never takes a mark. settleMarks is not run here, so a single mark stands
    // until the next show().
    entries_[i].marked = marked && entries_[i].shown;
  }
}

bool SelectorState::syncMark(int i) const {
  return valid(i) && entries_[i].marked;
}

bool SelectorState::shown(int i) const {
  return valid(i) && entries_[i].shown;
}

int SelectorState::shownCount() const {
  int count = 0;
  for (const Entry& e : entries_) {
    count += e.shown ? 1 : 0;
  }
  return count;
}

void SelectorState::settleMarks() {
  int marked = 0;
  for (const Entry& e : entries_) {
    marked += (e.shown && e.marked) ? 1 : 0;
  }
  // One or no marked shown entry clears every mark, including marks left on hidden entries.
  if (marked < 2) {
    for (Entry& e : entries_) {
      e.marked = false;
    }
  }
}

}  // namespace zr::app
