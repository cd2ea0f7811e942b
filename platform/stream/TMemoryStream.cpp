/*
 * The out-of-line parts of the in-memory stream: reads bounded by what is left, writes that
 * overwrite or grow the bytes from the position, and handing the bytes over.
 */
#include "platform/stream/TMemoryStream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vd {

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
  // Remaining() is 0 past the end, so a read there copies nothing; a read of 8 at position 10 of
  // 12 bytes copies 2.
  const std::size_t n = std::min(count, Remaining());
  if (n > 0) std::memcpy(buffer, FBytes.data() + FPosition, n);
  FPosition += n;
  return n;
}

void TMemoryStream::WriteInside(const void* buffer, std::size_t count) {
  if (count == 0) return;
  // A position past the end pads with zero bytes: writing 2 at position 5 of 3 bytes leaves 7.
  if (FPosition + count > FBytes.size()) FBytes.resize(FPosition + count);
  std::memcpy(FBytes.data() + FPosition, buffer, count);
  FPosition += count;
}

std::vector<std::uint8_t> TMemoryStream::Release() {
  std::vector<std::uint8_t> bytes = std::move(FBytes);
  // A moved-from vector is only valid, not surely empty, so Clear empties it and resets the
  // position.
  Clear();
  return bytes;
}

void TMemoryStream::Clear() {
  FBytes.clear();
  FPosition = 0;
}

}  // namespace vd
