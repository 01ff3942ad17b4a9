/*
 * Checks SelectorState, which tracks selector entries by index: add() appends a hidden entry,
 * arrive() shows one, and hide() hides one, with the selection and sync marks following. The first
 * arrival selects its entry and later ones leave it; hiding the selected entry moves the selection
 * to the first shown entry in index order, or to -1 when none is left. selectPrevious and
 * selectNext skip hidden entries and stop at the ends. Hidden entries can be neither selected nor
 * marked, and marks are cleared once fewer than two shown entries remain.
 */
#include "app/selector_state.h"

#include <gtest/gtest.h>

namespace zr::app {
namespace {

// Entries start hidden, so the state begins with nothing shown and a selection of -1.
SelectorState withEntries(int n) {
  SelectorState s;
  for (int i = 0; i < n; ++i) {
    s.add();
  }
  return s;
}

TEST(SelectorState, ArrivalSelectsOnlyTheFirstShownEntry) {
  SelectorState s = withEntries(4);
  EXPECT_EQ(s.selected(), -1);
  EXPECT_FALSE(s.anyShown());
  s.arrive(2);
  EXPECT_EQ(s.selected(), 2);
  s.arrive(0);
  s.arrive(3);
  EXPECT_EQ(s.selected(), 2);
  EXPECT_EQ(s.shownCount(), 3);
  s.arrive(2);  // already shown: nothing changes
  EXPECT_EQ(s.shownCount(), 3);
}

TEST(SelectorState, HidingTheSelectedEntrySelectsTheFirstRemainingAndTheLastLeavesNone) {
  SelectorState s = withEntries(4);
  for (int i : {3, 1, 2}) {
    s.arrive(i);
  }
  // Entry 3 arrived first, so it holds the selection though it has the highest index.
  ASSERT_EQ(s.selected(), 3);
  s.hide(3);
  EXPECT_EQ(s.selected(), 1);  // first shown in selector order, not the neighbour
  s.hide(2);                   // not selected: selection stays
  EXPECT_EQ(s.selected(), 1);
  s.hide(1);
  EXPECT_EQ(s.selected(), -1);
  EXPECT_FALSE(s.anyShown());
  s.hide(7);  // out of range: ignored
  s.hide(-1);
  EXPECT_EQ(s.selected(), -1);
}

TEST(SelectorState, PreviousAndNextSkipHiddenEntriesAndStopAtTheEnds) {
  SelectorState s = withEntries(5);
  for (int i : {0, 2, 4}) {
    s.arrive(i);
  }
  ASSERT_EQ(s.selected(), 0);
  // At the first shown entry there is nothing before it: false, and the selection stays.
  EXPECT_FALSE(s.selectPrevious());
  EXPECT_EQ(s.selected(), 0);
  EXPECT_TRUE(s.selectNext());
  EXPECT_EQ(s.selected(), 2);
  EXPECT_TRUE(s.selectNext());
  EXPECT_EQ(s.selected(), 4);
  EXPECT_FALSE(s.selectNext());  // no wrap-around
  EXPECT_EQ(s.selected(), 4);
  EXPECT_TRUE(s.selectPrevious());
  EXPECT_EQ(s.selected(), 2);

  // With no entry shown, neither move has anywhere to go.
  SelectorState empty = withEntries(2);
  EXPECT_FALSE(empty.selectNext());
  EXPECT_FALSE(empty.selectPrevious());
}

TEST(SelectorState, UserSelectionOfAHiddenEntryIsIgnored) {
  SelectorState s = withEntries(3);
  s.arrive(0);
  s.arrive(1);
  s.select(2);
  EXPECT_EQ(s.selected(), 0);
  s.select(1);
  EXPECT_EQ(s.selected(), 1);
}

TEST(SelectorState, SyncMarksNeedTwoShownMarkedEntries) {
  SelectorState s = withEntries(3);
  for (int i : {0, 1, 2}) {
    s.arrive(i);
  }
  // Offered with three shown entries before any mark is set.
  EXPECT_TRUE(s.syncOffered());
  s.setSyncMark(0, true);
  s.setSyncMark(1, true);
  s.setSyncMark(2, true);
  s.hide(2);  // two marked entries remain shown: marks stay
  EXPECT_TRUE(s.syncMark(0));
  EXPECT_TRUE(s.syncMark(1));
  s.hide(1);  // one left: every mark goes
  EXPECT_FALSE(s.syncMark(0));
  EXPECT_FALSE(s.syncOffered());
  s.setSyncMark(1, true);  // hidden entries cannot be marked
  EXPECT_FALSE(s.syncMark(1));
}

}  // namespace
}  // namespace zr::app
