#pragma once

#include <QIcon>
#include <QList>

namespace vd {

/// The alarms window's five 16 × 16 pictures, by index: 0 Edit, 1 Delete, 2 Enabled,
/// 3 Close, 4 Add.
QList<QIcon> AlarmListImages();

/// The preview button's 16 × 16 loudspeaker with sound waves; QIcon greys it when disabled.
QIcon LoudspeakerPicture();

}  // namespace vd
