#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace vd::test {

/// Writes a mono 16-bit PCM WAV file holding a 440 Hz tone of the given length.
inline void WriteToneWav(const std::string& path, double seconds, int rate = 8000) {
  const auto frames = static_cast<std::uint32_t>(seconds * rate);
  const std::uint32_t dataBytes = frames * 2;
  std::vector<char> bytes;
  auto put = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  };
  auto tag = [&bytes](const char* text) { bytes.insert(bytes.end(), text, text + 4); };
  tag("RIFF");
  put(36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(static_cast<std::uint32_t>(rate), 4);
  put(static_cast<std::uint32_t>(rate * 2), 4);
  put(2, 2);
  put(16, 2);
  tag("data");
  put(dataBytes, 4);
  for (std::uint32_t i = 0; i < frames; ++i) {
    const double sample = 0.3 * std::sin(2 * M_PI * 440.0 * i / rate);
    put(static_cast<std::uint16_t>(static_cast<std::int16_t>(sample * 32767)), 2);
  }
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// Writes `text` to `path` as it is.
inline void WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace vd::test
