#pragma once
// CommandLink: the request/reply layer over one product's command interface. It moves bytes
// with 64-byte packets (packet.h): one request, one reply; longer transfers in chunks of 56
// data bytes on a cable connection and 24 through the 2.4 GHz receiver. Every operation
// returns a result code (result_codes.h) and runs on the caller's thread.
//
// Locks: commandLock guards one command packet and its reply, lightLock one lighting packet,
// ioLock every write and read on the devices; auxLock is never taken here (device presence
// holds it while it reopens a receiver's auxiliary interface). Order: commandLock or
// lightLock before ioLock.
//
// A link owns two HidDevice objects: the cable device and the receiver device. Which one is
// used follows the link mode. The auxiliary link of a device model uses the two devices
// directly (listening threads) and sends no commands.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>

#include "core/hid/hid_device.h"
#include "core/hid/hid_transport.h"
#include "core/protocol/packet.h"
#include "core/protocol/result_codes.h"

namespace zr::protocol {

// Write and read time-outs per mode. The defaults are the devices' own; tests shorten them.
// -1 waits without limit.
struct LinkTimeouts {
  int cableWriteMs = 1000;
  int cableReadMs = 1000;
  int receiverWriteMs = 5000;
  int receiverReadMs = 5000;
};

inline constexpr uint16_t kMaxDataLength = 512;
inline constexpr uint16_t kDefaultDataLength = 512;
inline constexpr uint8_t kCableChunkSize = 56;
inline constexpr uint8_t kReceiverChunkSize = 24;
inline constexpr uint8_t kDefaultChunkSize = 24;
inline constexpr std::size_t kDeviceInfoSize = 34;
// setLinkMode arguments.
inline constexpr int kLinkCable = 1;
inline constexpr int kLinkReceiver = 2;
// Reply command byte with which a receiver reports that its device did not answer.
inline constexpr uint8_t kUnreachableCommandByte = 0xAA;
// Data byte 8 of a link-query reply while the device behind the receiver answers.
inline constexpr uint8_t kLinkUpByte = 0xFF;

class CommandLink {
 public:
  explicit CommandLink(hid::HidTransport& transport);
  ~CommandLink();
  CommandLink(const CommandLink&) = delete;
  CommandLink& operator=(const CommandLink&) = delete;

  // --- mode and state --------------------------------------------------------------------

  // kLinkReceiver (2) selects receiver mode (24-byte chunks); any other value cable mode
  // (56-byte chunks).
  void setLinkMode(int type);
  bool receiverMode() const { return receiverMode_.load(std::memory_order_acquire); }
  uint8_t chunkSize() const { return chunkSize_.load(std::memory_order_acquire); }

  // Length of key-table transfers and base of the secondary-table length. Returns 1, or 0
  // (leaving the length unchanged) when n is outside 0 .. 512.
  int setDataLength(int n);
  uint16_t dataLength() const { return dataLength_.load(std::memory_order_acquire); }

  // Set while the link's current interface is open (device presence sets and clears it).
  bool opened() const { return opened_.load(std::memory_order_acquire); }
  void setOpened(bool opened) { opened_.store(opened, std::memory_order_release); }

  // True while a command exchange is in progress on this link.
  bool busy() const { return activeExchanges_.load(std::memory_order_acquire) > 0; }

  void setTimeouts(const LinkTimeouts& timeouts);
  LinkTimeouts timeouts() const;

  hid::HidDevice& cableDevice() { return cableDevice_; }
  hid::HidDevice& receiverDevice() { return receiverDevice_; }
  std::mutex& ioLock() { return ioLock_; }
  std::mutex& auxLock() { return auxLock_; }

  // Opens the command interface at path for the given connection (kLinkReceiver opens the
  // receiver device, anything else the cable device) under ioLock; on success sets opened and
  // the link mode. False when the open failed (opened is then left clear).
  bool openInterface(const std::string& path, int linkType);
  // Clears opened and closes both devices. A read or write pending on another thread is
  // released and its exchange ends with 0 promptly (ioLock is not taken, so this also works
  // while an exchange waits without a time limit).
  void closeDevices();
  // Releases reads and writes pending on either device at the moment of the call; an
  // exchange so released ends with 0 without a second read.
  void cancelPending();

  // How the last failed write or read of an exchange ended (time-out, disconnected, ...).
  hid::IoStatus lastIoStatus() const { return lastIoStatus_.load(std::memory_order_acquire); }

  // --- one packet ------------------------------------------------------------------------

  // Sends one request (zero-padded to 64 bytes) and reads its reply into reply (up to 64
  // bytes). Result: 1 when a reply with report ID 4 and the request's command byte, length
  // and offset came within two reads (stale input in between is dropped and not counted); -101 in
  // receiver mode when the reply's command byte was 0xAA; -1 when the write failed; 0 when the link
  // is not opened or no matching reply came. The status byte is not checked here. Takes ioLock, not
  // commandLock.
  int32_t exchange(std::span<const uint8_t> request, std::span<uint8_t> reply);

  // --- command operations ------------------------------------------------------------------

  int32_t beginConfiguration();  // 0x01
  int32_t endConfiguration();    // 0x02 (sleeps 10 ms first, giving the device time to settle)
  // 0x03: the 34-byte device information; destination must hold 34 bytes.
  int32_t readDeviceInfo(std::span<uint8_t> destination);
  // 0x05 / 0x06: destination.size() / source.size() bytes at baseOffset.
  int32_t readBlock(std::span<uint8_t> destination, uint16_t baseOffset);
  int32_t writeBlock(std::span<const uint8_t> source, uint16_t baseOffset);
  // 0x07 / 0x09: dataLength() bytes; the buffer must hold them. Block must be 0.
  int32_t readKeyTable(std::span<uint8_t> destination);
  int32_t writeKeyTable(std::span<const uint8_t> source, int block);
  // 0x0B: one packet of at most 56 bytes at offset 3 x index.
  int32_t writeIndexedData(std::span<const uint8_t> source, uint16_t index);
  // 0x12: a lighting frame (the lighting path: never waits for a command in progress).
  int32_t sendLightingFrame(std::span<const uint8_t> frame);
  // 0x15: macro image; 0x17: fire-key image (56-byte chunks in both modes, no commandLock).
  int32_t writeMacroImage(std::span<const uint8_t> image);
  int32_t writeFireKeyImage(std::span<const uint8_t> image);
  // 0x1A: one packet of at most 56 bytes at the given offset.
  int32_t readStatus(std::span<uint8_t> destination, uint16_t offset);
  // 0x1B: dataLength() / 3 bytes; destination must hold them.
  int32_t readSecondaryTable(std::span<uint8_t> destination);
  int32_t hostLightingOn();  // 0x1C
  // 0xAA: receiver mode asks whether the device behind the receiver answers; cable mode
  // returns true without traffic.
  bool queryLink();
  // The same question with its cause: kResultOk when the device answers (or on the cable),
  // kResultUnreachable when the receiver says it does not, and otherwise the exchange's own
  // failure (write failed, no reply, error status 0xFF / 0xFE).
  int32_t linkStatus();

 private:
  struct Mode {
    bool receiver;
    hid::HidDevice* device;
    int writeMs;
    int readMs;
  };
  Mode currentMode();

  int32_t singleCommand(uint8_t commandCode, uint16_t offset, std::span<const uint8_t> data,
                        std::span<uint8_t> readInto, uint8_t readLength);
  int32_t chunkedRead(uint8_t commandCode, std::span<uint8_t> destination, uint16_t base,
                      uint8_t chunk);
  int32_t chunkedWrite(uint8_t commandCode, std::span<const uint8_t> source, uint16_t base,
                       uint8_t chunk, bool withCommandLock);
  // One lighting packet: write and a single read on the cable device, caller holds ioLock.
  int32_t quietExchange(const Packet& request, Packet& reply);

  hid::HidDevice cableDevice_;
  hid::HidDevice receiverDevice_;
  std::mutex ioLock_;
  std::mutex auxLock_;
  std::mutex commandLock_;
  std::mutex lightLock_;

  std::atomic<uint16_t> dataLength_{kDefaultDataLength};
  std::atomic<int> activeExchanges_{0};
  std::atomic<bool> opened_{false};
  std::atomic<bool> receiverMode_{false};
  std::atomic<uint8_t> chunkSize_{kDefaultChunkSize};
  std::atomic<uint32_t> cancelGeneration_{0};
  std::atomic<hid::IoStatus> lastIoStatus_{hid::IoStatus::Ok};

  mutable std::mutex timeoutMutex_;
  LinkTimeouts timeouts_;
};

// How an input report read after a request relates to it.
enum class ReplyMatch {
  Answer,        // report ID 4 with the request's command, length and offset
  Unreachable,   // receiver mode: command byte 0xAA with the request's length and offset,
                 // not saying that the device answers
  OtherCommand,  // report ID 4 answering some other command
  Stale,         // another report ID, the request's command with another chunk's fields, or
                 // (receiver mode) a link-query reply saying the device answers
};
ReplyMatch matchReply(std::span<const uint8_t, kPacketSize> request,
                      std::span<const uint8_t, kPacketSize> reply, bool receiverMode);

// Applies the reply's status byte to an exchange result: 0xFF gives -102, 0xFE gives -103,
// any other status keeps 1. Results other than 1 are returned unchanged.
int32_t applyStatus(int32_t exchangeResult, std::span<const uint8_t> reply);

}  // namespace zr::protocol
