#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QAccessible>
#include <QWidget>

namespace vd::test {

/// The controls of `window` that take the keyboard focus and show with it (also before it is
/// first shown; not those hidden of their own), each by its object name, else its parent's
/// name and its class (numbered when another has that already). A part of a control that
/// passes its focus on to the control (a box's text field) is said with it and not listed; a
/// control that passes its focus to one beside it (the font chooser's fields to their lists)
/// is announced on its own and listed.
inline std::vector<std::pair<std::string, QWidget*>> FocusableControls(QWidget& window) {
  std::vector<std::pair<std::string, QWidget*>> controls;
  std::map<std::string, int> keys;
  for (QWidget* control : window.findChildren<QWidget*>()) {
    if (control->focusPolicy() == Qt::NoFocus || control->window() != &window ||
        !control->isVisibleTo(&window))
      continue;
    if (const QWidget* proxy = control->focusProxy(); proxy && proxy->isAncestorOf(control))
      continue;
    std::string key =
        (!control->objectName().isEmpty()
             ? control->objectName()
             : control->parentWidget()->objectName() + "/" + control->metaObject()->className())
            .toStdString();
    if (const int seen = keys[key]++; seen > 0) key += " " + std::to_string(seen + 1);
    controls.emplace_back(key, control);
  }
  return controls;
}

/// The accessible name of every control `FocusableControls` lists.
inline std::map<std::string, std::string> AccessibleNames(QWidget& window) {
  std::map<std::string, std::string> names;
  for (const auto& [key, control] : FocusableControls(window)) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
    names[key] = a ? a->text(QAccessible::Name).toStdString() : std::string();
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

/// What a screen reader says for every control `FocusableControls` lists.
inline std::map<std::string, std::string> SpokenLabels(QWidget& window) {
  std::map<std::string, std::string> labels;
  for (const auto& [key, control] : FocusableControls(window)) labels[key] = SpokenName(*control);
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
