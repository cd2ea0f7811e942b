#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vd {

/// Bytes in memory with a read/write position, the carrier of the value stream.
class TMemoryStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<std::uint8_t> bytes) : FBytes(std::move(bytes)) {}

  std::size_t Size() const { return FBytes.size(); }
  std::size_t Position() const { return FPosition; }
  /// Moves the position; a position past the end reads nothing and writes extend the bytes.
  void SetPosition(std::size_t position) { FPosition = position; }
  /// Bytes between the position and the end.
  std::size_t Remaining() const {
    return FPosition < FBytes.size() ? FBytes.size() - FPosition : 0;
  }

  /// Copies up to `count` bytes from the position on and advances; returns how many it copied.
  std::size_t Read(void* buffer, std::size_t count);
  /// Writes at the position, overwriting or extending, and advances.
  void Write(const void* buffer, std::size_t count) {
    // Most writes append: one copy, and the bytes grow geometrically.
    if (FPosition == FBytes.size()) {
      const auto* bytes = static_cast<const std::uint8_t*>(buffer);
      FBytes.insert(FBytes.end(), bytes, bytes + count);
      FPosition += count;
    } else {
      WriteInside(buffer, count);
    }
  }
  /// Makes room for `size` bytes in all, so that writing up to there allocates nothing.
  void Reserve(std::size_t size) { FBytes.reserve(size); }

  const std::vector<std::uint8_t>& Bytes() const { return FBytes; }
  /// Hands the bytes over without copying them; the stream is empty afterwards.
  std::vector<std::uint8_t> Release();
  const std::uint8_t* Memory() const { return FBytes.data(); }
  void Clear();

 private:
  void WriteInside(const void* buffer, std::size_t count);
  std::vector<std::uint8_t> FBytes;
  std::size_t FPosition = 0;
};

}  // namespace vd
