#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vd {

/// A REG_DWORD's data as the store and the registry files keep it: four bytes, the least
/// significant first.
std::string LittleEndianDword(std::uint32_t value);
/// The number in the first four bytes of `bytes`, the least significant first; the caller
/// makes sure there are four.
std::uint32_t DwordFromLittleEndian(std::string_view bytes);

}  // namespace vd
