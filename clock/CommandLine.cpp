#include "clock/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include "platform/AutoStart.h"
#include "platform/TRegistry.h"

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
  parser.addOptions({help, version, settingsPath});

  if (arguments.size() <= 1) return std::nullopt;
  if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty()) {
    const std::string problem =
        parser.errorText().isEmpty()
            ? "Unexpected argument: " + parser.positionalArguments().first().toStdString()
            : parser.errorText().toStdString();
    return TCommandLineResult{2, {}, problem + "\n\n" + Usage(parser, arguments)};
  }
  if (parser.isSet(help)) return TCommandLineResult{0, Usage(parser, arguments), {}};
  if (parser.isSet(version)) return TCommandLineResult{0, "VelvetDial " VD_VERSION "\n", {}};
  if (parser.isSet(settingsPath))
    return TCommandLineResult{0,
                              "settings and alarms: " + TRegistry::DefaultStorePath() +
                                  "\nautostart entry: " + TAutoStartEntry().EntryPath() + "\n",
                              {}};
  return std::nullopt;
}

}  // namespace vd
