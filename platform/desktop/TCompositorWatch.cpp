#include "platform/desktop/TCompositorWatch.h"

#include <cstdlib>
#include <string>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <QCoreApplication>
#include <QGuiApplication>

#include "platform/desktop/X11Connection.h"

namespace vd {

TCompositorWatch::TCompositorWatch(QObject* parent) : QObject(parent) {
  xcb_connection_t* connection = X11Connection();
  if (!connection) return;
  // The selection and the root it is watched on both belong to the connection's own screen.
  const TX11Screen screen = X11DefaultScreen(connection);
  if (!screen.Screen) return;
  FSelection = X11Atom(connection, "_NET_WM_CM_S" + std::to_string(screen.Number));
  if (FSelection == XCB_ATOM_NONE) return;

  xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
      connection, xcb_get_selection_owner(connection, FSelection), nullptr);
  FRunning = owner && owner->owner != XCB_NONE;
  std::free(owner);

  // XFixes tells of every change of the selection's owner: a compositor that starts, quits or
  // crashes. The version must be asked for before the extension may be used.
  const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
  if (!xfixes || !xfixes->present) return;
  std::free(xcb_xfixes_query_version_reply(
      connection,
      xcb_xfixes_query_version(connection, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
      nullptr));
  FSelectionNotify = xfixes->first_event + XCB_XFIXES_SELECTION_NOTIFY;
  xcb_xfixes_select_selection_input(connection, screen.Screen->root, FSelection,
                                    XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
  xcb_flush(connection);
  QCoreApplication::instance()->installNativeEventFilter(this);
  FWatching = true;
}

TCompositorWatch::~TCompositorWatch() {
  if (FWatching && QCoreApplication::instance())
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool TCompositorWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7F) != FSelectionNotify) return false;
  const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
  if (notify->selection != FSelection) return false;
  const bool running = notify->owner != XCB_NONE;
  if (running != FRunning) {
    FRunning = running;
    if (OnChange) OnChange(running);
  }
  return false;  // Qt follows the same selections for itself
}

}  // namespace vd
