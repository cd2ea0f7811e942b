#pragma once

#include <string>

#include <QString>

namespace vd {

/// A reminder's text as a text box shows it: the store keeps CR LF between its lines, Qt's
/// text boxes and labels use plain line feeds.
QString ReminderTextShown(const std::string& stored);

/// A reminder's text as the store keeps it, from a text box's line feeds.
std::string ReminderTextStored(const QString& shown);

}  // namespace vd
