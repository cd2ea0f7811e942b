#include "platform/store/StoreFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/store/SqliteMemory.h"
#include "platform/store/SqliteStatement.h"
#include "platform/store/XdgFolders.h"

namespace vd {

namespace {

// Statements that compile only when both tables are there with the columns used here.
constexpr const char* kTableProbes[] = {"SELECT path FROM reg_keys LIMIT 0",
                                        "SELECT key, name, type, data FROM reg_values LIMIT 0"};

bool IsDamage(int rc) {
  rc &= 0xFF;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}
bool IsBusy(int rc) {
  rc &= 0xFF;
  return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

std::string LocalStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

bool PathExists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

TStoreFile::TStoreFile(std::string path, int busyTimeoutMs)
    : FPath(std::move(path)), FBusyTimeoutMs(busyTimeoutMs) {
  OpenExisting();
}

TStoreFile::~TStoreFile() {
  CloseDb();
}

const std::string& TStoreFile::Path() const {
  return FPath;
}

const std::string& TStoreFile::Problem() const {
  return FProblem;
}

int TStoreFile::SetBusyTimeout(int busyTimeoutMs) {
  const int before = std::exchange(FBusyTimeoutMs, busyTimeoutMs);
  if (FDb) sqlite3_busy_timeout(FDb, busyTimeoutMs);
  return before;
}

sqlite3* TStoreFile::Db() const {
  return FDb;
}

void TStoreFile::Hold(bool held) {
  FHeld = held;
}

TStoreFile::FileId TStoreFile::IdOf(const struct stat& st) {
  return {st.st_dev, st.st_ino};
}

void TStoreFile::CloseDb() {
  sqlite3_close_v2(FDb);
  FDb = nullptr;
  FSchemaSeen = false;
  FBoundFile.reset();
}

// The file can be deleted, renamed or replaced while the program runs (the user clears
// the folder, a sync tool swaps it, another instance sets a damaged one aside). A
// connection kept on the old file would write where nobody reads again, so the path
// is looked at before every operation and whatever is there now is opened afresh.
void TStoreFile::FollowFile() {
  // A transaction in progress stays on its connection; it ends on the file it began on.
  if (!FBoundFile || FHeld) return;
  struct stat now {};
  if (stat(FPath.c_str(), &now) == 0) {
    if (IdOf(now) == *FBoundFile) return;
  } else if (errno != ENOENT && errno != ENOTDIR) {
    return;  // cannot tell; go on with the file in hand
  }
  CloseDb();
  // A refusal was about the file that has gone; its successor is judged on its own.
  FBlocked = false;
}

TStoreFile::Check TStoreFile::Examine() {
  const std::uint64_t refused = SqliteRefusedAllocations();
  const Check verdict = ExamineOnce();
  if (verdict != Check::OutOfMemory) return verdict;
  // SQLite answers "out of memory" in two cases. The system refused it memory: a shortage
  // of the moment, nothing to do with the file. Or a record claims more than SQLite takes
  // at all, which it refuses without asking anyone: that file is damaged, and so it stays
  // whatever memory is given back. Setting it aside keeps its bytes; a refusal would
  // leave the clock never saving again.
  if (SqliteRefusedAllocations() == refused) return Check::Damaged;
  // A shortage may pass once SQLite has given back what it can spare.
  sqlite3_db_release_memory(FDb);
  sqlite3_release_memory(1 << 20);
  const Check again = ExamineOnce();
  return again == Check::OutOfMemory ? Check::ShortOfMemory : again;
}

TStoreFile::Check TStoreFile::ExamineOnce() {
  {
    // integrity_check rather than quick_check: it also finds an index that disagrees with
    // its table, where a lookup by name misses its row or finds another. It reads every
    // page and every index entry, which for a settings store is a few kilobytes.
    TSqliteStatement check(FDb, "PRAGMA integrity_check(1)");
    if (!check.Prepared()) return Classify(check.PrepareResult());
    const int rc = check.Step();
    if (rc != SQLITE_ROW) return Classify(rc);
    const auto verdict = check.ColumnBytes(0);
    if (verdict != "ok") return Check::Damaged;
  }
  // A sound database that holds other tables under our names is not ours to use.
  for (const char* probe : kTableProbes) {
    TSqliteStatement columns(FDb, probe);
    if (columns.Prepared() || TableMissing()) continue;
    return Classify(columns.PrepareResult());
  }
  return Check::Sound;
}

// Whether the statement that just failed to compile named a table the file lacks (SQLite
// gives no code of its own for that).
bool TStoreFile::TableMissing() const {
  return std::strstr(sqlite3_errmsg(FDb), "no such table") != nullptr;
}

TStoreFile::Check TStoreFile::Classify(int rc) {
  // A plain error while SQLite reads the file's own header and schema ("unsupported file
  // format") is about the bytes, not a passing condition such as a lock or a permission;
  // so is a record longer than SQLite takes any text or blob to be: nothing of the
  // program's own is bound into these statements.
  if (IsDamage(rc) || (rc & 0xFF) == SQLITE_ERROR || (rc & 0xFF) == SQLITE_TOOBIG)
    return Check::Damaged;
  if (IsBusy(rc)) return Check::Busy;
  if ((rc & 0xFF) == SQLITE_NOMEM) return Check::OutOfMemory;
  return Check::Unreadable;
}

bool TStoreFile::OpenExisting() {
  FollowFile();
  if (FDb) return true;
  if (FBlocked) return false;
  FShortOfMemory = false;
  // A file swapped in while it is being opened leaves unclear which of the two SQLite
  // holds; another round settles that.
  for (int round = 0; round < 3; ++round) {
    struct stat before {};
    if (stat(FPath.c_str(), &before) != 0) {
      if (errno != ENOENT && errno != ENOTDIR) Refuse(std::strerror(errno), std::nullopt);
      return false;
    }
    // No SQLITE_OPEN_CREATE: reading must never make a file. A file the system will not
    // let us write is opened read-only by SQLite, and writes then fail as they should.
    const std::uint64_t refused = SqliteRefusedAllocations();
    const int rc = sqlite3_open_v2(FPath.c_str(), &FDb, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
      const std::string reason = sqlite3_errmsg(FDb);
      CloseDb();
      if ((rc & 0xFF) == SQLITE_NOMEM && SqliteRefusedAllocations() != refused) {
        FShortOfMemory = true;
        return false;
      }
      // Gone meanwhile (another program set it aside) is no problem; anything else is.
      if (PathExists(FPath)) Refuse(reason, IdOf(before));
      return false;
    }
    struct stat opened {};
    if (stat(FPath.c_str(), &opened) != 0 || IdOf(opened) != IdOf(before)) {
      CloseDb();
      continue;
    }
    FBoundFile = IdOf(before);
    sqlite3_busy_timeout(FDb, FBusyTimeoutMs);
    switch (Examine()) {
      case Check::Sound:
      case Check::Busy:  // another program is writing; the file is fine and will be read later
        return true;
      case Check::Damaged:
        CloseDb();
        SetAside(before);
        return false;
      case Check::ShortOfMemory:
        CloseDb();
        FShortOfMemory = true;
        return false;
      case Check::OutOfMemory:  // Examine has settled it as one of the others
      case Check::Unreadable: {
        const std::string reason = sqlite3_errmsg(FDb);
        CloseDb();
        Refuse(reason, IdOf(before));
        return false;
      }
    }
    return false;
  }
  return false;  // it kept changing; the next operation tries again
}

// A file that is there but cannot be read is left exactly as it is: nothing is set
// aside and nothing is written over it.
// `file` is the file refused, when known: once another takes its place, it is tried.
void TStoreFile::Refuse(const std::string& reason, std::optional<FileId> file) {
  FProblem = "The settings store " + FPath + " could not be read (" + reason +
             "); settings will be neither loaded nor saved.";
  FBlocked = true;
  FBoundFile = file;
}

// Keeps the damaged file (and any journal that belongs to it) under a dated name, so
// nothing of it is lost and the next write starts a fresh store at the usual place.
void TStoreFile::SetAside(const struct stat& examined) {
  struct stat now {};
  if (stat(FPath.c_str(), &now) != 0 || now.st_ino != examined.st_ino ||
      now.st_dev != examined.st_dev)
    return;  // another program has already replaced it
  const std::string base = FPath + ".damaged-" + LocalStamp();
  std::string aside = base;
  for (int n = 2; PathExists(aside); ++n) aside = base + "-" + std::to_string(n);
  // The side files go first: a journal left beside a new store would be played into it.
  for (const char* side : {"-journal", "-wal", "-shm"})
    if (PathExists(FPath + side)) rename((FPath + side).c_str(), (aside + side).c_str());
  if (rename(FPath.c_str(), aside.c_str()) != 0) {
    FProblem = "The settings store " + FPath + " is damaged and could not be set aside (" +
               std::strerror(errno) + "); settings will not be saved until it is moved away.";
    FBlocked = true;
    FBoundFile = IdOf(examined);
    return;
  }
  FProblem = "The settings store " + FPath + " was damaged; it was kept as " + aside +
             " and a new store was started.";
}

bool TStoreFile::OpenForWriting() {
  if (OpenExisting()) return true;
  if (FBlocked || FShortOfMemory) return false;
  if (CreateUserFolders(FolderOf(FPath)) != 0) return false;
  // SQLite would make the file with the umask's permissions; per-user data is 0600.
  const int fd = open(FPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  return OpenExisting();
}

sqlite3* TStoreFile::ForReading(bool& usable) {
  usable = true;
  if (!OpenExisting()) {
    usable = !FBlocked && !FShortOfMemory;
    return nullptr;
  }
  if (FSchemaSeen) return FDb;
  // The tables as SQLite itself finds them (by name in any letter case, whatever their
  // schema rows call them), so reads look where writes go. Missing tables are a file that
  // was never written.
  for (const char* probe : kTableProbes) {
    TSqliteStatement tables(FDb, probe);
    if (tables.Prepared()) continue;
    usable = TableMissing();
    return nullptr;
  }
  FSchemaSeen = true;
  return FDb;
}

std::string TStoreFile::Reason() const {
  if (FDb) return sqlite3_errmsg(FDb);
  if (FShortOfMemory) return "out of memory";
  return FProblem.empty() ? std::string("the store cannot be opened") : FProblem;
}

}  // namespace vd
