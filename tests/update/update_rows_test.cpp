// Update rows from the model entries and attached products, their keys and request bodies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hid/device_table.h"
#include "core/update/update_rows.h"

namespace zr::update {
namespace {

std::vector<UpdateRow> rowsFor(std::vector<AttachedProduct> attached) {
  return buildUpdateRows(hid::builtInModelRows(), attached);
}

TEST(UpdateRows, OnlyTheApplicationIsCheckedWhenNothingIsAttached) {
  const auto rows = rowsFor({});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(rows[0].isApplication());
  EXPECT_EQ(rowName(rows[0]), "AP");
  EXPECT_EQ(rows[0].currentVersion, 1000u);
  EXPECT_EQ(currentVersionText(rows[0]), "V1.0.0.0");
  EXPECT_EQ(applicationKey(rows[0]), "BRIMO_0_ALL_ZR Keyboard_1");
  EXPECT_EQ(requestBodyText(rows[0]), "app_key=BRIMO_0_ALL_ZR Keyboard_1&version=1000");
}

TEST(UpdateRows, ProductsArePairedByKindAndThePadIsNeverChecked) {
  // Listed in an order unlike the table's; the mouse only through its receiver.
  const auto rows = rowsFor({{DeviceKind::Headset, 0x0112, false},
                             {DeviceKind::MousePad, 0x0100, false},
                             {DeviceKind::Mouse, 0x0302, true},
                             {DeviceKind::Keyboard, 0x0105, false}});
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].kind, DeviceKind::Mouse);
  EXPECT_EQ(rows[1].kind, DeviceKind::Keyboard);
  EXPECT_EQ(rows[2].kind, DeviceKind::Headset);
  EXPECT_TRUE(rows[3].isApplication());

  EXPECT_EQ(applicationKey(rows[0]), "BRIMO_1_MX7001_MS_-1");
  // Firmware is sent as hexadecimal digits without leading zeros: 0x0302 becomes "302".
  EXPECT_EQ(requestBodyText(rows[0]), "app_key=BRIMO_1_MX7001_MS_-1&version=302");
  EXPECT_EQ(requestBodyText(rows[1]), "app_key=BRIMO_1_MX7002_ZR Keyboard_1&version=105");
  EXPECT_EQ(currentVersionText(rows[1]), "V0105");
  EXPECT_EQ(requestBodyText(rows[2]), "app_key=BRIMO_2_MX7003_1_MX7004_1&version=112");
  EXPECT_EQ(rowName(rows[2]), "MX7004");

  // requestBody is the body text plus one trailing NUL byte.
  const auto body = requestBody(rows[1]);
  EXPECT_EQ(body.size(), requestBodyText(rows[1]).size() + 1);
  EXPECT_EQ(body.back(), 0);
}

TEST(UpdateRows, TheCableWinsOverTheReceiver) {
  // When a keyboard is present both on a cable and through a receiver, the cable entry is kept,
  // whichever of the two is listed first.
  for (bool receiverFirst : {true, false}) {
    std::vector<AttachedProduct> attached{{DeviceKind::Keyboard, 0x0302, true},
                                          {DeviceKind::Keyboard, 0x0105, false}};
    if (!receiverFirst) {
      std::swap(attached[0], attached[1]);
    }
    const auto rows = rowsFor(attached);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].currentVersion, 0x0105u);
    EXPECT_EQ(rows[0].secondNumber, 1);
  }
}

TEST(UpdateRows, ApplicationVersionText) {
  // Only digits with dots and an optional leading V are read. Anything else, or a number too
  // large, gives 0, and a row with version 0 gets the key "NULL".
  EXPECT_EQ(applicationVersionNumber("1.2.0.3"), 1203u);
  EXPECT_EQ(applicationVersionNumber("V1.0.0.0"), 1000u);
  EXPECT_EQ(applicationVersionNumber(""), 0u);
  EXPECT_EQ(applicationVersionNumber("V"), 0u);
  EXPECT_EQ(applicationVersionNumber("1.0-beta"), 0u);
  EXPECT_EQ(applicationVersionNumber("99999999999"), 0u);
  UpdateRow row;
  row.currentVersion = 0;
  EXPECT_EQ(applicationKey(row), "NULL");
}

TEST(UpdateRows, AttachedProductsFromASlotList) {
  hid::DeviceTable table;
  std::vector<hid::DeviceSlot> slots = table.makeSlotList();
  auto bind = [&](std::size_t row, std::string path) {
    slots[row].inUse = 1;
    slots[row].devicePath = std::move(path);
  };
  // Slots 0 and 1 share the node /dev/hidraw3 and together produce a single keyboard product.
  bind(0, "/dev/hidraw3#0003:294B:2004.000A#vid_294b&pid_2004&mi_01&col04");  // keyboard command
  bind(1, "/dev/hidraw3#0003:294B:2004.000A#vid_294b&pid_2004&mi_01&col03");  // its auxiliary
  bind(6, "/dev/hidraw5#0003:1234:5678.000B#vid_1234&pid_5678&mi_01&col04");  // mouse receiver
  bind(8, "/dev/hidraw9#gone");                                               // pad, node gone
  // Versions are matched to slots through the node path before the first '#'. Slot 8's node is not
  // in this list, so that slot yields no product.
  std::vector<hid::HidNodeInfo> nodes(2);
  nodes[0].nodePath = "/dev/hidraw3";
  nodes[0].version = 0x0105;
  nodes[1].nodePath = "/dev/hidraw5";
  nodes[1].version = 0x0302;

  const auto products = attachedProducts(slots, nodes);
  ASSERT_EQ(products.size(), 2u);
  EXPECT_EQ(products[0].kind, DeviceKind::Keyboard);
  EXPECT_EQ(products[0].firmwareVersion, 0x0105);
  EXPECT_FALSE(products[0].throughReceiver);
  EXPECT_EQ(products[1].kind, DeviceKind::Mouse);
  EXPECT_EQ(products[1].firmwareVersion, 0x0302);
  EXPECT_TRUE(products[1].throughReceiver);
}

}  // namespace
}  // namespace zr::update
