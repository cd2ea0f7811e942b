#include "clock/TForm1.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

#include "alarms/TfmAlarms.h"
#include "clock/ClockIcon.h"
#include "platform/desktop/ScreenAreas.h"
#include "platform/desktop/ScreenFit.h"
#include "platform/desktop/TCompositorWatch.h"
#include "platform/desktop/TScreenWatch.h"
#include "platform/desktop/TTransientWindows.h"
#include "platform/desktop/X11Connection.h"
#include "platform/desktop/X11WindowState.h"
#include "platform/text/FormatDateTime.h"
#include "platform/widgets/MessageBox.h"
#include "platform/widgets/TApplication.h"
#include "settings/ClockValues.h"
#include "settings/SettingsStore.h"
#include "settings/TfmSettings.h"
#include "trayicon/TTaskIcon.h"

namespace vd {

TForm1* Form1 = nullptr;

namespace {

constexpr int MaxWheelFontSize = 200;
constexpr int MinWheelFontSize = 3;
constexpr TDateTime AutoSaveInterval = 2.0 / MinsPerDay;
constexpr int TickMs = 250;

// How long from `now` until the wall clock's next quarter second (…000, …250, …500, …750 ms):
// 1 to 250 ms. It depends on where the clock stands within its quarter second only, so a
// wall clock stepped by hours never makes the timer wait more than a tick.
int MSecsToNextTick(TDateTime now) {
  int hour = 0, min = 0, sec = 0, msec = 0;
  DecodeTime(now, hour, min, sec, msec);
  return TickMs - msec % TickMs;
}

// Keyboard shortcuts as stored: the key's code plus 16384 for Ctrl.
QKeySequence ShortCut(int stored) {
  const int key = stored & 0x3FFF;
  Qt::Key qtKey = Qt::Key(key);
  if (key >= 112 && key <= 135) qtKey = Qt::Key(Qt::Key_F1 + (key - 112));
  return QKeySequence((stored & 16384) ? (Qt::CTRL | qtKey) : QKeyCombination(qtKey));
}

}  // namespace

TForm1::TForm1(TNotificationArea* area)
    : TForm(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
  setObjectName("Form1");
  setWindowTitle("VelvetDial");
  // On X11 the window carries an alpha channel: under a compositing manager the keyed
  // pixels are see-through and the text's edges blend with the desktop; without one, the
  // window paints its colour everywhere and a shape cuts the key out. Elsewhere Qt's own
  // mask does the cutting, and the window paints its own colour, so the colour key sees
  // exactly that colour.
  FNativeShape = IsX11();
  setAttribute(FNativeShape ? Qt::WA_TranslucentBackground : Qt::WA_OpaquePaintEvent);
  FCompositor = new TCompositorWatch(this);
  FCompositor->OnChange = [this](bool) {
    ScheduleColorKey();
    update();
  };
  setFocusPolicy(Qt::StrongFocus);
  move(0, 0);
  // The window's size is always its text's: fixed, so that the window manager knows it.
  // A tiling manager (dwm) floats a window of fixed size where it would tile any other.
  setFixedSize(172, 34);

  // Created in this order: the later label is painted over the earlier one.
  lblShadow = new TLabel(this);
  lblShadow->setObjectName("lblShadow");
  Label1 = new TLabel(this);
  Label1->setObjectName("Label1");
  TFont shadowFont;
  shadowFont.Style = fsBold | fsItalic;
  shadowFont.Color = clSilver;
  lblShadow->SetFont(shadowFont);
  TFont timeFont = shadowFont;
  timeFont.Color = clNavy;
  Label1->SetFont(timeFont);
  for (TLabel* label : {lblShadow, Label1}) {
    label->SetCaption("wait...");
    label->installEventFilter(this);
    label->setContextMenuPolicy(Qt::NoContextMenu);  // the window's menu handles it
  }
  lblShadow->move(2, 2);
  Label1->move(0, 0);

  ti = new TTaskIcon(this, area);
  ti->setObjectName("ti");
  ti->SetIcon(ClockIcon());
  ti->SetToolTip("VelvetDial");
  ti->SetTaskIconID(0);
  ti->OnClick = [this](QObject* sender) { tiClick(sender); };
  ti->OnDblClick = [this](QObject* sender) { tiDblClick(sender); };
  ti->OnRightClick = [this](QObject* sender, Qt::MouseButton b, Qt::KeyboardModifiers s, int x,
                            int y) { tiRightClick(sender, b, s, x, y); };
  // At logon the notification area often starts after the clock: a clock that was to start
  // hidden goes there as soon as it can.
  ti->OnAreaAvailable = [this](QObject*) {
    if (!FHideWhenAreaAppears) return;
    FHideWhenAreaAppears = false;
    if (isVisible()) Hide1Click();
  };
  // The notification area went away with the icon of a hidden clock (the panel crashed or
  // restarted): the clock shows itself rather than be out of reach, and goes back when an
  // area comes. Meanwhile it is still stored as hidden.
  ti->OnAreaLost = [this](QObject*) {
    if (isVisible()) return;
    FHideWhenAreaAppears = true;
    Show();
    Hide1->setText("&Hide");
  };

  tmr = new QTimer(this);
  tmr->setObjectName("tmr");
  tmr->setInterval(TickMs);
  // Each tick arms the next one for the wall clock's next quarter second, so the shown second
  // changes with the true one: a repeating timer would keep whatever phase its start gave it,
  // up to a quarter second late for the whole run, and lose it at every step of the wall
  // clock (a resume from suspend, a correction of the time). A precise timer never fires
  // early on the monotonic clock, which runs at the wall clock's rate; should a step make a
  // tick come just before a quarter second, the next one follows a millisecond later.
  tmr->setSingleShot(true);
  tmr->setTimerType(Qt::PreciseTimer);
  connect(tmr, &QTimer::timeout, this, &TForm1::tmrTimer);
  connect(tmr, &QTimer::timeout, this, &TForm1::ArmNextTick);

  CreateMenu();
  // A screen that goes or shrinks must not take the clock out of reach.
  new TScreenWatch(this);
  // The program's other windows open above the clock, which floats above everything else.
  new TTransientWindows(this);

  ColorDepth = [this] {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->depth() : 24;
  };

  setWindowOpacity(FAlphaBlendValue / 255.0);
  Form1 = this;
  FormCreate();
  ScheduleColorKey();
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::CreateMenu() {
  pm = new QMenu(this);
  pm->setObjectName("pm");
  auto item = [this](const char* name, const char* caption, int shortcut, void (TForm1::*slot)()) {
    QAction* action = pm->addAction(QString::fromUtf8(caption));
    action->setObjectName(name);
    if (shortcut) {
      action->setShortcut(ShortCut(shortcut));
      action->setShortcutContext(Qt::WindowShortcut);
    }
    connect(action, &QAction::triggered, this, slot);
    addAction(action);  // the shortcuts act while the clock has the keyboard focus
    return action;
  };
  Alarmsandreminders1 =
      item("Alarmsandreminders1", "Alarms/reminders", 121, &TForm1::Alarmsandreminders1Click);
  Hide1 = item("Hide1", "Hide", 16467, &TForm1::Hide1Click);
  About1 = item("About1", "About", 16449, &TForm1::About1Click);
  Exit1 = item("Exit1", "Exit", 16499, &TForm1::Exit1Click);
  N1 = pm->addSeparator();
  N1->setObjectName("N1");
  Setup1 = item("Setup1", "Properties", 16464, &TForm1::Setup1Click);
  // Shift+F10 opens the menu at the clock, as in the desktop's other programs; the Menu key
  // does by itself.
  auto* menuKey = new QAction(this);
  menuKey->setObjectName("MenuKey");
  menuKey->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
  menuKey->setShortcutContext(Qt::WindowShortcut);
  connect(menuKey, &QAction::triggered, this, [this] { pm->popup(mapToGlobal(rect().center())); });
  addAction(menuKey);
}

// ---- start-up, first showing and closing ------------------------------------------------

void TForm1::FormCreate() {
  SettingsStore = NewSettingsStore();
  // A damaged or unreadable store is worth a warning of its own: the user's data is at stake.
  if (!SettingsStore->StoreProblem().empty())
    MessageBox(SettingsStore->StoreProblem(), Application ? Application->Title() : "VelvetDial",
               MB_ICONWARNING);
  LoadSettings();
  SetAutoStart(IsAutoStart());
  NextSave = Now() + AutoSaveInterval;
  // The clock ticks from start-up, shown or hidden: a clock started hidden at logon must
  // still ring its alarms and save. Refused terms end the program without a tick.
  if (!TermsNotAccepted) tmr->start();
}

void TForm1::setVisible(bool visible) {
  // The first showing's checks run before the window is mapped, so a refusal never shows
  // the clock, not even for a moment.
  if (visible && !FShowHandlerCleared) {
    FormShow();
    if (FShowingRefused) return;
  }
  const bool showing = visible && !isVisible();
  if (showing) {
    // A hidden clock does not update its text: it is brought up to date before it maps.
    if (FTicked) ShowTime();
    FPlacingRetries = 0;
    FPlacing.invalidate();
    SetFloatingWindowStates(this);
  }
  TForm::setVisible(visible);
  if (showing && isVisible()) {
    // The place it was shown at is the one after the showing's own checks: a place off every
    // screen has been brought onto one by now, and that is where the clock is meant to be.
    FPlacedAt = pos();
    if (X11WindowManagerRunning()) {
      FPlacing.start();
      AskForEveryWorkspace(this);
    }
  }
}

void TForm1::FormShow() {
  // Runs at the first showing only (setVisible sets the window states at each one).
  if (FShowHandlerCleared) return;
  FShowHandlerCleared = true;
  if (TermsNotAccepted) {
    FShowingRefused = true;
    Close();
    return;
  }
  if (ColorDepth() > 15) {
    if (!tmr->isActive()) tmr->start();
    return;
  }
  tmr->stop();
  MessageBox(
      "A high color or true color mode is required to run this program.\r\n"
      "Please use your display control panel to change your color settings.",
      "ERROR", MB_ICONERROR);
  FShowingRefused = true;
  Close();
}

void TForm1::FormClose(TCloseAction&) {
  if (!TermsNotAccepted) SaveSettings(true);
}

// ---- the tick ------------------------------------------------------------------------------

void TForm1::tmrTimer() {
  FTicked = true;
  // A new time zone (the laptop travelled, the user picked another) shows within half a
  // second, and alarms fall due by its local time. The save's rhythm is kept in local time:
  // a zone further west would put the next save as many hours off.
  if (FZoneWatch.Check()) NextSave = std::min(NextSave, Now() + AutoSaveInterval);
  // A hidden clock keeps checking its alarms and saving; only its text waits until it is
  // shown again.
  if (isVisible()) ShowTime();

  if (fmAlarms) fmAlarms->CheckAlarms();

  // A failed save shows a message box, and ticks go on arriving while it is open: the clock
  // and the alarms keep running in them, but none starts a second save (and message)
  // before the first has returned.
  if (FSaving) return;
  if (NextSave <= Now()) {
    FSaving = true;
    // The save runs just after this tick rather than inside it: its message box waits in a
    // nested event loop, and a timer never fires again while one of its ticks is unfinished,
    // so a box opened inside the tick would stop the clock and every alarm until answered.
    QMetaObject::invokeMethod(this, &TForm1::AutoSave, Qt::QueuedConnection);
  }
}

void TForm1::ArmNextTick() {
  // Armed once the tick's work is done, so that a tick never starts inside another.
  if (!tmr->isActive()) tmr->start(MSecsToNextTick(Now()));
}

void TForm1::AutoSave() {
  const int wait = SettingsStore->SetBusyTimeout(AutoSaveBusyTimeoutMs);
  SaveSettings();
  SettingsStore->SetBusyTimeout(wait);
  FSaving = false;
  NextSave = Now() + AutoSaveInterval;
}

void TForm1::ShowTime() {
  const std::string text = FormatDateTime(TimeFormatText, Now());
  // Three ticks in four show the text they already show: nothing of the window changes then,
  // and nothing is redone.
  if (text != Label1->Caption()) {
    Label1->SetCaption(text);
    lblShadow->SetCaptionOf(*Label1);
    // A new text of the same size changes pixels without any resize; sizes report themselves.
    ScheduleColorKey();
  }
  const QSize fitted(Label1->width() + ShadowDepthValue + 6,
                     Label1->height() + ShadowDepthValue + 2);
  if (size() != fitted) {
    const auto bordered = X11BorderedOrigin(this);
    setFixedSize(fitted);
    // The resize went out with the window's area's corner, which a bordered window without a
    // frame takes for its outer one: it is put back.
    if (bordered) MoveTo(*bordered);
  }
  if (FBroughtInFrom) {
    const QRect stored(*FBroughtInFrom, FrameGeometry(*this).size());
    FBroughtInFrom.reset();
    const QPoint place = FitOnScreens(stored, ScreenAreas(), stored.size());
    if (place != pos()) move(place);
  }
}

// ---- mouse ---------------------------------------------------------------------------------

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Label1 && watched != lblShadow) return TForm::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
      break;
    // Whatever changes a label's pixels changes what the colour key cuts out.
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
      ScheduleColorKey();
      return TForm::eventFilter(watched, event);
    default:
      return TForm::eventFilter(watched, event);
  }
  auto* mouse = static_cast<QMouseEvent*>(event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      const QPoint p = mouse->position().toPoint();
      Label1MouseDown(mouse->button(), mouse->modifiers(), p.x(), p.y());
      return true;
    }
    case QEvent::MouseMove: {
      const QPoint p = mouse->position().toPoint();
      Label1MouseMove(mouse->modifiers(), p.x(), p.y());
      return true;
    }
    case QEvent::MouseButtonRelease: {
      const QPoint p = mouse->position().toPoint();
      Label1MouseUp(mouse->button(), mouse->modifiers(), p.x(), p.y());
      // The menu opens where the right button is released, as desktop menus do.
      if (mouse->button() == Qt::RightButton) pm->popup(mouse->globalPosition().toPoint());
      return true;
    }
    case QEvent::MouseButtonDblClick:
      if (mouse->button() == Qt::LeftButton) Label1DblClick();
      return true;
    default:
      return TForm::eventFilter(watched, event);
  }
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
  // X11 asks for the menu when the right button goes down (the labels pass that request on
  // to here); the menu opens at the release instead, so a press, drag and release cannot
  // pick an entry. The Menu key still opens it.
  if (event->reason() != QContextMenuEvent::Mouse) pm->popup(event->globalPos());
  event->accept();
}

void TForm1::mouseReleaseEvent(QMouseEvent* event) {
  // The window's own pixels around the labels, shown with the background.
  if (event->button() == Qt::RightButton) pm->popup(event->globalPosition().toPoint());
  TForm::mouseReleaseEvent(event);
}

void TForm1::Label1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int X, int Y) {
  if (button != Qt::LeftButton) return;
  DragActive = true;
  DragX = X;
  DragY = Y;
}

void TForm1::Label1MouseMove(Qt::KeyboardModifiers, int X, int Y) {
  if (!DragActive) return;
  MoveTo(Place() + QPoint(X - DragX, Y - DragY));
}

void TForm1::Label1MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  DragActive = false;
}

void TForm1::Label1DblClick() {
  DragActive = false;
  if (fmSettings) fmSettings->Show();
}

void TForm1::wheelEvent(QWheelEvent* event) {
  // One step per notch; a touchpad's small deltas add up to notches.
  FWheelRemainder += event->angleDelta().y();
  while (FWheelRemainder >= 120) {
    FWheelRemainder -= 120;
    FormMouseWheelUp();
  }
  while (FWheelRemainder <= -120) {
    FWheelRemainder += 120;
    FormMouseWheelDown();
  }
  event->ignore();
}

void TForm1::FormMouseWheelUp() {
  TFont font = Label1->Font();
  if (font.Size < MaxWheelFontSize) ++font.Size;
  Label1->SetFont(font);
  TFont shadow = lblShadow->Font();
  shadow.Size = font.Size;
  lblShadow->SetFont(shadow);
}

void TForm1::FormMouseWheelDown() {
  TFont font = Label1->Font();
  if (font.Size > MinWheelFontSize) --font.Size;
  Label1->SetFont(font);
  TFont shadow = lblShadow->Font();
  shadow.Size = font.Size;
  lblShadow->SetFont(shadow);
}

// ---- menu, hide and show -------------------------------------------------------------------

void TForm1::Alarmsandreminders1Click() {
  if (fmAlarms) fmAlarms->Show();
}

void TForm1::Hide1Click() {
  if (!isVisible()) {
    tiDblClick(this);
    return;
  }
  ti->SetActive(true);
  // Without a notification area the icon cannot appear; hiding would strand the clock.
  if (!ti->Active()) return;
  hide();
  Hide1->setText("&Show");
}

void TForm1::tiDblClick(QObject*) {
  FHideWhenAreaAppears = false;
  Show();
  ti->SetActive(false);
  Hide1->setText("&Hide");
}

void TForm1::BringToFront() {
  // Pending or refused terms keep the clock unshown (its first showing would end the
  // program); the terms window is what comes up then.
  if (!TermsNotAccepted) {
    if (!isVisible()) tiDblClick(this);
    raise();
    activateWindow();
  }
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->raise();
    modal->activateWindow();
  }
}

void TForm1::tiClick(QObject*) {
  const QPoint first = QCursor::pos();
  const QPoint second = QCursor::pos();
  tiRightClick(this, Qt::LeftButton, Qt::NoModifier, first.x(), second.y());
}

void TForm1::tiRightClick(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
  pm->popup(QPoint(X, Y));
}

void TForm1::About1Click() {
  ShowAbout(false);
}

void TForm1::Exit1Click() {
  Close();
}

void TForm1::Setup1Click() {
  if (fmSettings) fmSettings->Show();
}


}  // namespace vd
