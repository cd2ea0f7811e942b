#pragma once

#include <map>
#include <string>

#include <QAccessible>
#include <QWidget>

namespace vd::test {

/// What a screen reader says for every control of `window` that takes the keyboard focus
/// (shown or not), by object name. A control that passes its focus on to another is that
/// other control's part and not listed.
inline std::map<std::string, std::string> AccessibleNames(QWidget& window) {
  std::map<std::string, std::string> names;
  for (QWidget* control : window.findChildren<QWidget*>()) {
    if (control->focusPolicy() == Qt::NoFocus || control->focusProxy() ||
        control->window() != &window)
      continue;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
    // A part of a control (a box's text field) by its control's name and its own class.
    const QString key =
        !control->objectName().isEmpty()
            ? control->objectName()
            : control->parentWidget()->objectName() + "/" + control->metaObject()->className();
    names[key.toStdString()] = a ? a->text(QAccessible::Name).toStdString() : std::string();
  }
  return names;
}

/// What a screen reader says a control is: the label that stands for it (its buddy), else
/// its name. (A combo box's name on Linux is its current text; its buddy says what it is.)
/// A group box labels every control inside it: that is the group's caption, said before
/// the control's own name, and stands for the control only when it has no name.
inline std::string SpokenName(QWidget& control) {
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&control);
  if (!a) return {};
  const QString own = a->text(QAccessible::Name).trimmed();
  const auto by = a->relations(QAccessible::Label);
  if (by.isEmpty() || !by.first().first) return own.toStdString();
  const auto* label = qobject_cast<const QWidget*>(by.first().first->object());
  if (label && label->isAncestorOf(&control) && !own.isEmpty()) return own.toStdString();
  return by.first().first->text(QAccessible::Name).trimmed().toStdString();
}

inline std::map<std::string, std::string> SpokenLabels(QWidget& window) {
  std::map<std::string, std::string> labels = AccessibleNames(window);
  for (QWidget* control : window.findChildren<QWidget*>()) {
    if (labels.count(control->objectName().toStdString()))
      labels[control->objectName().toStdString()] = SpokenName(*control);
  }
  return labels;
}

/// The controls of `window` that a screen reader could not tell by what it says of them:
/// without a label or name, or with the same as another one; for a failure message, empty
/// when every one has its own.
inline std::string UnnamedOrSharedNames(QWidget& window) {
  std::string problems;
  std::map<std::string, std::string> owners;
  for (const auto& [control, name] : SpokenLabels(window)) {
    if (name.empty()) problems += control + " has no name; ";
    const auto [owner, added] = owners.emplace(name, control);
    if (!added && !name.empty())
      problems += control + " and " + owner->second + " are both \"" + name + "\"; ";
  }
  return problems;
}

}  // namespace vd::test
