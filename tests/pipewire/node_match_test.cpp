// Which node is the headset's playback device, and which its microphone.

#include "platform/pipewire/node_match.h"

#include <gtest/gtest.h>

namespace zr::platform::pipewire {
namespace {

// The test requires parseUsbId to accept hex with or without a 0x prefix and in either case, and
// to reject empty text, a bare prefix, trailing non-hex characters and anything above 16 bits
// (0x10000 is one past 0xffff).
TEST(NodeMatch, UsbIdsAreReadInTheFormsTheServerWrites) {
  EXPECT_EQ(parseUsbId("0x0c76"), 0x0c76U);
  EXPECT_EQ(parseUsbId("0C76"), 0x0c76U);
  EXPECT_EQ(parseUsbId(""), std::nullopt);
  EXPECT_EQ(parseUsbId("0x"), std::nullopt);
  EXPECT_EQ(parseUsbId("0x1630z"), std::nullopt);
  EXPECT_EQ(parseUsbId("0x10000"), std::nullopt);
}

TEST(NodeMatch, TheHeadsetsSinkIsFoundByItsIdsOrItsCard) {
  // The third value is the card number; the cases below require "2" in api.alsa.card to match it
  // and "0" not to.
  const HeadsetIdentity headset{0x0c76, 0x1630, 2};
  struct Case {
    const char* what;
    Properties node;
    Properties device;
    bool match;
  };
  // A sink matches through both ids on the node, both ids on its device, or its ALSA card; a
  // source never matches, and a wrong product id or card fails even though the vendor id agrees.
  const Case cases[] = {
      {"ids on the node",
       {{"media.class", "Audio/Sink"},
        {"device.vendor.id", "0x0c76"},
        {"device.product.id", "0x1630"}},
       {},
       true},
      {"ids on its device",
       {{"media.class", "Audio/Sink"}},
       {{"device.vendor.id", "0x0c76"}, {"device.product.id", "0x1630"}},
       true},
      {"the card the ALSA adapter matched",
       {{"media.class", "Audio/Sink"}, {"api.alsa.card", "2"}},
       {},
       true},
      {"the microphone is no playback device",
       {{"media.class", "Audio/Source"},
        {"device.vendor.id", "0x0c76"},
        {"device.product.id", "0x1630"}},
       {},
       false},
      {"another product of the vendor",
       {{"media.class", "Audio/Sink"},
        {"device.vendor.id", "0x0c76"},
        {"device.product.id", "0x1631"}},
       {},
       false},
      {"another card", {{"media.class", "Audio/Sink"}, {"api.alsa.card", "0"}}, {}, false},
      {"nothing to tell", {{"media.class", "Audio/Sink"}}, {}, false},
  };
  // Streaming c.what names the failing case in the gtest output, since all cases share one
  // assertion.
  for (const Case& c : cases) {
    EXPECT_EQ(isHeadsetPlayback(c.node, c.device, headset), c.match) << c.what;
  }
  // Without a known card, the card number alone finds nothing.
  EXPECT_FALSE(isHeadsetPlayback({{"media.class", "Audio/Sink"}, {"api.alsa.card", "2"}}, {},
                                 HeadsetIdentity{}));
}

TEST(NodeMatch, TheHeadsetsMicrophoneIsASourceOfTheHeadset) {
  const HeadsetIdentity headset{0x0c76, 0x1630, 2};
  const Properties ids{{"device.vendor.id", "0x0c76"}, {"device.product.id", "0x1630"}};
  // Builds a node that carries both headset ids and the given media.class, so only the class
  // varies between the checks below.
  const auto with = [&](const char* mediaClass) {
    Properties p = ids;
    p["media.class"] = mediaClass;
    return p;
  };
  EXPECT_TRUE(isHeadsetCapture(with("Audio/Source"), {}, headset));
  // A virtual source counts as capture too, which is the class TestGraph gives its test
  // microphone.
  EXPECT_TRUE(isHeadsetCapture(with("Audio/Source/Virtual"), {}, headset));
  EXPECT_TRUE(isHeadsetCapture({{"media.class", "Audio/Source"}}, ids, headset));
  EXPECT_TRUE(
      isHeadsetCapture({{"media.class", "Audio/Source"}, {"api.alsa.card", "2"}}, {}, headset));
  // A sink or a capture stream is rejected even with the right ids, so the class test comes before
  // the id test.
  EXPECT_FALSE(isHeadsetCapture(with("Audio/Sink"), {}, headset));
  EXPECT_FALSE(isHeadsetCapture(with("Stream/Input/Audio"), {}, headset));
  // With no ids and no card on either the node or its device, nothing identifies the headset.
  EXPECT_FALSE(isHeadsetCapture({{"media.class", "Audio/Source"}}, {}, headset));
  // The reverse also holds: a headset source is never taken for its playback device.
  EXPECT_FALSE(isHeadsetPlayback(with("Audio/Source/Virtual"), {}, headset));
}

}  // namespace
}  // namespace zr::platform::pipewire
