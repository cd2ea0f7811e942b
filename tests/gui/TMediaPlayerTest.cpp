#include "platform/sound/TMediaPlayer.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "tests/gui/GuiFixtures.h"
#include "tests/gui/TestSounds.h"

namespace vd {
namespace {

// A player over real GStreamer (the test sink is fakesink sync=true, so files play in real
// time) that records every report it gets.
class TMediaPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    player.OnNotify = [this](TMediaPlayer* sender) {
      EXPECT_EQ(sender, &player);
      reports.push_back(sender->NotifyValue());
    };
  }

  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
  std::string Tone(const char* name, double seconds) {
    test::WriteToneWav(Path(name), seconds);
    return Path(name);
  }
  bool WaitForReports(std::size_t count) {
    return QTest::qWaitFor([&] { return reports.size() >= count; }, 10000);
  }

  QTemporaryDir dir;
  TMediaPlayer player;
  std::vector<TMPNotifyValues> reports;
};

// GStreamer (and GObject with it) comes into the program with the first sound, not before:
// most runs of the clock never play one.
TEST_F(TMediaPlayerTest, GStreamerIsLoadedByTheFirstOpen) {
  TMediaPlayer another;
  another.FileName = Path("none.wav");
  EXPECT_THROW(another.Play(), EMCIDeviceError);
  another.Close();
  EXPECT_FALSE(test::IsLoaded("libgstreamer-1.0")) << "loaded before any sound was opened";
  EXPECT_FALSE(test::IsLoaded("libgobject-2.0"));
  player.FileName = Tone("short.wav", 0.1);
  player.Open();
  EXPECT_TRUE(test::IsLoaded("libgstreamer-1.0"));
  player.Play();
  player.Stop();
  EXPECT_EQ(player.Mode(), TMPModes::mpStopped);
}

TEST_F(TMediaPlayerTest, NotifiedPlayReportsOnceWhenTheFileEnds) {
  player.FileName = Tone("short.wav", 0.3);
  player.Open();
  EXPECT_EQ(player.Mode(), TMPModes::mpStopped);
  player.Notify = true;
  player.Play();
  EXPECT_FALSE(player.Notify) << "Notify applies to one command only";
  EXPECT_EQ(player.Mode(), TMPModes::mpPlaying);
  EXPECT_TRUE(reports.empty()) << "Play returns before the sound has ended";

  ASSERT_TRUE(WaitForReports(1));
  EXPECT_EQ(reports[0], TMPNotifyValues::nvSuccessful);
  EXPECT_EQ(player.Mode(), TMPModes::mpStopped);
  QTest::qWait(400);
  EXPECT_EQ(reports.size(), 1u);
}

// The end of a play is found on GStreamer's threads and reported on the gui thread. However
// the two interleave, every notified play of a short file reports its end: a lost report
// leaves a sound-only reminder open, and its alarm stuck, for good. And each play gives back
// what it took: a sound-only alarm every half hour plays for months.
TEST_F(TMediaPlayerTest, EveryOneOfManyShortNotifiedPlaysReports) {
  const std::string file = Tone("blip.wav", 0.05);
  constexpr int kPlays = 120;
  // The heap in use once the first plays have filled what GStreamer keeps for good.
  constexpr int kWarmUp = 20;
  long long heapAfterWarmUp = 0;
  int lost = 0;
  // Waits as the program does: in the event loop, asleep until something is posted, and
  // awake the moment it is.
  bool late = false;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, [&] { late = true; });
  for (int i = 0; i < kPlays; ++i) {
    if (i == kWarmUp) heapAfterWarmUp = static_cast<long long>(mallinfo2().uordblks);
    const std::size_t before = reports.size();
    player.FileName = file;
    player.Open();
    player.Notify = true;
    player.Play();
    late = false;
    deadline.start(2000);
    while (reports.size() == before && !late)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    deadline.stop();
    if (reports.size() == before) ++lost;
  }
  EXPECT_EQ(lost, 0) << lost << " of " << kPlays << " plays never reported their end";
  for (TMPNotifyValues value : reports) EXPECT_EQ(value, TMPNotifyValues::nvSuccessful);
  // A whole pipeline's worth per play would be over 100 kB each.
  const long long grown = static_cast<long long>(mallinfo2().uordblks) - heapAfterWarmUp;
  EXPECT_LT(grown, 1024 * 1024) << (kPlays - kWarmUp) << " plays kept " << grown << " bytes";
}

TEST_F(TMediaPlayerTest, PlayWithoutNotifyEndsSilently) {
  player.FileName = Tone("short.wav", 0.3);
  player.Open();
  player.Play();
  EXPECT_EQ(player.Mode(), TMPModes::mpPlaying);
  ASSERT_TRUE(QTest::qWaitFor([&] { return player.Mode() == TMPModes::mpStopped; }, 10000));
  QTest::qWait(100);
  EXPECT_TRUE(reports.empty());
}

TEST_F(TMediaPlayerTest, PlayAgainStartsFromTheBeginning) {
  player.FileName = Tone("short.wav", 0.3);
  player.Open();
  for (int round = 1; round <= 2; ++round) {
    player.Notify = true;
    player.Play();
    EXPECT_EQ(player.Mode(), TMPModes::mpPlaying) << "round " << round;
    ASSERT_TRUE(WaitForReports(round)) << "round " << round;
    EXPECT_EQ(reports.back(), TMPNotifyValues::nvSuccessful);
  }
}

TEST_F(TMediaPlayerTest, StopDuringNotifiedPlayReportsAbortedOnceAfterReturning) {
  player.FileName = Tone("long.wav", 0.8);
  player.Open();
  player.Notify = true;
  player.Play();
  QTest::qWait(100);
  player.Stop();
  EXPECT_TRUE(reports.empty()) << "the report must come later, not from inside Stop";
  EXPECT_EQ(player.Mode(), TMPModes::mpStopped);

  ASSERT_TRUE(WaitForReports(1));
  EXPECT_EQ(reports[0], TMPNotifyValues::nvAborted);
  // Well past where the file would have ended: no second report.
  QTest::qWait(1000);
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(TMediaPlayerTest, CloseDuringNotifiedPlayReportsAborted) {
  player.FileName = Tone("long.wav", 0.8);
  player.Open();
  player.Notify = true;
  player.Play();
  player.Close();
  EXPECT_EQ(player.Mode(), TMPModes::mpNotReady);
  EXPECT_TRUE(reports.empty());
  ASSERT_TRUE(WaitForReports(1));
  EXPECT_EQ(reports[0], TMPNotifyValues::nvAborted);
  QTest::qWait(1000);
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(TMediaPlayerTest, OpeningAnotherFileAbortsTheNotifiedPlay) {
  player.FileName = Tone("long.wav", 0.8);
  player.Open();
  player.Notify = true;
  player.Play();
  player.FileName = Tone("short.wav", 0.3);
  player.Open();
  ASSERT_TRUE(WaitForReports(1));
  EXPECT_EQ(reports[0], TMPNotifyValues::nvAborted);
  EXPECT_EQ(player.Mode(), TMPModes::mpStopped);
}

TEST_F(TMediaPlayerTest, StopAndCloseWithNothingOpenAreHarmless) {
  EXPECT_EQ(player.Mode(), TMPModes::mpNotReady);
  player.Stop();
  player.Close();
  player.Close();
  EXPECT_EQ(player.Mode(), TMPModes::mpNotReady);
  QTest::qWait(50);
  EXPECT_TRUE(reports.empty());
  EXPECT_THROW(player.Play(), EMCIDeviceError);
}

TEST_F(TMediaPlayerTest, AcceptsAFileUri) {
  player.FileName = "file://" + Tone("short.wav", 0.3);
  player.Open();
  player.Notify = true;
  player.Play();
  ASSERT_TRUE(WaitForReports(1));
  EXPECT_EQ(reports[0], TMPNotifyValues::nvSuccessful);
}

TEST_F(TMediaPlayerTest, DestroyingAPlayerDropsTheEndItHasNotReportedYet) {
  // The test owns the flag: it outlives the player whose report it would record.
  bool doomedReported = false;
  auto doomed = std::make_unique<TMediaPlayer>();
  doomed->OnNotify = [&doomedReported](TMediaPlayer*) { doomedReported = true; };
  // The fixture's player plays the same tone beside it as a witness that the end comes.
  const std::string tone = Tone("short.wav", 0.3);
  for (TMediaPlayer* p : {&player, doomed.get()}) {
    p->FileName = tone;
    p->Open();
    p->Notify = true;
    p->Play();
  }
  // Far past the end, with no event handled: both ends wait in the event queue.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(doomed->Mode(), TMPModes::mpPlaying) << "nothing handled the end yet";
  doomed.reset();

  ASSERT_TRUE(WaitForReports(1));
  EXPECT_EQ(reports[0], TMPNotifyValues::nvSuccessful);
  QTest::qWait(200);
  EXPECT_FALSE(doomedReported);
}

TEST_F(TMediaPlayerTest, OnlyLocalFilesOpen) {
  // A sound from the network would be fetched inside the gui thread, which then stalls.
  for (const char* name : {"http://127.0.0.1:9/alarm.wav", "https://example.com/alarm.wav",
                           "ftp://example.com/alarm.wav", "rtsp://example.com/alarm",
                           "HTTP://example.com/a.wav", "fil://example.com/alarm.wav"}) {
    SCOPED_TRACE(name);
    player.FileName = name;
    player.Notify = true;
    try {
      player.Open();
      ADD_FAILURE() << "Open succeeded";
    } catch (const EMCIDeviceError& e) {
      EXPECT_STREQ(e.what(), "Only local sound files can be played.");
    }
    EXPECT_FALSE(player.Notify);
    EXPECT_EQ(player.Mode(), TMPModes::mpNotReady);
  }
  QTest::qWait(100);
  EXPECT_TRUE(reports.empty());
}

// What the user reads after "Cannot play sound - " when a file cannot be opened.
struct OpenFailure {
  const char* name;
  const char* file;     // created inside the temp folder unless empty
  const char* content;  // nullptr: the file is not created
  const char* expected;
};

const OpenFailure kOpenFailures[] = {
    {"missing file", "nothing-here.wav", nullptr, "Resource not found."},
    {"text file", "notes.wav", "These are my notes, not a sound.\n",
     "Could not determine type of stream."},
    {"empty file", "empty.wav", "", "Stream contains no data."},
    {"empty path", "", nullptr, "No sound file name given."},
};

TEST_F(TMediaPlayerTest, FailedOpensRaiseTheMediaLayersText) {
  for (const OpenFailure& c : kOpenFailures) {
    SCOPED_TRACE(c.name);
    std::string path = *c.file ? Path(c.file) : std::string();
    if (c.content) test::WriteTextFile(path, c.content);
    player.FileName = path;
    player.Notify = true;
    try {
      player.Open();
      ADD_FAILURE() << "Open succeeded";
    } catch (const EMCIDeviceError& e) {
      EXPECT_STREQ(e.what(), c.expected);
    }
    EXPECT_FALSE(player.Notify);
    EXPECT_EQ(player.Mode(), TMPModes::mpNotReady) << "a failed open leaves nothing open";
    EXPECT_THROW(player.Play(), EMCIDeviceError);
  }
  QTest::qWait(100);
  EXPECT_TRUE(reports.empty());
}

// What is not a regular file is refused before anything waits on it: opening a named pipe
// waits for a writer, and the open runs on the gui thread, which would freeze the clock and
// every alarm with it.
TEST_F(TMediaPlayerTest, WhatIsNotARegularFileIsRefusedWithoutWaiting) {
  const std::string pipe = Path("pipe.wav");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string folder = Path("folder.wav");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);

  // A writer that comes along after a while, so that an open waiting on the pipe ends (and
  // the test with it) instead of hanging; it only counts if the open waited for it.
  std::mutex mutex;
  std::condition_variable stop;
  bool stopped = false;
  std::atomic<bool> writerCame{false};
  std::thread writer([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (stop.wait_for(lock, std::chrono::milliseconds(1500), [&] { return stopped; })) return;
    // Every reader that opens the pipe meanwhile gets a writer at once.
    for (int i = 0; i < 1000 && !stopped; ++i) {
      const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        writerCame = true;
        ::close(fd);
      }
      stop.wait_for(lock, std::chrono::milliseconds(10));
    }
  });

  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {pipe, "\"" + pipe + "\" is a named pipe, not a sound file."},
      {folder, "\"" + folder + "\" is a folder, not a sound file."},
      {"/dev/zero", "\"/dev/zero\" is a device or socket, not a sound file."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    player.FileName = c.path;
    try {
      player.Open();
      ADD_FAILURE() << "Open succeeded";
    } catch (const EMCIDeviceError& e) {
      EXPECT_EQ(e.what(), c.expected);
    }
    EXPECT_FALSE(writerCame) << "the open waited for a writer";
    EXPECT_EQ(player.Mode(), TMPModes::mpNotReady);
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopped = true;
  }
  stop.notify_all();
  writer.join();
}

TEST_F(TMediaPlayerTest, AFailedOpenClosesThePreviousFile) {
  player.FileName = Tone("short.wav", 0.3);
  player.Open();
  player.FileName = Path("nothing-here.wav");
  EXPECT_THROW(player.Open(), EMCIDeviceError);
  EXPECT_EQ(player.Mode(), TMPModes::mpNotReady);
  // And the player is usable again afterwards.
  player.FileName = Path("short.wav");
  player.Open();
  player.Notify = true;
  player.Play();
  ASSERT_TRUE(WaitForReports(1));
  EXPECT_EQ(reports[0], TMPNotifyValues::nvSuccessful);
}

}  // namespace
}  // namespace vd
