#include "clock/CommandLine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSaveFile>

#include "platform/process/SingleInstance.h"
#include "platform/store/AutoStart.h"
#include "platform/store/RegFile.h"
#include "platform/store/TRegistry.h"
#include "settings/RegTransfer.h"

namespace vd {

namespace {

// The usage text. No QCoreApplication exists yet (a request that prints and ends needs no
// display), so the program's name comes from the arguments.
std::string Usage(const QCommandLineParser& parser, const QStringList& arguments) {
  QString text = parser.helpText();
  const QString name =
      arguments.isEmpty() ? QString("velvetdial") : arguments.first().section('/', -1);
  text.replace(QLatin1String("<executable_name>"), name);
  return text.toStdString();
}

TCommandLineResult Refused(const std::string& why) {
  return {1, {}, "VelvetDial: " + why + "\n"};
}

// A damaged store was set aside when it was opened: worth a line, the import went into a
// fresh one.
std::string StoreWarning(const TRegistry& store) {
  return store.StoreProblem().empty() ? std::string()
                                      : "VelvetDial: " + store.StoreProblem() + "\n";
}

// The largest registry file taken in: an export of 40,000 alarms is about 17 MB.
constexpr std::size_t kLargestRegFile = 64 * 1024 * 1024;

// The whole file, or why not. Opened without waiting (a pipe would wait for a writer) and
// looked at before anything is read: a device such as /dev/zero never ends, and nothing but
// a plain file of a sane size is a registry file.
std::optional<std::string> ReadRegistryFile(const std::string& path, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = "cannot read " + path + " (" + std::strerror(errno) + ")";
    return std::nullopt;
  }
  struct TClose {
    int fd;
    ~TClose() { ::close(fd); }
  } closing{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    why = "cannot import " + path +
          ": it is not a file but a device, a pipe or a folder. Nothing was imported.";
    return std::nullopt;
  }
  const auto tooBig = [&](std::size_t size) {
    why = "cannot import " + path + ": at " + std::to_string(size / (1024 * 1024)) +
          " MB it is larger than any registry file of the clock's settings (" +
          std::to_string(kLargestRegFile / (1024 * 1024)) + " MB at most). Nothing was imported.";
    return std::nullopt;
  };
  if (static_cast<std::uintmax_t>(info.st_size) > kLargestRegFile)
    return tooBig(static_cast<std::size_t>(info.st_size));
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      why = "cannot read " + path + " (" + std::strerror(errno) + ")";
      return std::nullopt;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
    // A file that grows while it is read is held to the same bound.
    if (bytes.size() > kLargestRegFile) return tooBig(bytes.size());
  }
  return bytes;
}

TCommandLineResult ImportRegistryFile(const QString& path) {
  const std::string shown = path.toStdString();
  std::string why;
  std::optional<std::string> bytes;
  try {
    bytes = ReadRegistryFile(shown, why);
  } catch (const std::bad_alloc&) {
    // Room for a file of the largest size allowed is not there under every memory limit.
    return Refused("not enough memory to read " + shown + ". Nothing was imported.");
  }
  if (!bytes) return Refused(why);

  // A running clock would write its own settings and alarms over the import at its next
  // save: the import waits until it is closed. The clock's own lock tells.
  TSingleInstance instance(TRegistry::DefaultStorePath());
  std::string warning;
  switch (instance.TakeLock()) {
    case TSingleInstance::TLock::Taken:
      break;
    case TSingleInstance::TLock::Held:
      return Refused(
          "the clock is running and would save over the import; close it (\"Exit\" in its "
          "menu) and import again. Nothing was imported.");
    case TSingleInstance::TLock::Unusable:
      warning = "VelvetDial: the lock " + instance.LockPath().toStdString() +
                " cannot be made to tell whether the clock is running; if it is, close it and "
                "import again, or its next save undoes the import.\n";
      break;
  }
  TRegistry store;
  warning += StoreWarning(store);
  try {
    const TRegImport done = ImportRegFile(store, std::string_view(*bytes));
    const auto count = [](int n, const char* one, const char* many) {
      return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::string summary = "Imported " + shown + " into " + store.StorePath() + ": " +
                          count(done.Written, "value", "values") + " written, " +
                          std::to_string(done.Deleted) + " deleted";
    if (done.Completed)
      summary += ", " + count(done.Completed, "missing setting given its designed value",
                              "missing settings given their designed values");
    if (done.KeyDeleted) summary += ", the key deleted first";
    summary += "; " + count(done.SkippedKeys, "other key", "other keys") + " skipped.\n";
    return {0, summary, warning};
  } catch (const ERegFileError& e) {
    return {1,
            {},
            warning + "VelvetDial: " + shown + ", line " + std::to_string(e.Line()) + ": " +
                e.what() + ". Nothing was imported.\n"};
  } catch (const ERegistryException& e) {
    return {1, {}, warning + "VelvetDial: " + e.what() + ". Nothing was imported.\n"};
  } catch (const std::bad_alloc&) {
    return {
        1,
        {},
        warning + "VelvetDial: not enough memory to import " + shown + ". Nothing was imported.\n"};
  }
}

TCommandLineResult ExportRegistryFile(const QString& path) {
  const std::string shown = path.toStdString();
  TRegistry store;
  std::string file;
  try {
    file = ExportRegFile(store);
  } catch (const std::exception& e) {
    return Refused(std::string(e.what()) + ". Nothing was exported.");
  }
  if (file.empty())
    return Refused("the store " + store.StorePath() +
                   " holds no settings yet. Nothing was exported.");
  // Written aside and renamed into place: a failed export leaves no half file, and an
  // older file of that name stays as it was.
  QSaveFile out(path);
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(file.data(), static_cast<qint64>(file.size())) !=
          static_cast<qint64>(file.size()) ||
      !out.commit())
    return Refused("cannot write " + shown + " (" + out.errorString().toStdString() +
                   "). Nothing was exported.");
  return {
      0, "Exported the settings and alarms of " + store.StorePath() + " to " + shown + ".\n", {}};
}

}  // namespace

QStringList ArgumentsOf(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

std::optional<TCommandLineResult> RunCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "A floating desktop clock with alarms and reminders.\n"
      "Without options it starts the clock.");
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help({"h", "help"}, "Show this help and end.");
  const QCommandLineOption version({"v", "version"}, "Show the program's version and end.");
  const QCommandLineOption settingsPath(
      "show-settings-path",
      "Show where the settings and alarms are kept, and the autostart entry.");
  const QCommandLineOption importReg(
      "import-reg",
      "Bring settings and alarms in from a registry file (.reg, as the registry editor "
      "exports the key HKEY_CURRENT_USER\\Software\\VelvetDial1.1), and end. The clock must "
      "not be running.",
      "FILE");
  const QCommandLineOption exportReg(
      "export-reg", "Write the settings and alarms as a registry file (.reg), and end.", "FILE");
  parser.addOptions({help, version, settingsPath, importReg, exportReg});

  if (arguments.size() <= 1) return std::nullopt;
  if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty()) {
    const std::string problem =
        parser.errorText().isEmpty()
            ? "Unexpected argument: " + parser.positionalArguments().first().toStdString()
            : parser.errorText().toStdString();
    return TCommandLineResult{2, {}, problem + "\n\n" + Usage(parser, arguments)};
  }
  if (parser.isSet(help)) return TCommandLineResult{0, Usage(parser, arguments), {}};
  if (parser.isSet(importReg) && parser.isSet(exportReg))
    return TCommandLineResult{
        2, {}, "--import-reg and --export-reg go one at a time\n\n" + Usage(parser, arguments)};
  if (parser.isSet(version)) return TCommandLineResult{0, "VelvetDial " VD_VERSION "\n", {}};
  if (parser.isSet(settingsPath))
    return TCommandLineResult{0,
                              "settings and alarms: " + TRegistry::DefaultStorePath() +
                                  "\nautostart entry: " + TAutoStartEntry().EntryPath() + "\n",
                              {}};
  if (parser.isSet(importReg)) return ImportRegistryFile(parser.value(importReg));
  if (parser.isSet(exportReg)) return ExportRegistryFile(parser.value(exportReg));
  return std::nullopt;
}

}  // namespace vd
