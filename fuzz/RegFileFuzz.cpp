// libFuzzer target: any bytes as a registry file. Reading either gives keys and values or
// raises ERegFileError with a line; what was read writes and reads again to the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/store/RegFile.h"

namespace {

bool SameFile(const vd::TRegFile& a, const vd::TRegFile& b) {
  if (a.Keys.size() != b.Keys.size()) return false;
  for (std::size_t k = 0; k < a.Keys.size(); ++k) {
    const vd::TRegFileKey& x = a.Keys[k];
    const vd::TRegFileKey& y = b.Keys[k];
    if (x.Path != y.Path || x.Delete != y.Delete || x.Values.size() != y.Values.size())
      return false;
    for (std::size_t v = 0; v < x.Values.size(); ++v)
      if (!(x.Values[v].Value == y.Values[v].Value) || x.Values[v].Delete != y.Values[v].Delete)
        return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  vd::TRegFile file;
  try {
    file = vd::TRegFile::Parse(bytes);
  } catch (const vd::ERegFileError& e) {
    if (e.Line() < 1) std::abort();
    return 0;
  }
  std::string written;
  try {
    written = file.Write();
  } catch (const vd::ERegFileError&) {
    return 0;  // a name or key with a carriage return inside: no line can carry it
  }
  if (!SameFile(vd::TRegFile::Parse(written), file)) std::abort();
  return 0;
}
