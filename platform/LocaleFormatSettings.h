#pragma once

#include <QLocale>

#include "platform/FormatDateTime.h"

namespace vd {

/// The locale's separators, names, designators and date and time formats, the formats
/// translated from Qt's pattern language into the format language of FormatDateTime.
TFormatSettings LocaleFormatSettings(const QLocale& locale = QLocale::system());

}  // namespace vd
