#include "platform/sound/GstLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <string>
#include <type_traits>

#include "platform/sound/TMediaPlayer.h"

namespace vd {

namespace {

// The library's name for the dynamic loader: its soname, which the runtime package installs.
constexpr const char* kLibraryName = "libgstreamer-1.0.so.0";

// Fills every entry from the library (GObject's function comes with it, as its dependency);
// returns what failed, or an empty text.
std::string Load(TGstLibrary& library) {
  // Kept for the rest of the run: GStreamer cannot be unloaded once started.
  void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return std::string("GStreamer could not be loaded: ") + dlerror();
  std::string missing;
  const auto take = [&](auto& entry, const char* name) {
    entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(handle, name));
    if (!entry && missing.empty()) missing = name;
  };
  take(library.gst_init_check, "gst_init_check");
  take(library.gst_uri_is_valid, "gst_uri_is_valid");
  take(library.gst_uri_get_protocol, "gst_uri_get_protocol");
  take(library.gst_filename_to_uri, "gst_filename_to_uri");
  take(library.gst_element_factory_make, "gst_element_factory_make");
  take(library.gst_parse_bin_from_description, "gst_parse_bin_from_description");
  take(library.gst_element_get_bus, "gst_element_get_bus");
  take(library.gst_element_set_state, "gst_element_set_state");
  take(library.gst_element_get_state, "gst_element_get_state");
  take(library.gst_bus_set_flushing, "gst_bus_set_flushing");
  take(library.gst_bus_set_sync_handler, "gst_bus_set_sync_handler");
  take(library.gst_bus_pop_filtered, "gst_bus_pop_filtered");
  take(library.gst_bus_timed_pop_filtered, "gst_bus_timed_pop_filtered");
  take(library.gst_message_parse_error, "gst_message_parse_error");
  take(library.gst_mini_object_unref, "gst_mini_object_unref");
  take(library.gst_object_unref, "gst_object_unref");
  take(library.g_object_set, "g_object_set");
  if (!missing.empty())
    return std::string("GStreamer could not be loaded: ") + kLibraryName + " has no " + missing;

  // gst_init would end the program on failure, without the save that the program owes the
  // user; gst_init_check lets a failed start be reported like any file that cannot be opened.
  GError* error = nullptr;
  if (!library.gst_init_check(nullptr, nullptr, &error)) {
    std::string text = std::string("GStreamer could not be started: ") +
                       (error && error->message ? error->message : "unknown error");
    g_clear_error(&error);
    return text;
  }
  return {};
}

}  // namespace

const TGstLibrary& Gst() {
  static TGstLibrary library{};
  static std::string failure;
  static std::once_flag once;
  std::call_once(once, [] { failure = Load(library); });
  if (!failure.empty()) throw EMCIDeviceError(failure);
  return library;
}

}  // namespace vd
