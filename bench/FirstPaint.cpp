// first_paint: starts a program and tells how long it took until its window was mapped and
// showed something drawn, as the X server sees it. Used by idle.sh; not part of the product.
//
//   first_paint COMMAND [ARG...]
//
// Prints "PID MAPPED_MS PAINTED_MS" and leaves the program running. A window counts as
// painted once some of its pixels differ from the rest: the server's own background fill of
// a newly mapped window is one colour, text is not. Run it on an X server with a plain root
// colour (nothing else mapped), where a window that maps shows first what is beneath it.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Whether the window shows at least `minimum` pixels that differ from its most common colour.
bool ShowsDrawing(xcb_connection_t* c, xcb_window_t window, int minimum) {
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
  if (!geometry) return false;
  xcb_get_image_reply_t* image =
      xcb_get_image_reply(c,
                          xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, geometry->width,
                                        geometry->height, ~0u),
                          nullptr);
  std::free(geometry);
  if (!image) return false;
  const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image));
  const int count = xcb_get_image_data_length(image) / 4;
  std::map<std::uint32_t, int> colours;
  for (int i = 0; i < count; ++i) ++colours[pixels[i] & 0xFFFFFF];
  int most = 0;
  for (const auto& [colour, n] : colours) most = std::max(most, n);
  std::free(image);
  return count - most >= minimum;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: first_paint COMMAND [ARG...]\n");
    return 2;
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "first_paint: no X display\n");
    return 2;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // applied now

  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }

  const Clock::time_point deadline = start + std::chrono::seconds(30);
  xcb_window_t mapped = XCB_NONE;
  double mappedMs = -1;
  while (mapped == XCB_NONE && Clock::now() < deadline) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
      if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY && mapped == XCB_NONE) {
        mapped = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
        mappedMs = MsSince(start);
      }
      std::free(event);
    }
    if (mapped != XCB_NONE) break;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    ::poll(&fd, 1, 100);
  }
  double paintedMs = -1;
  while (mapped != XCB_NONE && Clock::now() < deadline) {
    if (ShowsDrawing(c, mapped, 10)) {
      paintedMs = MsSince(start);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::printf("%d %.1f %.1f\n", static_cast<int>(pid), mappedMs, paintedMs);
  xcb_disconnect(c);
  return paintedMs < 0 ? 1 : 0;
}
