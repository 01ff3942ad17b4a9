/*
 * Tests DeviceTable in three layers: the built-in rows and their lookups, parsing of vendor,
 * product, interface and collection numbers out of HID paths with a two-stage match against the
 * rows, and the JSON extension that fills the empty rows. Extension tests feed text through
 * fromExtensionText and check both the resulting rows and the exact messages, which carry the
 * source name and the entry index. The ExtensionFile fixture adds the file layer: a missing file,
 * a directory, a dangling link, and the default path taken from XDG_CONFIG_HOME or HOME.
 */
#include "core/hid/device_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/util/log.h"

namespace zr::hid {
namespace {

TEST(DeviceTable, LookUps) {
  const DeviceTable table;
  // The row counts are fixed constants, so every index used below (interface rows 0 to 10, page
  // rows 0 to 3) stays within range whatever an extension adds.
  ASSERT_EQ(table.interfaceRows().size(), kInterfaceRowCount);
  ASSERT_EQ(table.pageRows().size(), kPageRowCount);
  ASSERT_EQ(table.modelRows().size(), kModelRowCount);

  // Same vendor, product and type but role 0 versus 255 select different rows, 0 and 1, so role is
  // part of the key.
  EXPECT_EQ(table.findInterfaceRow(0x294B, 0x2004, 1, 0), 0);
  EXPECT_EQ(table.findInterfaceRow(0x294B, 0x2004, 1, 255), 1);
  // Type 9 is a known type (see below), but no row pairs it with this vendor and product, so the
  // lookup gives -1.
  EXPECT_EQ(table.findInterfaceRow(0x294B, 0x2004, 9, 0), -1);
  EXPECT_EQ(table.findInterfaceRow(0x0C76, 0x1630, 7, 0), 10);
  EXPECT_EQ(table.findPageRow(0x0C76, 0x1630, 7, 0), 3);
  // The role-255 interface row has no page row, while the headset's row 10 maps to page row 3.
  EXPECT_EQ(table.findPageRow(0x294B, 0x2004, 1, 255), -1);

  // The pages built at start-up (mouse, keyboard) stand for interface rows 4 and 0.
  const auto pages = table.pageRows();
  EXPECT_EQ(table.findInterfaceRow(
                static_cast<uint16_t>(pages[0].vendorId), static_cast<uint16_t>(pages[0].productId),
                static_cast<uint16_t>(pages[0].deviceType), static_cast<uint16_t>(pages[0].role)),
            4);
  EXPECT_EQ(table.findInterfaceRow(
                static_cast<uint16_t>(pages[1].vendorId), static_cast<uint16_t>(pages[1].productId),
                static_cast<uint16_t>(pages[1].deviceType), static_cast<uint16_t>(pages[1].role)),
            0);
  EXPECT_EQ(pages[2].kind, DeviceKind::MousePad);
  // The stored XML path keeps its backslash separators as written.
  EXPECT_EQ(pages[3].pageXml, "XML\\DeviceXml\\ri6533device.xml");
  EXPECT_EQ(table.modelRows()[3].version, "V1.0.0.0");

  EXPECT_TRUE(isKnownDeviceType(9));
  EXPECT_FALSE(isKnownDeviceType(4));
  // partnerType maps type 6 to 2; type 3 yields 0.
  EXPECT_EQ(partnerType(6), 2);
  EXPECT_EQ(partnerType(3), 0);
}

TEST(DeviceTable, ParsesPathIdentifiers) {
  struct Case {
    const char* path;
    PathIdentifiers expected;
  };
  // Markers are matched in either case ("vid_" and "VID_"). An ID longer than four hex digits
  // keeps its low 16 bits (0x12345 gives 0x2345), a marker with no digits after it gives 0, and a
  // field with no marker stays 0.
  const Case cases[] = {
      {"/dev/hidraw3#0003:294B:2004.000A#vid_294b&pid_2004&mi_01&col04", {0x294B, 0x2004, 1, 4}},
      {"\\\\?\\HID#VID_294B&PID_2004&MI_01&COL03#7&1a2b&0&0002", {0x294B, 0x2004, 1, 3}},
      {"/dev/hidraw5#0003:0C76:1630.0001#vid_0c76&pid_1630&mi_03", {0x0C76, 0x1630, 3, 0}},
      {"vid_12345&pid_fffff", {0x2345, 0xFFFF, 0, 0}},  // truncated to 16 bits
      {"vid_&pid_xyz&mi_0g&col", {0, 0, 0, 0}},         // no digits after the markers
      {"no identifiers at all", {0, 0, 0, 0}},
      {"", {0, 0, 0, 0}},
  };
  // Each field is compared on its own and the path is streamed in, so a failure names the input
  // and the field that differ.
  for (const auto& c : cases) {
    const auto ids = parsePathIdentifiers(c.path);
    EXPECT_EQ(ids.vendorId, c.expected.vendorId) << c.path;
    EXPECT_EQ(ids.productId, c.expected.productId) << c.path;
    EXPECT_EQ(ids.interfaceNumber, c.expected.interfaceNumber) << c.path;
    EXPECT_EQ(ids.collectionNumber, c.expected.collectionNumber) << c.path;
  }
}

// Stage one (matchesPathIdentifiers) looks at the path IDs only. Stage two (matchesFullIdentity)
// also uses usage page and usage, and on success writes the row's type and role into the record.
TEST(DeviceTable, TwoStageMatch) {
  const DeviceTable table;
  struct Case {
    const char* path;
    uint16_t usagePage, usage;
    bool firstStage, secondStage;
    uint16_t type, role;
  };
  // The same col04 path passes stage two with 0xFF1C but not with 0xFF00, so a path match alone
  // does not identify an interface.
  const Case cases[] = {
      {"#vid_294b&pid_2004&mi_01&col04", 0xFF1C, 0x92, true, true, 1, 0},
      {"#vid_294b&pid_2004&mi_01&col03", 0x000C, 0x01, true, true, 1, 255},
      // Right path, wrong usage page: opened, then ignored.
      {"#vid_294b&pid_2004&mi_01&col04", 0xFF00, 0x92, true, false, 0, 0},
      {"#vid_294b&pid_2004&mi_01&col02", 0x0001, 0x80, false, false, 0, 0},
      // Without "&col" only the headset row can match.
      {"#vid_0c76&pid_1630&mi_03", 0x000C, 0x01, true, true, 7, 0},
      {"#vid_294b&pid_2004&mi_01", 0xFF1C, 0x92, false, false, 0, 0},
      // Rows with ID 0 never match an attached interface that reports real IDs.
      {"#vid_1234&pid_5678&mi_01&col04", 0xFF1C, 0x92, false, false, 0, 0},
  };
  for (const auto& c : cases) {
    // A fresh record per case, so the type and role left by one case never carry over into the
    // next.
    DeviceInterfaceEntry record = recordFromPath(c.path);
    EXPECT_EQ(table.matchesPathIdentifiers(record), c.firstStage) << c.path;
    // Usage fields are set only after stage one has been checked, which shows stage one needs the
    // path alone.
    record.usagePage = c.usagePage;
    record.usage = c.usage;
    EXPECT_EQ(table.matchesFullIdentity(record), c.secondStage) << c.path;
    // On a failed second stage, type and role stay 0, the value each failing case expects.
    EXPECT_EQ(record.deviceType, c.type) << c.path;
    EXPECT_EQ(record.role, c.role) << c.path;
  }
}

TEST(DeviceTable, ReceiverMouseResolvesPageThroughPartner) {
  std::vector<std::string> messages;
  // A bare "1234" and a prefixed "0x1234" are both read as hex. The cable mouse fills row 4 and
  // the receiver mouse fills row 6.
  const auto table = DeviceTable::fromExtensionText(
      R"({"products": [
            {"kind": "mouse", "connection": "cable", "vendorId": "0x1234", "productId": "0x5678"},
            {"kind": "mouse", "connection": "receiver", "vendorId": "1234", "productId": "9abc"}]})",
      messages);
  EXPECT_TRUE(messages.empty());
  // The slot list has one slot per interface row, so slots[i] lines up with interface row i.
  auto slots = table.makeSlotList();
  ASSERT_EQ(slots.size(), kInterfaceRowCount);
  EXPECT_EQ(slots[6].productId, 0x9ABC);
  EXPECT_EQ(table.resolvePageRow(slots[6]), 0);  // mouse page, via partner row 4
  EXPECT_EQ(table.resolvePageRow(slots[4]), 0);
  // Row 7 is the second row of the receiver mouse's pair. Like the other auxiliary rows, it
  // resolves to no page.
  EXPECT_EQ(table.resolvePageRow(slots[7]), -1);  // auxiliary rows have no page of their own
  EXPECT_EQ(table.resolvePageRow(slots[0]), 1);
  EXPECT_EQ(table.resolvePageRow(slots[10]), 3);
  // A keyboard receiver has no page row of its own: it is bound to its partner's, as the mouse
  // receiver is.
  EXPECT_EQ(table.resolvePageRow(slots[2]), -1);
  // resolvePageRow and boundPageRow differ here: only the bound lookup follows the keyboard
  // receiver to page 1, while both reach page 0 for the mouse receiver.
  EXPECT_EQ(table.boundPageRow(slots[2]), 1);
  EXPECT_EQ(table.boundPageRow(slots[6]), 0);
  // Row 3, the keyboard receiver's second row, is bound to no page.
  EXPECT_EQ(table.boundPageRow(slots[3]), -1);
}

TEST(DeviceTableExtension, GoodEntriesFillTheZeroRows) {
  std::vector<std::string> messages;
  // The parser accepts comments, decimal numbers as IDs (4660 is 0x1234, 22136 is 0x5678) and any
  // letter case in kind, connection and the "0X" prefix. An entry without "connection" counts as
  // cable.
  const auto table = DeviceTable::fromExtensionText(
      R"({
        // comments are allowed
        "products": [
          {"kind": "keyboard", "connection": "receiver", "vendorId": "0x294b", "productId": "0x2005"},
          {"kind": "mouse", "vendorId": 4660, "productId": 22136, "name": "my mouse"},
          {"kind": "mouse", "connection": "Receiver", "vendorId": "0X1234", "productId": "0x5679"},
          {"kind": "MousePad", "vendorId": "abcd", "productId": "0001"}
        ]})",
      messages);
  // gtest evaluates the streamed front() only when the check fails, and a failure means the list
  // is non-empty, so front() never reads an empty vector.
  EXPECT_TRUE(messages.empty()) << messages.front();
  const auto rows = table.interfaceRows();
  // Each product fills a pair of rows: 2–3 keyboard receiver, 4–5 cable mouse, 6–7 receiver mouse,
  // 8–9 pad. Rows 0–1 and 10 keep their built-in IDs.
  const uint16_t expected[][2] = {{0x294B, 0x2004}, {0x294B, 0x2004}, {0x294B, 0x2005},
                                  {0x294B, 0x2005}, {0x1234, 0x5678}, {0x1234, 0x5678},
                                  {0x1234, 0x5679}, {0x1234, 0x5679}, {0xABCD, 0x0001},
                                  {0xABCD, 0x0001}, {0x0C76, 0x1630}};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].vendorId, expected[i][0]) << "row " << i;
    EXPECT_EQ(rows[i].productId, expected[i][1]) << "row " << i;
  }
  // Page 0 (mouse) and page 2 (pad) take the IDs of the cable product of their kind.
  EXPECT_EQ(table.pageRows()[0].vendorId, 0x1234);
  EXPECT_EQ(table.pageRows()[0].productId, 0x5678);
  EXPECT_EQ(table.pageRows()[2].vendorId, 0xABCD);
  // The pad's interface now matches; the built-in keyboard still does.
  auto pad = recordFromPath("#vid_abcd&pid_0001&mi_01&col04");
  pad.usagePage = 0xFF1C;
  pad.usage = 0x92;
  EXPECT_TRUE(table.matchesFullIdentity(pad));
  EXPECT_EQ(pad.deviceType, 3);
  EXPECT_EQ(table.findInterfaceRow(0x294B, 0x2004, 1, 255), 1);
}

TEST(DeviceTableExtension, BadEntriesAreReportedAndSkipped) {
  struct Case {
    const char* entry;
    const char* messagePart;
  };
  // Each bad entry gets one specific message. String IDs with more than four hex digits are
  // refused here, unlike the truncation in path parsing. Numeric IDs must be whole and
  // non-negative, and a productId of 0 is refused. Cable keyboard and cable headset are built in
  // and cannot be added.
  const Case cases[] = {
      {R"("mouse")", "products[0]: must be an object"},
      {R"({"vendorId": "1", "productId": "2"})", "\"kind\" must be one of"},
      {R"({"kind": "toaster", "vendorId": "1", "productId": "2"})", "unknown kind \"toaster\""},
      {R"({"kind": "pad", "connection": "receiver", "vendorId": "1", "productId": "2"})",
       "a pad has no \"receiver\" connection"},
      {R"({"kind": "mouse", "connection": 2, "vendorId": "1", "productId": "2"})",
       "\"connection\" must be"},
      {R"({"kind": "keyboard", "vendorId": "1", "productId": "2"})",
       "keyboard on cable is built in"},
      {R"({"kind": "headset", "vendorId": "1", "productId": "2"})", "headset on cable is built in"},
      {R"({"kind": "mouse", "productId": "2"})", "\"vendorId\" is missing"},
      {R"({"kind": "mouse", "vendorId": "0x12345", "productId": "2"})",
       "\"0x12345\" is not a hexadecimal ID"},
      {R"({"kind": "mouse", "vendorId": "12g4", "productId": "2"})", "\"12g4\" is not a hex"},
      {R"({"kind": "mouse", "vendorId": "0x", "productId": "2"})", "\"0x\" is not a hex"},
      {R"({"kind": "mouse", "vendorId": 65536, "productId": "2"})", "larger than 65535"},
      {R"({"kind": "mouse", "vendorId": -1, "productId": "2"})", "\"vendorId\" must be a hex"},
      {R"({"kind": "mouse", "vendorId": 1.5, "productId": "2"})", "\"vendorId\" must be a hex"},
      {R"({"kind": "mouse", "vendorId": true, "productId": "2"})", "\"vendorId\" must be a hex"},
      {R"({"kind": "mouse", "vendorId": "1", "productId": 0})", "\"productId\" must not be 0"},
      {R"({"kind": "mouse", "vendorId": "294b", "productId": "2004"})",
       "294b:2004 already belongs to the keyboard (cable)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> messages;
    // A valid pad entry follows each bad one, to show that one refused entry does not stop the
    // rest of the list.
    const std::string text = std::string(R"({"products": [)") + c.entry +
                             R"(, {"kind": "pad", "vendorId": "0xabcd", "productId": "0x1"}]})";
    const auto table = DeviceTable::fromExtensionText(text, messages, "devices.json");
    ASSERT_EQ(messages.size(), 1u) << c.entry;
    EXPECT_NE(messages[0].find(c.messagePart), std::string::npos) << messages[0];
    // rfind at position 0 is a starts-with test: each message begins with the given source name
    // and the index of the bad entry.
    EXPECT_EQ(messages[0].rfind("devices.json: products[0]", 0), 0u) << messages[0];
    // The bad entry changed nothing; the good one after it still applies.
    EXPECT_EQ(table.interfaceRows()[4].vendorId, 0) << c.entry;
    EXPECT_EQ(table.interfaceRows()[8].vendorId, 0xABCD) << c.entry;
    EXPECT_EQ(table.interfaceRows()[0].vendorId, 0x294B) << c.entry;
  }
}

TEST(DeviceTableExtension, SecondEntryForOneProductOrOneIdPairIsRefused) {
  std::vector<std::string> messages;
  const auto table = DeviceTable::fromExtensionText(
      R"({"products": [
          {"kind": "mouse", "vendorId": "0x1234", "productId": "0x0001"},
          {"kind": "mouse", "vendorId": "0x1234", "productId": "0x0002"},
          {"kind": "pad", "vendorId": "0x1234", "productId": "0x0001"}]})",
      messages);
  // The first entry for a product and connection wins (row 4 keeps productId 1). Two messages
  // follow: one for a second cable mouse, and one for a pad reusing 1234:0001, which leaves row 8
  // empty.
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find("products[1]: the mouse on cable was already given as 1234:0001"),
            std::string::npos)
      << messages[0];
  EXPECT_NE(messages[1].find("1234:0001 already belongs to the mouse (cable)"), std::string::npos)
      << messages[1];
  EXPECT_EQ(table.interfaceRows()[4].productId, 1);
  EXPECT_EQ(table.interfaceRows()[8].vendorId, 0);
}

TEST(DeviceTableExtension, BrokenDocumentsKeepTheBuiltInTable) {
  struct Case {
    std::string text;
    const char* messagePart;
  };
  // Errors in the document as a whole give exactly one message and no rows. Ten thousand nested
  // brackets are reported as not valid JSON.
  const Case cases[] = {
      {"{\"products\": [", "not valid JSON"},
      {"[1, 2]", "top level must be an object"},
      {"{}", "no \"products\" list"},
      {"{\"products\": {}}", "\"products\" must be a list"},
      {std::string(10000, '[') + std::string(10000, ']'), "not valid JSON"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> messages;
    const auto table = DeviceTable::fromExtensionText(c.text, messages);
    ASSERT_EQ(messages.size(), 1u) << c.text.substr(0, 40);
    EXPECT_NE(messages[0].find(c.messagePart), std::string::npos) << messages[0];
    // After a broken document the built-in keyboard row is still found at index 0.
    EXPECT_EQ(table.findInterfaceRow(0x294B, 0x2004, 1, 0), 0);
  }
  std::vector<std::string> messages;
  // An unknown top-level key is reported even when "products" itself is valid, and it is the only
  // message.
  DeviceTable::fromExtensionText(R"({"products": [], "extra": 1})", messages);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("unknown key \"extra\""), std::string::npos);
}

TEST(DeviceTableExtension, MessagesShowTheFileSafelyAndSayWhatIsWrong) {
  struct Case {
    std::string text;
    std::string message;  // the one message expected, after "devices.json: "
  };
  const std::string longKind(100000, 'k');
  // Messages are compared whole. Control characters are escaped (BEL as \x07, newline as \n), a
  // long value is cut to 40 characters plus "...", and numbers past every integer type (2^32 =
  // 4294967296, 1e20 shown as 1e+20) still read as "larger than 65535". A duplicated "products"
  // key discards everything.
  const std::vector<Case> cases = {
      // Control characters from the file never reach the terminal raw.
      {R"({"products": [{"kind": "mo\u0007use\n\u001b[31m"}]})",
       R"(products[0]: unknown kind "mo\x07use\n\x1b[31m" (use "keyboard", "mouse" or "pad"); entry ignored)"},
      // A huge value is cut short.
      {R"({"products": [{"kind": ")" + longKind + R"("}]})",
       "products[0]: unknown kind \"" + std::string(40, 'k') +
           R"(..." (use "keyboard", "mouse" or "pad"); entry ignored)"},
      // Decimal IDs beyond every integer type are still just too large.
      {R"({"products": [{"kind": "mouse", "vendorId": 4294967296, "productId": 1}]})",
       R"(products[0]: "vendorId" 4294967296 is larger than 65535 (0xFFFF); entry ignored)"},
      {R"({"products": [{"kind": "mouse", "vendorId": 1, "productId": 1e20}]})",
       R"(products[0]: "productId" 1e+20 is larger than 65535 (0xFFFF); entry ignored)"},
      {R"({"products": [{"kind": "mouse", "vendorId": 65536, "productId": 1}]})",
       R"(products[0]: "vendorId" 65536 is larger than 65535 (0xFFFF); entry ignored)"},
      // A second "products" list would silently replace the first.
      {R"({"products": [{"kind": "mouse", "vendorId": 1, "productId": 2}], "products": []})",
       R"(the key "products" appears twice in one object, so it is unclear which counts; nothing was added)"},
      {R"({"products": [{"kind": "mouse", "vendorId": 1, "productId": 2, "name": 7}]})",
       R"(products[0]: "name" must be a text; the name is ignored)"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> messages;
    DeviceTable::fromExtensionText(c.text, messages, "devices.json");
    ASSERT_EQ(messages.size(), 1u) << c.message;
    EXPECT_EQ(messages[0], "devices.json: " + c.message);
  }
  // A wrong-type name costs the entry only its name.
  std::vector<std::string> messages;
  // A wrong-typed "name" costs only the name: the pad is still written, and row 8 gets productId
  // 2.
  const auto table = DeviceTable::fromExtensionText(
      R"({"products": [{"kind": "pad", "vendorId": 1, "productId": 2, "name": []}]})", messages);
  EXPECT_EQ(table.interfaceRows()[8].productId, 2);
}

// The message list is capped: 14000 bad entries give ten messages, for products[0] to products[9],
// then one count line for the remaining 14000 − 10 = 13990.
TEST(DeviceTableExtension, ManyBadEntriesGiveTenMessagesAndACount) {
  std::string text = R"({"products": [)";
  for (int i = 0; i < 14000; ++i) {
    text += std::string(i == 0 ? "" : ",") + R"({"kind": "toaster"})";
  }
  text += "]}";
  std::vector<std::string> messages;
  DeviceTable::fromExtensionText(text, messages, "devices.json");
  ASSERT_EQ(messages.size(), 11u);
  EXPECT_NE(messages[9].find("products[9]: unknown kind"), std::string::npos);
  EXPECT_EQ(messages[10], "devices.json: 13990 more problems not shown");
}

// Each test gets its own scratch folder, with log output swallowed for the test's duration.
class ExtensionFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable array, not a
    // string literal.
    char pattern[] = "/tmp/zr-devtable-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    log::setSink([](log::Level, std::string_view) {});
  }
  void TearDown() override {
    // Sets an empty sink, so the silencing lambda does not outlast the test.
    log::setSink({});
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(ExtensionFile, MissingFileIsSilentAndFileContentApplies) {
  std::vector<std::string> messages;
  // A path that does not exist gives no message and just the built-in table, so row 4 stays 0.
  auto table = DeviceTable::fromExtensionFile(dir_ / "devices.json", messages);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(table.interfaceRows()[4].vendorId, 0);

  // The temporary stream is flushed and closed at the end of this statement, before the file is
  // read.
  std::ofstream(dir_ / "devices.json")
      << R"({"products": [{"kind": "mouse", "vendorId": "0x1234", "productId": "0xnope"}]})";
  // messages is not cleared first. It was still empty after the missing-file call, so a size of 1
  // means one new message, prefixed with the full file path.
  table = DeviceTable::fromExtensionFile(dir_ / "devices.json", messages);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind((dir_ / "devices.json").string() + ": products[0]", 0), 0u)
      << messages[0];

  std::filesystem::create_directory(dir_ / "folder.json");
  messages.clear();
  // A directory named like the file is reported rather than read.
  DeviceTable::fromExtensionFile(dir_ / "folder.json", messages);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("not a regular file"), std::string::npos);

  // A link to a file that is gone is a mistake to report, unlike no file at all.
  std::filesystem::create_symlink(dir_ / "moved.json", dir_ / "linked.json");
  messages.clear();
  DeviceTable::fromExtensionFile(dir_ / "linked.json", messages);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], (dir_ / "linked.json").string() + ": is a symbolic link to " +
                             (dir_ / "moved.json").string() +
                             ", which does not exist; only the built-in devices are known");
}

TEST_F(ExtensionFile, DefaultPathFollowsXdgConfigHome) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  // The old value is copied out, since setenv may invalidate the pointer getenv returned.
  const std::string saved = oldXdg != nullptr ? oldXdg : "";
  setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  // An absolute XDG_CONFIG_HOME is used as the config root, with the application's folder and
  // devices.json below it.
  EXPECT_EQ(DeviceTable::defaultExtensionPath(), dir_ / "ZR Keyboard" / "devices.json");
  std::filesystem::create_directories(dir_ / "ZR Keyboard");
  std::ofstream(dir_ / "ZR Keyboard" / "devices.json")
      << R"({"products": [{"kind": "pad", "vendorId": "0x1234", "productId": "0x0003"}]})";
  std::vector<std::string> messages;
  const auto table = DeviceTable::loadDefault(messages);
  EXPECT_TRUE(messages.empty());
  // The pad entry fills both its rows, 8 and 9, so row 9 shows the default file was read.
  EXPECT_EQ(table.interfaceRows()[9].productId, 3);
  // A relative XDG_CONFIG_HOME is not used. The path falls back to HOME/.config, which is checked
  // only when HOME is absolute.
  setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    EXPECT_EQ(DeviceTable::defaultExtensionPath(),
              std::filesystem::path(home) / ".config" / "ZR Keyboard" / "devices.json");
  }
  // The variable is put back as it was, or removed again, so later tests see the original
  // environment. Only non-fatal checks come before this, so it always runs.
  if (oldXdg != nullptr) {
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
}  // namespace zr::hid
