#pragma once

#include <gst/gst.h>

namespace vd {

/// The GStreamer functions the media player calls, taken from the library when a sound is
/// first opened rather than linked into the program: the clock runs all day and most days
/// plays nothing, and GStreamer with GObject and their own dependencies would cost it about
/// a megabyte from its start. Only the types and macros of the headers are used directly.
struct TGstLibrary {
  decltype(&::gst_init_check) gst_init_check;
  decltype(&::gst_uri_is_valid) gst_uri_is_valid;
  decltype(&::gst_uri_get_protocol) gst_uri_get_protocol;
  decltype(&::gst_filename_to_uri) gst_filename_to_uri;
  decltype(&::gst_element_factory_make) gst_element_factory_make;
  decltype(&::gst_parse_bin_from_description) gst_parse_bin_from_description;
  decltype(&::gst_element_get_bus) gst_element_get_bus;
  decltype(&::gst_element_set_state) gst_element_set_state;
  decltype(&::gst_element_get_state) gst_element_get_state;
  decltype(&::gst_bus_set_flushing) gst_bus_set_flushing;
  decltype(&::gst_bus_set_sync_handler) gst_bus_set_sync_handler;
  decltype(&::gst_bus_pop_filtered) gst_bus_pop_filtered;
  decltype(&::gst_bus_timed_pop_filtered) gst_bus_timed_pop_filtered;
  decltype(&::gst_message_parse_error) gst_message_parse_error;
  decltype(&::gst_mini_object_unref) gst_mini_object_unref;
  decltype(&::gst_object_unref) gst_object_unref;
  decltype(&::g_object_set) g_object_set;

  /// Releases a message (the headers' gst_message_unref is inline and would link the library).
  void MessageUnref(GstMessage* message) const {
    gst_mini_object_unref(GST_MINI_OBJECT_CAST(message));
  }
};

/// The library, loaded and started on the first call; raises EMCIDeviceError, with what went
/// wrong, on this and every later call when it cannot be loaded or started.
const TGstLibrary& Gst();

}  // namespace vd
