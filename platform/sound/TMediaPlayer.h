#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <QObject>

namespace vd {

/// Raised when the media layer cannot open or play a file; the message is its error text.
class EMCIDeviceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TMPModes { mpNotReady = 0, mpStopped = 1, mpPlaying = 2, mpOpen = 6 };
enum class TMPNotifyValues { nvSuccessful, nvSuperseded, nvAborted, nvFailure };

/// Plays one sound file, audio only, over GStreamer. Reports arrive on the gui thread.
///
/// The audio output is the user's default; the environment variable VELVETDIAL_AUDIO_SINK
/// may name another GStreamer sink description (tests use "fakesink sync=true").
class TMediaPlayer : public QObject {
  Q_OBJECT

 public:
  explicit TMediaPlayer(QObject* parent = nullptr);
  ~TMediaPlayer() override;

  /// A local path or a file:// URI; other schemes fail to open.
  std::string FileName;
  /// Applies to the next command only: Play then reports its end through OnNotify.
  bool Notify = false;
  /// Raised once for every report that arrives.
  std::function<void(TMediaPlayer*)> OnNotify;

  /// Closes what is open, opens FileName and waits until it is ready; raises EMCIDeviceError.
  void Open();
  /// Starts from the beginning and returns at once; raises EMCIDeviceError when the media
  /// layer rejects the play.
  void Play();
  /// Halts playback and waits until it has stopped.
  void Stop();
  /// Releases the file; nothing when none is open.
  void Close();
  TMPModes Mode() const;
  TMPNotifyValues NotifyValue() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace vd
