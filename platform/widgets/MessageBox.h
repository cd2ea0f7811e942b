#pragma once

#include <functional>
#include <string>

namespace vd {

// Flags and answers as the program passes them; only these are used.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONMASK = 0xF0;
inline constexpr int IDOK = 1;

struct TMessageBoxRequest {
  std::string Text;
  std::string Caption;
  unsigned Flags = MB_OK;
};

/// Answers a message box instead of a person; tests install one.
using TMessageBoxHook = std::function<int(const TMessageBoxRequest&)>;

/// Replaces the hook; an empty one restores the real modal boxes.
void SetMessageBoxHook(TMessageBoxHook hook);

/// While set, nobody will answer a box (the program ends by a signal or with the session):
/// messages go to stderr and the calls return at once.
void SetMessagesUnattended(bool unattended);

/// A modal box owned by the program with the given text, caption and flags.
int MessageBox(const std::string& text, const std::string& caption, unsigned flags);
/// A plain modal box with the text and an OK button, captioned with the program's title.
void ShowMessage(const std::string& text);

}  // namespace vd
