/*
 * Shown replaces each CR LF with a line feed, and Stored turns each line feed back into CR LF.
 */
#include "alarms/ReminderText.h"

namespace vd {

QString ReminderTextShown(const std::string& stored) {
  return QString::fromStdString(stored).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

std::string ReminderTextStored(const QString& shown) {
  return QString(shown).replace(u'\n', QLatin1String("\r\n")).toStdString();
}

}  // namespace vd
