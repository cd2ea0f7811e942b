#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QPointer>

#include "platform/desktop/X11Shape.h"
#include "platform/text/DateTime.h"
#include "platform/text/TLocalZoneWatch.h"
#include "platform/widgets/TColor.h"
#include "platform/widgets/TForm.h"
#include "platform/widgets/TLabel.h"
#include "settings/SettingValues.h"

class QAction;
class QMenu;
class QTimer;

namespace vd {

class TCompositorWatch;
class TTaskIcon;
class TNotificationArea;

/// The clock window: the time text with its shadow, floating above other windows with its
/// background keyed out. Its timer drives the clock text, the alarm check and the
/// automatic save; it is the program's main window.
class TForm1 : public TForm {
  Q_OBJECT

 public:
  /// Builds the designed window and runs its create handler (store, settings, autostart).
  /// `area` is the notification area for the tray icon; null means the desktop's own.
  explicit TForm1(TNotificationArea* area = nullptr);
  ~TForm1() override;

  // Components, named as the window binds them (each widget's objectName is its name).
  TLabel* lblShadow = nullptr;
  TLabel* Label1 = nullptr;
  TTaskIcon* ti = nullptr;
  QTimer* tmr = nullptr;
  QMenu* pm = nullptr;
  QAction* Alarmsandreminders1 = nullptr;
  QAction* Hide1 = nullptr;
  QAction* About1 = nullptr;
  QAction* Exit1 = nullptr;
  QAction* N1 = nullptr;
  QAction* Setup1 = nullptr;

  // Fields of the clock.
  TDateTime NextSave = 0;
  bool DragActive = false;
  int DragX = 0;
  int DragY = 0;

  // The window's appearance, as stored.
  int AlphaBlendValue() const { return FAlphaBlendValue; }
  void SetAlphaBlendValue(int value);
  TColor Color() const { return FColor; }
  void SetColor(TColor color);
  bool TransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(bool on);
  TColor TransparentColorValue() const { return FTransparentColorValue; }
  void SetTransparentColorValue(TColor color);
  void SetShadowVisible(bool visible);
  /// Showing runs the first-showing checks before the window is mapped.
  void setVisible(bool visible) override;
  /// The region of the window that the colour key leaves visible (empty when off), in the
  /// window's device pixels at the given scale.
  QRegion ColorKeyMask(qreal devicePixelRatio = 1) const;
  /// Whether a compositing manager blends the window's see-through pixels with the desktop.
  bool Composited() const;

  // Handlers.
  void tmrTimer();
  void Label1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);
  void Label1MouseMove(Qt::KeyboardModifiers shift, int X, int Y);
  void Label1MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);
  void Label1DblClick();
  void FormMouseWheelUp();
  void FormMouseWheelDown();
  void Alarmsandreminders1Click();
  void Hide1Click();
  void About1Click();
  void Exit1Click();
  void Setup1Click();
  void tiClick(QObject* sender);
  void tiDblClick(QObject* sender);
  void tiRightClick(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int X,
                    int Y);

  /// Puts the shadow label at Label1's place plus the shadow depth.
  void PlaceShadow();

  // Settings store operations.
  void LoadSettings();
  /// Whether the stored settings have been read (or found absent); until then nothing is
  /// saved over them.
  bool SettingsRead() const { return FSettingsRead; }
  /// The automatic save, and any other that nobody asked for: a store still unreadable is
  /// reported on stderr.
  void SaveSettings();
  /// A save that the user asked for (OK, Exit): a store still unreadable gets a message.
  void SaveSettings(bool askedFor);
  /// The settings as a save writes them, in its order.
  std::vector<TSettingValue> SettingValues() const;
  void SetAutoStart(bool enable);
  bool IsAutoStart();
  /// The About window: the first-run terms (modal) or information (modeless).
  void ShowAbout(bool termsMode);
  /// Another start of the program asked for the clock: out of the notification area if it
  /// is hidden there, raised otherwise; an open modal window comes up above it.
  void BringToFront();

  /// Colour bits of the screen (bits per pixel times planes); tests replace it.
  std::function<int()> ColorDepth;

 protected:
  void FormCreate();
  void FormShow() override;
  void FormClose(TCloseAction& action) override;

  bool eventFilter(QObject* watched, QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  /// Where the window is, as it is kept and dragged: its outer corner.
  QPoint Place() const;
  /// Moves the window's outer corner to `place`.
  void MoveTo(QPoint place);

 private:
  void CreateMenu();
  /// Starts the timer for the next tick, just after the wall clock's next quarter second.
  void ArmNextTick();
  /// The tick's first work: the time into both labels, the window fitted to the text.
  void ShowTime();
  /// The automatic save, run just after the tick that found it due.
  void AutoSave();
  /// LoadSettings' work; `atStart` false is a late read after the store could not be read
  /// at start: no first-run terms, no message while the store is still unreadable. False
  /// when the store could not be read.
  bool ReadSettings(bool atStart);
  void ScheduleColorKey();
  void UpdateColorKey();
  /// Sets one of the native window's shapes, unless it has that shape already.
  void SetShape(TShapeKind kind, const std::optional<QRegion>& region);

  int FAlphaBlendValue = 128;
  TColor FColor = clBlack;
  bool FTransparentColor = true;
  TColor FTransparentColorValue = clBlack;
  bool FShowHandlerCleared = false;
  bool FShowingRefused = false;
  // A hidden start found no notification area: the clock went to the tray once one appears.
  bool FHideWhenAreaAppears = false;
  bool FSaving = false;
  bool FTicked = false;
  // The stored place the start brought the clock in from, beyond the screens: it is brought
  // in from there again once its first text has given it its size.
  std::optional<QPoint> FBroughtInFrom;
  // Looked at every second tick: a new time zone shows within half a second.
  TLocalZoneWatch FZoneWatch{"/etc/localtime", std::chrono::milliseconds(400)};
  // Where the clock was last shown, and since when: the window manager's placing is checked.
  QPoint FPlacedAt;
  QElapsedTimer FPlacing;
  int FPlacingRetries = 0;
  bool FSettingsRead = false;
  // The settings the clock had after a start that could not read the store: what differs
  // from them when the store is read late was changed by the user, and stays.
  std::vector<TSettingValue> FStartValues;
  bool FColorKeyPending = false;
  // The window's shape is set on the native X11 window (and the window has an alpha channel).
  bool FNativeShape = false;
  // The shapes last set on the native window (which one: its id), by kind.
  WId FShapedWindow = 0;
  std::map<TShapeKind, std::optional<QRegion>> FShapes;
  TCompositorWatch* FCompositor = nullptr;
  int FWheelRemainder = 0;
};

/// The clock window, once created.
extern TForm1* Form1;

}  // namespace vd
