// The server's answer: shape checks, version numbers, and hostile strings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/update/update_item.h"
#include "core/update/update_reply.h"

namespace zr::update {
namespace {

// All five members, each with the type the parser accepts.
constexpr std::string_view kGood =
    R"({"path":"https://example.net/zr/1.0.0.3","name":"ZR","version_name":"1.0.0.3",)"
    R"("version":"0106","device_id":7})";

TEST(UpdateReply, ReadsEveryMember) {
  const ParsedReply parsed = parseUpdateReply(kGood);
  ASSERT_TRUE(parsed.reply) << parsed.error;
  EXPECT_EQ(parsed.reply->path, "https://example.net/zr/1.0.0.3");
  EXPECT_EQ(parsed.reply->name, "ZR");
  EXPECT_EQ(parsed.reply->versionName, "1.0.0.3");
  EXPECT_EQ(parsed.reply->version, "0106");
  EXPECT_EQ(parsed.reply->deviceId, 7);
}

// Every case must be refused, and its error must contain the reason given. A null counts as
// missing, a numeric version is refused because it must be a string, and device_id must be an
// integral number.
TEST(UpdateReply, WrongShapesAreUnusableWithAReason) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", "empty"},
      {"<html>500</html>", "not JSON"},
      {R"({"path":"x",)", "not JSON"},
      {"[1,2]", "not a JSON object"},
      {"\"text\"", "not a JSON object"},
      {R"({"name":"a","version_name":"b","version":"1","device_id":1})", "\"path\" is missing"},
      {R"({"path":null,"name":"a","version_name":"b","version":"1","device_id":1})",
       "\"path\" is missing"},
      {R"({"path":"p","name":"a","version_name":"b","version":106,"device_id":1})",
       "\"version\" is not a string"},
      {R"({"path":"p","name":["a"],"version_name":"b","version":"1","device_id":1})",
       "\"name\" is not a string"},
      {R"({"path":"p","name":"a","version_name":"b","version":"1"})", "\"device_id\" is missing"},
      {R"({"path":"p","name":"a","version_name":"b","version":"1","device_id":"7"})",
       "\"device_id\" is not an integer"},
      {R"({"path":"p","name":"a","version_name":"b","version":"1","device_id":1.5})",
       "\"device_id\" is not an integer"},
      {std::string(300, '[') + std::string(300, ']'), "not JSON"},
  };
  for (const auto& [text, reason] : cases) {
    const ParsedReply parsed = parseUpdateReply(text);
    EXPECT_FALSE(parsed.reply) << text;
    EXPECT_NE(parsed.error.find(reason), std::string::npos) << text << " -> " << parsed.error;
  }
}

TEST(UpdateReply, VersionsAreNumbersOfTheRowsBase) {
  using F = VersionFormat;
  // Hexadecimal accepts one to eight digits in either case, so "100000000" with nine digits is
  // refused. No prefix, sign, space, dot or other letter is allowed.
  EXPECT_EQ(parseServerVersion("0106", F::Hexadecimal), 0x0106u);
  EXPECT_EQ(parseServerVersion("1aF", F::Hexadecimal), 0x1AFu);
  EXPECT_EQ(parseServerVersion("ffffffff", F::Hexadecimal), 0xFFFFFFFFu);
  EXPECT_EQ(parseServerVersion("1003", F::Decimal), 1003u);
  EXPECT_EQ(parseServerVersion("1.0.0.3", F::Decimal), 1003u);
  for (std::string_view bad : {"", "100000000", "0x106", "1.6", " 106", "-1", "12g"}) {
    EXPECT_FALSE(parseServerVersion(bad, F::Hexadecimal)) << bad;
  }
  for (std::string_view bad : {"", "1a", "4294967296", "...", "+5"}) {
    EXPECT_FALSE(parseServerVersion(bad, F::Decimal)) << bad;
  }
}

TEST(UpdateReply, HostileTextsAreMadeSafeToShow) {
  // ESC, CR and LF each become one '?', and the printable bytes between them are kept.
  EXPECT_EQ(displayText("V1.0\x1b[2J\r\n"), "V1.0?[2J??");
  EXPECT_EQ(displayText("caf\xc3\xa9"), "caf\xc3\xa9");
  // Valid UTF-8 passes unchanged; each invalid byte becomes one '?'. The two-byte C1 character
  // below therefore gives two '?', and the three-byte surrogate gives three.
  EXPECT_EQ(displayText("bad\xc3(\xff"), "bad?(?");
  EXPECT_EQ(displayText("\xc2\x9b"
                        "31m"),
            "??31m");                             // a C1 control sequence introducer
  EXPECT_EQ(displayText("\xed\xa0\x80"), "???");  // an encoded surrogate
  EXPECT_EQ(displayText(std::string(1000, 'a')).size(), kMaxShownBytes);
  // A cut never splits a character.
  EXPECT_EQ(displayText("ab\xe4\xb8\xad", 4), "ab");

  EXPECT_EQ(pageUrlOf("https://example.net/a?b=c"), "https://example.net/a?b=c");
  // Every entry is refused with an empty result: a scheme other than lowercase https, no host, an
  // empty host after '@', a space or newline, or a bare path.
  for (std::string_view refused :
       {"http://example.net/zr.exe", "file:///bin/sh", "https://", "https:///etc/passwd",
        "https://a.net/x y", "https://a.net/\n", "HTTPS://a.net/", "javascript:alert(1)",
        "https://@evil", "/tmp/zr.exe"}) {
    EXPECT_EQ(pageUrlOf(refused), "") << refused;
  }
}

TEST(UpdateItems, NewerSameAndUnreadableVersions) {
  UpdateRow device;
  device.kind = DeviceKind::Keyboard;
  device.formatCode = 1;
  device.currentVersion = 0x0105;
  device.displayName = "ZR Keyboard";
  // With formatCode 1, both the current and the new version show as four hexadecimal digits.
  UpdateReply reply{"https://example.net/fw", "ZR", "fw 1.06", "0106", 3};

  UpdateItem item = itemFromReply(device, reply);
  EXPECT_EQ(item.state, UpdateItemState::NeedUpdate);
  EXPECT_EQ(itemTextId(item), "NeedUpdateText");
  EXPECT_EQ(item.currentVersionText, "V0105");
  EXPECT_EQ(item.newVersionText, "V0106");
  EXPECT_EQ(item.action(), UpdateAction::FirmwareService);

  reply.version = "105";
  // "105" read as hexadecimal equals 0x0105, so the item is up to date and no new version text is
  // shown.
  item = itemFromReply(device, reply);
  EXPECT_EQ(item.state, UpdateItemState::UpToDate);
  EXPECT_EQ(itemTextId(item), "UpdateOkText");
  EXPECT_EQ(item.newVersionText, "");
  EXPECT_EQ(item.action(), UpdateAction::None);

  reply.version = "new!";
  // "new!" is not a hexadecimal number, so the item fails with the bad-reply text instead of being
  // compared.
  item = itemFromReply(device, reply);
  EXPECT_EQ(item.state, UpdateItemState::CheckFailed);
  EXPECT_EQ(itemTextId(item), "UpdateBadReplyText");

  UpdateRow application;
  // A row whose model is "ALL" is shown under the name AP. The reply's 1003 is above 1000, so its
  // path is offered as a page to open.
  application.currentVersion = 1000;
  application.model = "ALL";
  application.versionText = "V1.0.0.0";
  reply = {"https://example.net/zr", "ZR", "1.0.0.3", "1003", 0};
  item = itemFromReply(application, reply);
  EXPECT_EQ(item.name, "AP");
  EXPECT_EQ(item.currentVersionText, "V1.0.0.0");
  EXPECT_EQ(item.newVersionText, "V1.0.0.3");
  EXPECT_EQ(item.action(), UpdateAction::OpenPage);
  EXPECT_EQ(item.pageUrl, "https://example.net/zr");
  // A download path that is no https page is never offered.
  reply.path = "http://example.net/setup.exe";
  EXPECT_EQ(itemFromReply(application, reply).action(), UpdateAction::None);
}

}  // namespace
}  // namespace zr::update
