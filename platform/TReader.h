#pragma once

#include <cstdint>
#include <string>

#include "platform/DateTime.h"
#include "platform/EReadError.h"
#include "platform/TMemoryStream.h"
#include "platform/TValueType.h"

namespace vd {

/// Reads tagged items from the stream's position. Raises EReadError and never reads past
/// the end or allocates more than the bytes that remain.
class TReader {
 public:
  explicit TReader(TMemoryStream& stream) : FStream(stream) {}

  /// Tags 2, 3 and 4.
  std::int32_t ReadInteger();
  /// Tag 5, rounded to the nearest double; or an integer item as whole days.
  TDateTime ReadDate();
  /// Tags 6 and 12 (UTF-8, or else Windows-1252), 20 (UTF-8) and 18 (UTF-16LE); gives UTF-8.
  std::string ReadString();
  /// Any one byte: 9 is true, all else false; nothing follows it.
  bool ReadBoolean();

  /// The extended float in `in` (x87 layout) rounded to the nearest double, ties to even.
  static double ExtendedToDouble(const std::uint8_t in[10]);

 private:
  TValueType ReadValue();
  void ReadBytes(void* buffer, std::size_t count);
  std::uint64_t ReadLE(int bytes);
  std::int32_t ReadIntegerOf(TValueType type);
  std::string ReadCounted(std::int64_t count);
  TMemoryStream& FStream;
};

}  // namespace vd
