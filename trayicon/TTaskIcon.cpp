#include "trayicon/TTaskIcon.h"

#include "platform/text/Utf8.h"

#include <cstring>
#include <string>

#include <QCursor>
#include <QPoint>

namespace vd {

namespace {

constexpr std::size_t kToolTipCharacters = 64;
constexpr std::uint32_t kRecordSize = 88;

}  // namespace

TTaskIcon::TTaskIcon(QObject* parent, TNotificationArea* area)
    : QObject(parent), FArea(area ? area : &SystemNotificationArea()) {}

TTaskIcon::~TTaskIcon() {
  // An icon left behind would answer to nobody.
  if (FActive) SetActive(false);
  // Whatever the area still holds for this window (a refused delete, a wait) must not
  // reach it once it is gone.
  FArea->ForgetWindow(this);
}

void TTaskIcon::SetActive(bool value) {
  if (value == FActive) return;
  if (value) {
    if (AddIcon())
      FActive = true;
    else
      FArea->WaitForArea(this);
  } else if (DeleteIcon()) {
    FActive = false;
  }
}

void TTaskIcon::SetIcon(const QIcon& icon) {
  if (&icon == &FIcon) return;
  FIcon = icon;  // QIcon shares and detaches on change: the caller's icon stays theirs
  if (FActive) ModifyIcon();
}

void TTaskIcon::SetToolTip(const std::string& tip) {
  std::string cut = Utf8FirstCharacters(tip, kToolTipCharacters);
  if (cut == FToolTip) return;
  FToolTip = std::move(cut);
  if (FActive) ModifyIcon();
}

void TTaskIcon::SetTaskIconID(std::uint32_t id) {
  if (id == FTaskIconID) return;
  FTaskIconID = id;
  if (FActive) ModifyIcon();
}

void TTaskIcon::NotifyCallback(std::uint32_t wParam, std::uint32_t lParam) {
  if (static_cast<std::int32_t>(wParam) < 0 || wParam != FTaskIconID) return;
  switch (lParam) {
    case WM_LBUTTONUP:
      if (OnClick) OnClick(this);
      break;
    case WM_LBUTTONDBLCLK:
      if (OnDblClick) OnDblClick(this);
      break;
    case WM_RBUTTONUP:
      if (OnRightClick) {
        const QPoint at = QCursor::pos();
        OnRightClick(this, Qt::RightButton, Qt::NoModifier, at.x(), at.y());
      }
      break;
    default:  // moves, presses, the middle button
      break;
  }
}

void TTaskIcon::AreaAvailable() {
  if (!FActive && OnAreaAvailable) OnAreaAvailable(this);
}

void TTaskIcon::AreaLost() {
  if (!FActive) return;
  // No delete can succeed any more: the icon went with the area. Active says what is on the
  // desktop, so it turns false here, and the next area is waited for.
  FActive = false;
  FArea->WaitForArea(this);
  if (OnAreaLost) OnAreaLost(this);
}

TNotifyIconData TTaskIcon::FillIconData() const {
  TNotifyIconData data;
  data.cbSize = kRecordSize;
  data.hWnd = const_cast<TTaskIcon*>(this);
  data.uID = FTaskIconID;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = WM_USER;
  data.hIcon = FIcon;
  // 64 bytes hold 63 and the terminator: a tip too long is cut rather than refused, so a
  // long tip never costs the icon its place in the area.
  const std::string tip = Utf8FirstBytes(FToolTip, data.szTip.size() - 1);
  std::memcpy(data.szTip.data(), tip.data(), tip.size());
  data.szTip[tip.size()] = '\0';
  return data;
}

bool TTaskIcon::AddIcon() {
  FIconData = FillIconData();
  return FArea->Shell_NotifyIcon(NIM_ADD, FIconData);
}

bool TTaskIcon::ModifyIcon() {
  return FArea->Shell_NotifyIcon(NIM_MODIFY, FillIconData());
}

bool TTaskIcon::DeleteIcon() {
  return FArea->Shell_NotifyIcon(NIM_DELETE, FIconData);
}

}  // namespace vd
