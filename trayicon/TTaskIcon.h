#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QIcon>
#include <QObject>

#include "platform/desktop/NotificationArea.h"

namespace vd {

/// One icon with a tool tip in the desktop's notification area; clicks on it become events.
///
/// Active exactly while the icon is in the area: it turns true only through a successful
/// add and false only through a successful delete, so a refused request leaves it as it was.
///
/// A desktop's notification area may start after the program (or not at all): after a
/// refused add the component waits for the area and raises OnAreaAvailable when it can take
/// icons. It never adds by itself: whether the icon is still wanted is its owner's question.
class TTaskIcon : public QObject, public TNotifyIconWindow {
  Q_OBJECT

 public:
  using TNotifyEvent = std::function<void(QObject* sender)>;
  using TMouseEvent = std::function<void(QObject* sender, Qt::MouseButton button,
                                         Qt::KeyboardModifiers shift, int x, int y)>;

  /// `area` is the notification area to talk to; null means the desktop's own.
  explicit TTaskIcon(QObject* parent = nullptr, TNotificationArea* area = nullptr);
  ~TTaskIcon() override;

  bool Active() const { return FActive; }
  void SetActive(bool value);
  const QIcon& Icon() const { return FIcon; }
  /// Copies the picture; the given icon stays the caller's.
  void SetIcon(const QIcon& icon);
  const std::string& ToolTip() const { return FToolTip; }
  /// Cut to 64 characters first. The area's record holds at most 63 bytes of it: a longer
  /// tip is cut there too, at a character boundary.
  void SetToolTip(const std::string& tip);
  std::uint32_t TaskIconID() const { return FTaskIconID; }
  void SetTaskIconID(std::uint32_t id);

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnRightClick;
  /// The area refused an add earlier and can take icons now; raised only while not Active.
  TNotifyEvent OnAreaAvailable;
  /// The area went away with the icon (a panel crash or restart): the component is no longer
  /// Active and waits for an area again.
  TNotifyEvent OnAreaLost;

  /// The area's callback: the icon's identifier and the mouse message (514, 515, 517).
  void NotifyCallback(std::uint32_t wParam, std::uint32_t lParam) override;
  void AreaAvailable() override;
  void AreaLost() override;

 private:
  bool AddIcon();
  bool ModifyIcon();
  bool DeleteIcon();
  TNotifyIconData FillIconData() const;

  TNotificationArea* FArea;
  bool FActive = false;
  QIcon FIcon;
  std::string FToolTip;
  std::uint32_t FTaskIconID = 0;
  TNotifyIconData FIconData;
};

}  // namespace vd
