// Reads arbitrary bytes as the update server's answer, for a firmware row and for the
// application row, and checks that what would be shown or opened is safe.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/update/update_item.h"
#include "core/update/update_reply.h"

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "fuzz_update_reply: %s\n", what);
  std::abort();
}

void checkPrintable(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      fail("a control character in a shown text");
    }
  }
}

void checkShown(std::string_view text) {
  // One more than the limit: the "V" put before a firmware version.
  if (text.size() > zr::update::kMaxShownBytes + 1) {
    fail("a shown text is longer than the limit");
  }
  checkPrintable(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  using namespace zr::update;
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const ParsedReply parsed = parseUpdateReply(text);
  if (parsed.reply.has_value() == !parsed.error.empty()) {
    fail("a reply must come with no error, and a failure with a reason");
  }
  if (!parsed.reply) {
    return 0;
  }
  UpdateRow firmware;
  firmware.kind = zr::DeviceKind::Keyboard;
  firmware.formatCode = 1;
  firmware.currentVersion = 0x0105;
  UpdateRow application;
  application.model = "ALL";
  application.currentVersion = 1000;
  application.versionText = "V1.0.0.0";
  for (const UpdateRow* row : {&firmware, &application}) {
    const UpdateItem item = itemFromReply(*row, *parsed.reply);
    checkShown(item.newVersionText);
    checkShown(item.currentVersionText);
    checkPrintable(item.detail);
    if (item.state != UpdateItemState::NeedUpdate && item.state != UpdateItemState::UpToDate &&
        item.state != UpdateItemState::CheckFailed) {
      fail("an unexpected item state");
    }
    if (!item.pageUrl.empty() && !item.pageUrl.starts_with("https://")) {
      fail("a page that is no https address");
    }
    if (item.action() == UpdateAction::OpenPage && (item.kind || item.pageUrl.empty())) {
      fail("a page offered for firmware or without an address");
    }
    if (item.state == UpdateItemState::NeedUpdate && item.serverVersion <= row->currentVersion) {
      fail("an update offered for a version that is not newer");
    }
  }
  return 0;
}
