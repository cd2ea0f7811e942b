#include "platform/sound/TMediaPlayer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <QMetaObject>

#include "platform/sound/GstLibrary.h"

namespace vd {

namespace {

// playbin's GstPlayFlags: the audio chain only, no video, no subtitles.
constexpr guint kPlayFlagAudio = 0x2;
// Opening waits this long for the file to be ready before it gives up.
constexpr GstClockTime kOpenTimeout = 5 * GST_SECOND;
// How long a failure waits for its error text to arrive on the bus.
constexpr GstClockTime kErrorWait = GST_SECOND;

// The local path a file name or file URI names.
std::string LocalPathOf(const std::string& uri) {
  gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
  std::string result = path ? path : "";
  g_free(path);
  return result;
}

// Refuses what is not a regular file before GStreamer opens it on the gui thread: opening a
// named pipe waits for a writer, a device may never end, and any open on a hung network
// mount blocks. The look runs on a thread of its own, so a path that hangs costs at most
// the open timeout; that thread is left to finish on its own. Files that cannot be opened
// at all are left to GStreamer, whose words ("Resource not found.") the user knows.
void CheckRegularFile(const std::string& path, std::chrono::milliseconds timeout) {
  struct Look {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool opened = false;
    mode_t mode = 0;
  };
  auto look = std::make_shared<Look>();
  std::thread([look, path] {
    bool opened = false;
    mode_t mode = 0;
    // O_NONBLOCK: a named pipe opens at once instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
      struct stat st {};
      opened = ::fstat(fd, &st) == 0;
      mode = st.st_mode;
      ::close(fd);
    }
    std::lock_guard<std::mutex> lock(look->mutex);
    look->finished = true;
    look->opened = opened;
    look->mode = mode;
    look->done.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(look->mutex);
  if (!look->done.wait_for(lock, timeout, [&] { return look->finished; }))
    throw EMCIDeviceError("Timed out opening the file.");
  if (!look->opened || S_ISREG(look->mode)) return;
  const char* what = S_ISDIR(look->mode)    ? "a folder"
                     : S_ISFIFO(look->mode) ? "a named pipe"
                                            : "a device or socket";
  throw EMCIDeviceError("\"" + path + "\" is " + what + ", not a sound file.");
}

std::string UriOf(const std::string& fileName) {
  // A file URI passes through; anything else is a path, made absolute. Any other scheme
  // would have GStreamer fetch from the network while the gui thread waits for the open.
  if (fileName.find("://") != std::string::npos && Gst().gst_uri_is_valid(fileName.c_str())) {
    gchar* scheme = Gst().gst_uri_get_protocol(fileName.c_str());  // lower case
    const bool local = scheme && std::strcmp(scheme, "file") == 0;
    g_free(scheme);
    if (!local) throw EMCIDeviceError("Only local sound files can be played.");
    return fileName;
  }
  GError* error = nullptr;
  gchar* uri = Gst().gst_filename_to_uri(fileName.c_str(), &error);
  if (!uri) {
    std::string text = error ? error->message : "Invalid file name.";
    g_clear_error(&error);
    throw EMCIDeviceError(text);
  }
  std::string result = uri;
  g_free(uri);
  return result;
}

// Drops what is queued on the bus: reports of a play that has been left behind.
void FlushBus(GstElement* pipeline) {
  GstBus* bus = Gst().gst_element_get_bus(pipeline);
  Gst().gst_bus_set_flushing(bus, TRUE);
  Gst().gst_bus_set_flushing(bus, FALSE);
  Gst().gst_object_unref(bus);
}

// The text of the first error on the bus, or empty. A failed state change can return
// before the element that failed has posted its error (typefinding does), so a failure
// may wait a moment for it.
std::string PopErrorText(GstElement* pipeline, GstClockTime wait = 0) {
  GstBus* bus = Gst().gst_element_get_bus(pipeline);
  std::string text;
  if (GstMessage* msg = Gst().gst_bus_timed_pop_filtered(bus, wait, GST_MESSAGE_ERROR)) {
    GError* error = nullptr;
    Gst().gst_message_parse_error(msg, &error, nullptr);
    if (error && error->message) text = error->message;
    g_clear_error(&error);
    Gst().MessageUnref(msg);
  }
  Gst().gst_object_unref(bus);
  return text;
}

}  // namespace

struct TMediaPlayer::Impl {
  explicit Impl(TMediaPlayer* owner) : q(owner) {}

  TMediaPlayer* q;
  GstElement* playbin = nullptr;
  bool playing = false;        // from Play until the end, a stop, a close or an error
  bool atStart = false;        // prerolled at position 0, right after Open
  bool notifyPending = false;  // the running play owes one report
  TMPNotifyValues notifyValue = TMPNotifyValues::nvSuccessful;
  // Which play a report from the streaming threads belongs to: moved on, once those threads
  // have stopped, whenever a play is left behind (stop, close, rewind, a new file).
  std::atomic<unsigned> generation{0};
  // While a command waits for an error itself (opening, starting), errors stay on the bus
  // for it to take.
  std::atomic<bool> commandTakesErrors{false};

  // Runs on whichever GStreamer thread posts. The end or error of a play goes to the gui
  // thread inside the queued call itself, with the play it belongs to, and the bus message
  // is dropped: a wake-up that only said "look at the bus" could arrive before the message
  // was on it, and the report was lost.
  // A message dropped here is the handler's to free: the bus frees only what it queues.
  static GstBusSyncReply SyncHandler(GstBus*, GstMessage* msg, gpointer data) {
    auto* self = static_cast<Impl*>(data);
    const bool failed = GST_MESSAGE_TYPE(msg) == GST_MESSAGE_ERROR;
    if (failed && self->commandTakesErrors.load()) return GST_BUS_PASS;
    if (failed || GST_MESSAGE_TYPE(msg) == GST_MESSAGE_EOS)
      self->PostEnd(self->generation.load(), failed);
    Gst().MessageUnref(msg);
    return GST_BUS_DROP;
  }

  void PostEnd(unsigned play, bool failed) {
    QMetaObject::invokeMethod(
        q, [q = q, play, failed] { q->d->PlayEnded(play, failed); }, Qt::QueuedConnection);
  }

  void PlayEnded(unsigned play, bool failed) {
    if (!playbin || play != generation.load() || !playing) return;  // a play left behind
    playing = false;
    // Back to READY: the output device is released and the next Play starts afresh.
    Gst().gst_element_set_state(playbin, GST_STATE_READY);
    generation.fetch_add(1);
    FinishPlay(failed ? TMPNotifyValues::nvFailure : TMPNotifyValues::nvSuccessful);
  }

  // Errors that reached the bus while a command took them itself, but after it had looked:
  // they belong to the current play and are reported like any other.
  void ReportErrorsLeftOnTheBus() {
    GstBus* bus = Gst().gst_element_get_bus(playbin);
    while (GstMessage* msg = Gst().gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
      Gst().MessageUnref(msg);
      PostEnd(generation.load(), true);
    }
    Gst().gst_object_unref(bus);
  }

  void FinishPlay(TMPNotifyValues value) {
    if (!notifyPending) return;
    notifyPending = false;
    PostReport(value);
  }

  // Reports always arrive later through the event queue, never inside the command that
  // caused them: a caller that stops and closes may then ignore what follows.
  void PostReport(TMPNotifyValues value) {
    QMetaObject::invokeMethod(
        q,
        [q = q, value] {
          q->d->notifyValue = value;
          auto handler = q->OnNotify;
          if (handler) handler(q);
        },
        Qt::QueuedConnection);
  }

  // Reports the command's own completion when Notify was set for it, then forgets Notify.
  void EndCommand() {
    if (q->Notify) PostReport(TMPNotifyValues::nvSuccessful);
    q->Notify = false;
  }

  void Release() {
    if (!playbin) return;
    // NULL stops and joins the streaming threads: no sync handler call can follow.
    Gst().gst_element_set_state(playbin, GST_STATE_NULL);
    generation.fetch_add(1);
    GstBus* bus = Gst().gst_element_get_bus(playbin);
    Gst().gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    Gst().gst_object_unref(bus);
    Gst().gst_object_unref(playbin);
    playbin = nullptr;
    playing = false;
    atStart = false;
  }

  GstElement* MakeAudioSink() {
    const char* description = std::getenv("VELVETDIAL_AUDIO_SINK");
    if (!description || !*description) return nullptr;  // playbin picks autoaudiosink
    GError* error = nullptr;
    GstElement* sink = Gst().gst_parse_bin_from_description(description, TRUE, &error);
    if (!sink || error) {
      std::string text = std::string("Cannot make the audio output \"") + description +
                         "\": " + (error ? error->message : "unknown element");
      g_clear_error(&error);
      if (sink) Gst().gst_object_unref(sink);
      throw EMCIDeviceError(text);
    }
    return sink;
  }

  // Builds the pipeline for `uri` and waits until it is ready to play.
  void OpenUri(const std::string& uri) {
    playbin = Gst().gst_element_factory_make("playbin", nullptr);
    if (!playbin) throw EMCIDeviceError("The GStreamer element \"playbin\" is not installed.");
    GstBus* bus = Gst().gst_element_get_bus(playbin);
    Gst().gst_bus_set_sync_handler(bus, &Impl::SyncHandler, this, nullptr);
    Gst().gst_object_unref(bus);
    Gst().g_object_set(playbin, "uri", uri.c_str(), "flags", kPlayFlagAudio, nullptr);
    if (GstElement* sink = MakeAudioSink())
      Gst().g_object_set(playbin, "audio-sink", sink, nullptr);

    commandTakesErrors = true;
    GstStateChangeReturn result = Gst().gst_element_set_state(playbin, GST_STATE_PAUSED);
    if (result != GST_STATE_CHANGE_FAILURE)
      result = Gst().gst_element_get_state(playbin, nullptr, nullptr, kOpenTimeout);
    const bool failed = result == GST_STATE_CHANGE_FAILURE || result == GST_STATE_CHANGE_ASYNC;
    std::string text = PopErrorText(playbin, failed ? kErrorWait : 0);
    // From here errors travel with their play; one that slipped in meanwhile still fails
    // the open.
    commandTakesErrors = false;
    if (text.empty()) text = PopErrorText(playbin);
    if (failed || !text.empty()) {
      if (text.empty())
        text =
            result == GST_STATE_CHANGE_ASYNC ? "Timed out opening the file." : "Unknown error code";
      throw EMCIDeviceError(text);
    }
    atStart = true;
  }
};

TMediaPlayer::TMediaPlayer(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}

TMediaPlayer::~TMediaPlayer() {
  // Reports still queued for this player die with it (Qt drops events of a deleted receiver).
  d->Release();
}

void TMediaPlayer::Open() {
  const bool notify = Notify;
  Notify = false;
  Close();
  Notify = notify;
  if (FileName.empty()) {
    Notify = false;
    throw EMCIDeviceError("No sound file name given.");
  }
  try {
    Gst();
    const std::string uri = UriOf(FileName);
    CheckRegularFile(LocalPathOf(uri), std::chrono::milliseconds(kOpenTimeout / GST_MSECOND));
    d->OpenUri(uri);
  } catch (...) {
    // A failed open leaves nothing open.
    d->Release();
    Notify = false;
    throw;
  }
  d->EndCommand();
}

void TMediaPlayer::Play() {
  if (!d->playbin) {
    Notify = false;
    throw EMCIDeviceError("No sound file is open.");
  }
  if (d->notifyPending) {
    d->notifyPending = false;
    d->PostReport(TMPNotifyValues::nvSuperseded);
  }
  if (!d->atStart) {
    // READY rewinds: the next PLAYING starts the file from its beginning.
    Gst().gst_element_set_state(d->playbin, GST_STATE_READY);
    Gst().gst_element_get_state(d->playbin, nullptr, nullptr, kOpenTimeout);
    FlushBus(d->playbin);
    d->generation.fetch_add(1);
    d->playing = false;
  }
  d->atStart = false;
  // Playing from here on: an end that comes at once is this play's.
  d->playing = true;
  d->notifyPending = Notify;
  Notify = false;
  d->commandTakesErrors = true;
  if (Gst().gst_element_set_state(d->playbin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    std::string text = PopErrorText(d->playbin, kErrorWait);
    d->commandTakesErrors = false;
    Gst().gst_element_set_state(d->playbin, GST_STATE_READY);
    FlushBus(d->playbin);
    d->generation.fetch_add(1);
    d->playing = false;
    d->notifyPending = false;
    throw EMCIDeviceError(text.empty() ? "Unknown error code" : text);
  }
  d->commandTakesErrors = false;
  d->ReportErrorsLeftOnTheBus();
}

void TMediaPlayer::Stop() {
  if (!d->playbin) {
    Notify = false;
    return;
  }
  Gst().gst_element_set_state(d->playbin, GST_STATE_READY);
  Gst().gst_element_get_state(d->playbin, nullptr, nullptr, kOpenTimeout);
  // An end or error of the stopped play that is still on its way must not count any more.
  FlushBus(d->playbin);
  d->generation.fetch_add(1);
  d->playing = false;
  d->atStart = false;
  if (d->notifyPending) {
    d->notifyPending = false;
    d->PostReport(TMPNotifyValues::nvAborted);
  }
  d->EndCommand();
}

void TMediaPlayer::Close() {
  if (!d->playbin) {
    Notify = false;
    return;
  }
  if (d->notifyPending) {
    d->notifyPending = false;
    d->PostReport(TMPNotifyValues::nvAborted);
  }
  d->Release();
  d->EndCommand();
}

TMPModes TMediaPlayer::Mode() const {
  if (!d->playbin) return TMPModes::mpNotReady;
  return d->playing ? TMPModes::mpPlaying : TMPModes::mpStopped;
}

TMPNotifyValues TMediaPlayer::NotifyValue() const {
  return d->notifyValue;
}

}  // namespace vd
