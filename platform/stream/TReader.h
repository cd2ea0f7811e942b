#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/stream/EReadError.h"
#include "platform/stream/TMemoryStream.h"
#include "platform/stream/TValueType.h"
#include "platform/text/DateTime.h"

namespace vd {

/// Reads tagged items from the stream's position. Raises EReadError and never reads past
/// the end or allocates more than the bytes that remain.
class TReader {
 public:
  /// Reads from the stream's position on and moves it past every item read; the stream's
  /// bytes must not change while the reader reads them.
  explicit TReader(TMemoryStream& stream)
      : FData(stream.Memory()), FSize(stream.Size()), FPos(stream.Position()), FStream(&stream) {}
  /// Reads the bytes where they are, without a copy; they must outlive the reader.
  TReader(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}

  /// Tags 2, 3 and 4.
  std::int32_t ReadInteger();
  /// Tag 5, rounded to the nearest double; or an integer item as whole days.
  TDateTime ReadDate();
  /// Tags 6 and 12 (UTF-8, or else Windows-1252), 20 (UTF-8) and 18 (UTF-16LE); gives UTF-8.
  std::string ReadString();
  /// Any one byte: 9 is true, all else false; nothing follows it.
  bool ReadBoolean();

  /// Bytes not read yet.
  std::size_t Remaining() const { return FPos < FSize ? FSize - FPos : 0; }

  /// The extended float in `in` (x87 layout) rounded to the nearest double, ties to even.
  static double ExtendedToDouble(const std::uint8_t in[10]);

 private:
  /// The next `count` bytes, passed over; raises when fewer remain.
  const std::uint8_t* Take(std::size_t count) {
    if (count > Remaining()) UsedUp();
    const std::uint8_t* bytes = FData + FPos;
    FPos += count;
    if (FStream) FStream->SetPosition(FPos);
    return bytes;
  }
  /// Raises the read error, with everything that remained taken.
  [[noreturn]] void UsedUp();
  TValueType ReadValue() { return static_cast<TValueType>(*Take(1)); }
  std::uint64_t ReadLE(int bytes) {
    const std::uint8_t* in = Take(static_cast<std::size_t>(bytes));
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= std::uint64_t{in[i]} << (8 * i);
    return value;
  }
  std::int32_t ReadIntegerOf(TValueType type);
  /// The next `count` bytes as text, checked against what remains before anything is taken.
  std::string_view ReadCounted(std::int64_t count);

  const std::uint8_t* FData;
  std::size_t FSize;
  std::size_t FPos = 0;
  TMemoryStream* FStream = nullptr;  // follows the reader's position, when reading one
};

}  // namespace vd
