#pragma once

#include <algorithm>
#include <climits>
#include <string>

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

namespace vd::test {

/// What breaks the margin `margin` of `window`, for a failure message, empty when nothing
/// does: its fields and buttons nearest the left edge standing elsewhere than `margin` from
/// it, and every control nearer the right edge than `margin`, each with its distance.
/// Captions (labels, check boxes) count on the right only: on the left they may stand
/// further out than the fields by design, their text being what is seen. For a window whose
/// content runs from edge to edge there is no margin to check.
inline std::string ControlsOffTheMargins(QWidget& window, int margin) {
  const QList<QWidget*> controls = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  int left = INT_MAX;
  for (QWidget* c : controls) {
    if (c->isWindow() || !c->isVisibleTo(&window) || qobject_cast<QLabel*>(c) ||
        qobject_cast<QCheckBox*>(c))
      continue;
    left = std::min(left, c->x());
  }
  std::string problems;
  if (left != margin)
    problems += "the fields and buttons stand " + std::to_string(left) + " px from the left, not " +
                std::to_string(margin) + "; ";
  for (QWidget* c : controls) {
    if (c->isWindow() || !c->isVisibleTo(&window)) continue;
    const int right = window.width() - 1 - c->geometry().right();
    if (right < margin)
      problems += c->objectName().toStdString() + " " + std::to_string(right) +
                  " px from the right, the margin is " + std::to_string(margin) + " px; ";
  }
  return problems;
}

}  // namespace vd::test
