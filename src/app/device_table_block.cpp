#include "app/device_table_block.h"

#include <QtEndian>

namespace zr::app {

QByteArray deviceTableBlock(const hid::DeviceTable& table) {
  QByteArray block(kDeviceTableBlockSize, '\0');
  constexpr int kWords = kDeviceTableBlockSize / 4;
  int at = 0;
  auto put = [&](int32_t value) {
    if (at < kWords) {
      qToLittleEndian<qint32>(value, block.data() + 4 * at);
      ++at;
    }
  };
  for (int32_t version : {2, 3, 0, 2}) {
    put(version);
  }
  const auto rows = table.pageRows();
  // Rows that would not fit are left out, and the count says how many were written.
  const int fit = std::min<int>(static_cast<int>(rows.size()), (kWords - 5) / 3);
  put(fit);
  for (int i = 0; i < fit; ++i) {
    put(rows[i].vendorId);
    put(rows[i].productId);
    put(rows[i].deviceType);
  }
  return block;
}

}  // namespace zr::app
