#include "core/util/device_kind.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zr {
namespace {

// Every name and number a kind has at the boundaries of the other layers; the lighting files
// and the synchronised-lighting table order the kinds differently, which is what a mix-up breaks.
TEST(DeviceKind, ConversionsAtEachBoundary) {
  struct Row {
    DeviceKind kind;
    std::string_view folder;
    std::string_view word;
    std::size_t lightingRow;
    std::size_t syncRow;
    int code;
  };
  const Row rows[] = {
      {DeviceKind::Keyboard, "keyboard", "keyboard", 1, 0, 1},
      {DeviceKind::Mouse, "mouse", "mouse", 0, 1, 2},
      {DeviceKind::MousePad, "MousePad", "pad", 2, 2, 3},
      {DeviceKind::Headset, "HD", "headset", 3, 3, 7},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.folder);
    EXPECT_EQ(folderName(row.kind), row.folder);
    EXPECT_EQ(kindFromFolderName(row.folder), row.kind);
    EXPECT_EQ(commandWord(row.kind), row.word);
    EXPECT_EQ(kindFromCommandWord(row.word), row.kind);
    EXPECT_EQ(lightingRow(row.kind), row.lightingRow);
    EXPECT_EQ(syncRow(row.kind), row.syncRow);
    EXPECT_EQ(kindCode(row.kind), row.code);
    EXPECT_EQ(kindFromDeviceType(row.code), row.kind);
    EXPECT_TRUE(isKnownKind(row.kind));
  }
}

TEST(DeviceKind, ReceiverCodesAndUnknownNames) {
  EXPECT_EQ(kindFromDeviceType(9), DeviceKind::Keyboard);
  EXPECT_EQ(kindFromDeviceType(6), DeviceKind::Mouse);
  for (int code : {0, 4, 5, 8, 10, -1}) {
    EXPECT_EQ(kindFromDeviceType(code), std::nullopt) << code;
  }
  // Folder names are matched exactly: the data folders are case-sensitive.
  EXPECT_EQ(kindFromFolderName("hd"), std::nullopt);
  EXPECT_EQ(kindFromFolderName("pad"), std::nullopt);
  // The command line has its own words; the folder names are not among them.
  EXPECT_EQ(kindFromCommandWord("MousePad"), std::nullopt);
  EXPECT_EQ(kindFromCommandWord("HD"), std::nullopt);
  EXPECT_EQ(kindFromCommandWord(""), std::nullopt);
  EXPECT_FALSE(isKnownKind(static_cast<DeviceKind>(4)));
}

}  // namespace
}  // namespace zr
