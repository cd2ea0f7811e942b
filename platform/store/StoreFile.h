#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

struct sqlite3;

namespace vd {

/// The store's one SQLite file over its life: opened when it is there, made (folder 0700,
/// file 0600) on the first write, examined before use, a damaged one set aside under a dated
/// name, an unreadable one left exactly as it is and refused, and followed when it is deleted,
/// moved or replaced while the program runs. TRegistry keeps its keys and values in it.
class TStoreFile {
 public:
  /// Opens the file at `path` if it is there; never throws (Problem says what went wrong).
  TStoreFile(std::string path, int busyTimeoutMs);
  ~TStoreFile();
  TStoreFile(const TStoreFile&) = delete;
  TStoreFile& operator=(const TStoreFile&) = delete;

  const std::string& Path() const;
  /// A user-facing sentence when the file was damaged or unreadable; else empty.
  const std::string& Problem() const;
  /// How long operations from now on wait for another program that holds the file locked;
  /// answers the wait that was set before.
  int SetBusyTimeout(int busyTimeoutMs);

  /// The connection, or null when none is open.
  sqlite3* Db() const;
  /// Opens the file if it is there, following whatever file the path names now; a damaged
  /// file is set aside. True when a usable connection is open afterwards.
  bool OpenExisting();
  /// The connection for a write, making the folder and the file on first use.
  bool OpenForWriting();
  /// The connection for a read, or null when there is no store file yet or it holds no tables
  /// (a file never written). `usable` is false when the read must report a store failure: a
  /// file that is there but refused says nothing about what it holds.
  sqlite3* ForReading(bool& usable);
  /// Why the store could not answer, for the user: SQLite's own words ("database is locked")
  /// or the reason the file was refused.
  std::string Reason() const;
  /// While held (a transaction is in progress) the connection stays on the file it began on.
  void Hold(bool held);

 private:
  enum class Check { Sound, Busy, Damaged, Unreadable, OutOfMemory, ShortOfMemory };
  /// Which file a path names: the same path can name another file after a delete or a rename.
  struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FileId&) const = default;
  };
  static FileId IdOf(const struct stat& st);
  static Check Classify(int rc);

  void CloseDb();
  void FollowFile();
  Check Examine();
  Check ExamineOnce();
  bool TableMissing() const;
  void Refuse(const std::string& reason, std::optional<FileId> file);
  void SetAside(const struct stat& examined);

  std::string FPath;
  int FBusyTimeoutMs;
  std::string FProblem;
  sqlite3* FDb = nullptr;
  // Set when the file is there but must not be touched: damaged and not set aside, or
  // unreadable. Writes then raise instead of creating anything over it.
  bool FBlocked = false;
  // Set when the system gave SQLite too little memory to open or examine the file: it is
  // unreadable for now, as a locked file is, and the next operation tries it again.
  bool FShortOfMemory = false;
  bool FSchemaSeen = false;
  bool FHeld = false;
  // The file that the connection, or the refusal, belongs to; empty when neither is in force.
  std::optional<FileId> FBoundFile;
};

}  // namespace vd
