#pragma once

#include <functional>

class QDialog;

namespace vd {

/// Answers a modal dialog instead of a person: gets the dialog, returns its result.
using TModalHook = std::function<int(QDialog& dialog)>;

/// Replaces the hook; an empty one restores real modal runs.
void SetModalHook(TModalHook hook);
/// Runs the dialog modally (or through the hook) and returns its result.
int RunModal(QDialog& dialog);

}  // namespace vd
