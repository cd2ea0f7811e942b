#pragma once

#include <algorithm>
#include <climits>
#include <string>

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

namespace vd::test {

/// The controls of `window` that stand nearer its right edge than its fields and buttons
/// stand from its left edge, each with its distance; for a failure message, empty when
/// none. Captions (labels, check boxes) count on the right only: on the left they may stand
/// further out than the fields by design, their text being what is seen.
inline std::string ControlsNearerTheRightEdge(QWidget& window) {
  const QList<QWidget*> controls = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  int left = INT_MAX;
  for (QWidget* c : controls) {
    if (c->isWindow() || !c->isVisibleTo(&window) || qobject_cast<QLabel*>(c) ||
        qobject_cast<QCheckBox*>(c))
      continue;
    left = std::min(left, c->x());
  }
  std::string problems;
  for (QWidget* c : controls) {
    if (c->isWindow() || !c->isVisibleTo(&window)) continue;
    const int right = window.width() - 1 - c->geometry().right();
    if (right < left)
      problems += c->objectName().toStdString() + " " + std::to_string(right) +
                  " px from the right, " + "the left margin is " + std::to_string(left) + " px; ";
  }
  return problems;
}

}  // namespace vd::test
