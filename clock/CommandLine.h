#pragma once

#include <optional>
#include <string>

#include <QStringList>

namespace vd {

/// What the program prints for a command-line request, and the status it ends with.
struct TCommandLineResult {
  int Status = 0;
  std::string Out;  // for stdout
  std::string Err;  // for stderr
};

/// The program's command line, read before any window or display is touched: `--help`,
/// `--version` and `--show-settings-path` print and end; `--import-reg FILE` and
/// `--export-reg FILE` bring a registry file in or write one, and end with 0, or 1 for a
/// bad file or a refusal; anything unknown prints the usage to stderr and ends with status 2. No
/// arguments: empty, and the clock starts. `arguments` includes the program name first, as argv
/// does.
std::optional<TCommandLineResult> RunCommandLine(const QStringList& arguments);

/// The arguments of main() as Qt strings, decoded as the system's locale says.
QStringList ArgumentsOf(int argc, char** argv);

}  // namespace vd
