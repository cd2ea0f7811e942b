/*
 * Converts a 32-bit number to and from four bytes, least significant first.
 */
#include "platform/store/LittleEndian.h"

namespace vd {

std::string LittleEndianDword(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFFu);
  return bytes;
}

std::uint32_t DwordFromLittleEndian(std::string_view bytes) {
  std::uint32_t value = 0;
  // Reads from the last byte down, so bytes 01 00 00 00 give 1.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

}  // namespace vd
