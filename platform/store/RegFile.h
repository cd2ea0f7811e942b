#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/store/TRegistry.h"

namespace vd {

/// A line of a registry file that sets or deletes one value.
struct TRegFileValue {
  /// The name ("" for the default value, @), the type number, and the data as the store
  /// keeps it: text (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) as UTF-8, every other type as is.
  TRegValue Value;
  bool Delete = false;  // "name"=-
  int Line = 0;
};

/// A [key] section with its values, or a [-key] deletion (which has none).
struct TRegFileKey {
  std::string Path;  // as the file gives it, e.g. HKEY_CURRENT_USER\Software\VelvetDial1.1
  bool Delete = false;
  int Line = 0;
  std::vector<TRegFileValue> Values;
};

/// What is wrong with a registry file, and on which line (0: no line of a file).
class ERegFileError : public std::runtime_error {
 public:
  ERegFileError(int line, const std::string& message) : std::runtime_error(message), FLine(line) {}
  int Line() const { return FLine; }

 private:
  int FLine;
};

/// The registry editor's export file (.reg), both ways.
///
/// Reading takes "Windows Registry Editor Version 5.00" (UTF-16LE with a byte-order mark, as
/// the registry editor writes it; UTF-8 or 8-bit text is read too) and "REGEDIT4" (8-bit
/// text). 8-bit text is Windows-1252 unless it is well-formed UTF-8 as a whole; the text
/// inside hex(1), hex(2) and hex(7) values is UTF-16LE in a version 5 file and 8-bit text,
/// by the same rule, in a REGEDIT4 file.
class TRegFile {
 public:
  std::vector<TRegFileKey> Keys;

  /// The file's keys and values in file order; raises ERegFileError with the line of the
  /// first fault.
  static TRegFile Parse(std::string_view bytes);
  /// Version 5.00 as the registry editor writes it: UTF-16LE with a byte-order mark, CR LF
  /// line ends, hex values wrapped at its column. Raises ERegFileError for text that is not
  /// UTF-8 (the file could not give it back as it is).
  std::string Write() const;
};

}  // namespace vd
