#pragma once

#include <QLocale>

#include "platform/text/FormatDateTime.h"

namespace vd {

/// The locale's separators, names, designators and date and time formats, the formats
/// translated from Qt's pattern language into the format language of FormatDateTime.
TFormatSettings LocaleFormatSettings(const QLocale& locale = QLocale::system());

/// The locale's long time format in Qt's own pattern language, without the time zone: what a
/// time picker shows, the same time of day as the clock's long time format.
QString LocaleTimePattern(const QLocale& locale = QLocale::system());

}  // namespace vd
