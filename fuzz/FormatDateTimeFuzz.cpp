// libFuzzer target: any text as a time format, at any date-time. The result never fails
// and never holds more than 256 characters.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/text/FormatDateTime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(double)) return 0;
  double value;
  std::memcpy(&value, data, sizeof value);
  const std::string_view format(reinterpret_cast<const char*>(data) + sizeof value,
                                size - sizeof value);
  const std::string text = vd::FormatDateTime(format, value, vd::EnglishFormatSettings());
  std::size_t characters = 0;
  for (char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  if (characters > 256) std::abort();
  return 0;
}
