// When the filter takes the default output and what it gives back.

#include "platform/pipewire/default_output.h"

#include <gtest/gtest.h>

namespace zr::platform::pipewire {
namespace {

// The sink and filter names that view() fills in by default, so each case only spells out the
// field it changes.
const std::string kHeadset = "alsa_output.usb-headset";
const std::string kFilter = "zr_headset";

// Builds a DefaultOutputView from plain names in the order configured value, current default,
// headset, filter. A configured name is first put into the server's value form by valueNamingNode,
// so the keeper sees what the metadata would hold.
DefaultOutputView view(std::optional<std::string> configuredName,
                       std::optional<std::string> current = std::nullopt,
                       std::string headset = kHeadset, std::string filter = kFilter) {
  // Left empty when no name is given, which models a metadata key that is not set at all.
  std::optional<std::string> configured;
  if (configuredName) {
    configured = valueNamingNode(*configuredName);
  }
  return DefaultOutputView{configured, std::move(current), std::move(headset), std::move(filter)};
}

// nodeNameInValue pulls the "name" string out of an object-shaped value, whatever the spacing or
// the other keys.
TEST(DefaultOutputValue, NamesAreReadAndWrittenAsTheServerKeepsThem) {
  EXPECT_EQ(nodeNameInValue(R"({ "name": "alsa_output.x" })"), "alsa_output.x");
  EXPECT_EQ(nodeNameInValue(R"({"other":"a","name":"b"})"), "b");
  // A round trip through valueNamingNode must keep quotes and backslashes intact, so both
  // functions agree on escaping.
  EXPECT_EQ(nodeNameInValue(valueNamingNode(R"(odd "name" \ here)")), R"(odd "name" \ here)");
  // A value without a name, a bare node name and an unterminated string all give nullopt rather
  // than a partial name.
  EXPECT_EQ(nodeNameInValue("{}"), std::nullopt);
  EXPECT_EQ(nodeNameInValue("alsa_output.x"), std::nullopt);
  EXPECT_EQ(nodeNameInValue(R"({ "name": "unterminated)"), std::nullopt);
}

// update returns a write only when the default should change, and holding() tells whether the
// keeper has taken the default.
TEST(DefaultOutputKeeper, TakesTheDefaultOnlyFromTheHeadsetAndGivesBackWhatWasThere) {
  DefaultOutputKeeper keeper;
  EXPECT_FALSE(keeper.update(view("speakers")));                  // another output is the default
  // An empty filter name counts as a filter that is not ready, and an empty headset name (next
  // line) as no headset.
  EXPECT_FALSE(keeper.update(view(kHeadset, {}, kHeadset, "")));  // the filter is not ready
  EXPECT_FALSE(keeper.update(view(kHeadset, {}, "", kFilter)));   // no headset
  // The configured default names the headset and both nodes exist, so the keeper asks to write the
  // filter's name.
  const auto take = keeper.update(view(kHeadset));
  ASSERT_TRUE(take);
  EXPECT_EQ(nodeNameInValue(*take->value), kFilter);
  // Before the server echoes the write, the old value is no choice of the user's.
  EXPECT_FALSE(keeper.update(view(kHeadset)));
  EXPECT_TRUE(keeper.holding());
  // The server's echo naming the filter is the keeper's own write, so it is not taken as a new
  // choice and nothing is written.
  EXPECT_FALSE(keeper.update(view(kFilter)));
  // release gives back the headset exactly once; the second call returns nothing because the
  // keeper no longer holds the default.
  const auto back = keeper.release();
  ASSERT_TRUE(back);
  EXPECT_EQ(nodeNameInValue(*back->value), kHeadset);
  EXPECT_FALSE(keeper.release());
}

// With no configured key, the current default (the second view argument) decides whether to take.
// Giving back restores the absence, so the write carries no value.
TEST(DefaultOutputKeeper, TheSessionManagersChoiceCountsAndAnAbsentKeyIsRemovedAgain) {
  DefaultOutputKeeper keeper;
  // No configured default: the session manager chose the headset by itself.
  const auto take = keeper.update(view(std::nullopt, kHeadset));
  ASSERT_TRUE(take);
  EXPECT_FALSE(keeper.update(view(kFilter, kFilter)));
  const auto back = keeper.release();
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->value.has_value());
}

TEST(DefaultOutputKeeper, TheUsersNewChoiceIsKeptAndTheHeadsetLeavingGivesBack) {
  DefaultOutputKeeper keeper;
  ASSERT_TRUE(keeper.update(view(kHeadset)));
  EXPECT_FALSE(keeper.update(view(kFilter)));
  // A default that is neither the filter nor the headset ends the hold, so nothing is given back
  // over the user's choice.
  EXPECT_FALSE(keeper.update(view("hdmi")));  // the user's pick
  EXPECT_FALSE(keeper.holding());
  EXPECT_FALSE(keeper.release());

  DefaultOutputKeeper other;
  ASSERT_TRUE(other.update(view(kHeadset)));
  EXPECT_FALSE(other.update(view(kFilter)));
  // The headset is gone (empty name) while held, so update itself returns the write that names the
  // headset again.
  const auto gone = other.update(view(kFilter, {}, ""));  // the headset was unplugged
  ASSERT_TRUE(gone);
  EXPECT_EQ(nodeNameInValue(*gone->value), kHeadset);
}

// A configured default that already names the filter before any take is also taken, and its
// release names the headset, not the filter.
TEST(DefaultOutputKeeper, ADefaultLeftOnTheFilterByAKilledCopyGoesBackToTheHeadset) {
  DefaultOutputKeeper keeper;
  const auto take = keeper.update(view(kFilter, kFilter));
  ASSERT_TRUE(take);
  EXPECT_EQ(nodeNameInValue(*take->value), kFilter);
  const auto back = keeper.release();
  ASSERT_TRUE(back);
  EXPECT_EQ(nodeNameInValue(*back->value), kHeadset);
}

}  // namespace
}  // namespace zr::platform::pipewire
