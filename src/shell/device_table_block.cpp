/*
 * Writes the header words, then as many rows as fit, into a zero-filled block, with put() storing
 * each little-endian word and advancing 4 bytes.
 */
#include "shell/device_table_block.h"

#include <QtEndian>
#include <array>

namespace zr::shell {

QByteArray deviceTableBlock(std::span<const hid::DevicePageEntry> pages) {
  QByteArray block(kDeviceTableBlockSize, '\0');
  int offset = 0;
  const auto put = [&block, &offset](qint32 value) {
    qToLittleEndian(value, block.data() + offset);
    offset += 4;
  };
  constexpr std::array<qint32, 4> kVersion{2, 3, 0, 2};
  constexpr int kHeaderWords = 5;
  constexpr int kWordsPerRow = 3;
  // (1024/4 - 5)/3 gives 83 rows; 20 header bytes plus 83×12 is 1016 bytes, and the last 8 stay
  // zero.
  const int fitting = (kDeviceTableBlockSize / 4 - kHeaderWords) / kWordsPerRow;
  // Rows past the fitting count are dropped, and the count word reflects only the rows written.
  const int count = std::min(static_cast<int>(pages.size()), fitting);
  for (qint32 word : kVersion) {
    put(word);
  }
  put(count);
  for (int i = 0; i < count; ++i) {
    const auto& page = pages[static_cast<std::size_t>(i)];
    put(page.vendorId);
    put(page.productId);
    put(page.deviceType);
  }
  return block;
}

}  // namespace zr::shell
