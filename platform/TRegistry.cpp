#include "platform/TRegistry.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <optional>
#include <utility>

#include "platform/AutoStart.h"
#include "platform/KeyPath.h"
#include "platform/LittleEndian.h"
#include "platform/SqliteMemory.h"
#include "platform/XdgFolders.h"

namespace vd {

namespace {

// Type codes as the file keeps them; they match the registry's REG_* numbers.
constexpr int kRegSz = 1;
constexpr int kRegExpandSz = 2;
constexpr int kRegBinary = 3;
constexpr int kRegDword = 4;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS reg_keys   (path TEXT PRIMARY KEY COLLATE NOCASE);"
    "CREATE TABLE IF NOT EXISTS reg_values (key  TEXT NOT NULL COLLATE NOCASE,"
    "                                       name TEXT NOT NULL COLLATE NOCASE,"
    "                                       type INTEGER NOT NULL,"
    "                                       data BLOB NOT NULL,"
    "                                       PRIMARY KEY (key, name));";

// Statements that compile only when both tables are there with the columns used here.
constexpr const char* kTableProbes[] = {"SELECT path FROM reg_keys LIMIT 0",
                                        "SELECT key, name, type, data FROM reg_values LIMIT 0"};

// Every key below a path: the path itself, or anything that starts with it plus a
// backslash. Done with substr rather than LIKE so '%' and '_' in key names stay literal.
constexpr const char* kSubtreeKeys =
    "path = ?1 OR substr(path, 1, length(?1) + 1) = (?1 || '\\') COLLATE NOCASE";
constexpr const char* kSubtreeValues =
    "key = ?1 OR substr(key, 1, length(?1) + 1) = (?1 || '\\') COLLATE NOCASE";

ERegistryException GetFailed(std::string_view name) {
  return ERegistryException("Failed to get data for '" + std::string(name) + "'");
}
// The same words when the store, not the value, is at fault: callers must not take it
// for a missing value.
ERegistryUnreadable ReadRefused(std::string_view name) {
  return ERegistryUnreadable("Failed to get data for '" + std::string(name) + "'");
}
ERegistryException SetFailed(std::string_view name) {
  return ERegistryException("Failed to set data for '" + std::string(name) + "'");
}
ERegistryException InvalidType(std::string_view name) {
  return ERegistryException("Invalid data type for '" + std::string(name) + "'");
}

bool IsDamage(int rc) {
  rc &= 0xFF;
  return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}
bool IsBusy(int rc) {
  rc &= 0xFF;
  return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

/// One prepared statement; parameters are always bound, never spliced into the SQL.
class Statement {
 public:
  Statement(sqlite3* db, const std::string& sql) {
    FResult = sqlite3_prepare_v2(db, sql.c_str(), -1, &FStmt, nullptr);
  }
  ~Statement() { sqlite3_finalize(FStmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Prepared() const { return FResult == SQLITE_OK; }
  int PrepareResult() const { return FResult; }

  void BindText(int index, std::string_view text) {
    // A null data pointer would bind SQL NULL; an empty name must stay an empty text.
    sqlite3_bind_text(FStmt, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
  }
  void BindInt(int index, int value) { sqlite3_bind_int(FStmt, index, value); }
  void BindBlob(int index, const std::string& bytes) {
    // Same for blobs: an empty value is a zero-length blob, never NULL.
    static const char kNothing = 0;
    sqlite3_bind_blob(FStmt, index, bytes.empty() ? &kNothing : bytes.data(),
                      static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  }
  int Step() { return sqlite3_step(FStmt); }
  void Reset() {
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
  }
  int ColumnInt(int column) { return sqlite3_column_int(FStmt, column); }
  std::string ColumnBytes(int column) {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(FStmt, column));
    const int size = sqlite3_column_bytes(FStmt, column);
    return data ? std::string(data, static_cast<std::size_t>(size)) : std::string();
  }

 private:
  sqlite3_stmt* FStmt = nullptr;
  int FResult = SQLITE_OK;
};

std::string LocalStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

/// Which file a path names: the same path can name another file after a delete or a rename.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId&) const = default;
};

FileId IdOf(const struct stat& st) {
  return {st.st_dev, st.st_ino};
}

bool PathExists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

struct TRegistry::Impl {
  enum class Check { Sound, Busy, Damaged, Unreadable, OutOfMemory, ShortOfMemory };

  struct Value {
    bool found = false;
    int type = 0;
    std::string data;
  };

  std::string storePath;
  int busyTimeoutMs = TRegistry::DefaultBusyTimeoutMs;
  std::string problem;
  sqlite3* db = nullptr;
  // Set when the file is there but must not be touched: damaged and not set aside, or
  // unreadable. Writes then raise instead of creating anything over it.
  bool blocked = false;
  // Set when the system gave SQLite too little memory to open or examine the file: it is
  // unreadable for now, as a locked file is, and the next operation tries it again.
  bool shortOfMemory = false;
  bool schemaSeen = false;
  // The file that the connection, or the refusal, belongs to; empty when neither is in force.
  std::optional<FileId> boundFile;
  HKEY root = HKEY_CURRENT_USER;
  // The open key's path; empty when none is open, which is the root for every operation.
  std::string currentPath;
  // Inside InTransaction: writes join its transaction, and a part that failed spoils it.
  bool inBatch = false;
  bool batchFailed = false;

  ~Impl() { CloseDb(); }

  void CloseDb() {
    sqlite3_close_v2(db);
    db = nullptr;
    schemaSeen = false;
    boundFile.reset();
  }

  // The file can be deleted, renamed or replaced while the program runs (the user clears
  // the folder, a sync tool swaps it, another instance sets a damaged one aside). A
  // connection kept on the old file would write where nobody reads again, so the path
  // is looked at before every operation and whatever is there now is opened afresh.
  void FollowFile() {
    // A transaction in progress stays on its connection; it ends on the file it began on.
    if (!boundFile || inBatch) return;
    struct stat now {};
    if (stat(storePath.c_str(), &now) == 0) {
      if (IdOf(now) == *boundFile) return;
    } else if (errno != ENOENT && errno != ENOTDIR) {
      return;  // cannot tell; go on with the file in hand
    }
    CloseDb();
    // A refusal was about the file that has gone; its successor is judged on its own.
    blocked = false;
  }

  // Only the current user's keys live in this store; any other root holds nothing.
  bool ForeignRoot() const { return root != HKEY_CURRENT_USER; }

  std::string Resolve(std::string_view key) const {
    const bool absolute = !key.empty() && key.front() == '\\';
    std::string path = absolute ? std::string() : currentPath;
    // Doubled or trailing backslashes carry no name and leave no trace in the stored path.
    for (const std::string_view part : KeyPathParts(key)) {
      if (!path.empty()) path += '\\';
      path += part;
    }
    return path;
  }

  // The key that value operations work on: the open key, or the root.
  const std::string& ValueKey() const { return currentPath; }

  Check Examine() {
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
    sqlite3_db_release_memory(db);
    sqlite3_release_memory(1 << 20);
    const Check again = ExamineOnce();
    return again == Check::OutOfMemory ? Check::ShortOfMemory : again;
  }

  Check ExamineOnce() {
    {
      // integrity_check rather than quick_check: it also finds an index that disagrees with
      // its table, where a lookup by name misses its row or finds another. It reads every
      // page and every index entry, which for a settings store is a few kilobytes.
      Statement check(db, "PRAGMA integrity_check(1)");
      if (!check.Prepared()) return Classify(check.PrepareResult());
      const int rc = check.Step();
      if (rc != SQLITE_ROW) return Classify(rc);
      const auto verdict = check.ColumnBytes(0);
      if (verdict != "ok") return Check::Damaged;
    }
    // A sound database that holds other tables under our names is not ours to use.
    for (const char* probe : kTableProbes) {
      Statement columns(db, probe);
      if (columns.Prepared() || TableMissing()) continue;
      return Classify(columns.PrepareResult());
    }
    return Check::Sound;
  }

  // Whether the statement that just failed to compile named a table the file lacks (SQLite
  // gives no code of its own for that).
  bool TableMissing() const { return std::strstr(sqlite3_errmsg(db), "no such table") != nullptr; }

  static Check Classify(int rc) {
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

  // Opens the file if it is there. A damaged file is set aside; true when a usable
  // connection is open afterwards.
  bool OpenExisting() {
    FollowFile();
    if (db) return true;
    if (blocked) return false;
    shortOfMemory = false;
    // A file swapped in while it is being opened leaves unclear which of the two SQLite
    // holds; another round settles that.
    for (int round = 0; round < 3; ++round) {
      struct stat before {};
      if (stat(storePath.c_str(), &before) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) Refuse(std::strerror(errno), std::nullopt);
        return false;
      }
      // No SQLITE_OPEN_CREATE: reading must never make a file. A file the system will not
      // let us write is opened read-only by SQLite, and writes then fail as they should.
      const std::uint64_t refused = SqliteRefusedAllocations();
      const int rc = sqlite3_open_v2(storePath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
      if (rc != SQLITE_OK) {
        const std::string reason = sqlite3_errmsg(db);
        CloseDb();
        if ((rc & 0xFF) == SQLITE_NOMEM && SqliteRefusedAllocations() != refused) {
          shortOfMemory = true;
          return false;
        }
        // Gone meanwhile (another program set it aside) is no problem; anything else is.
        if (PathExists(storePath)) Refuse(reason, IdOf(before));
        return false;
      }
      struct stat opened {};
      if (stat(storePath.c_str(), &opened) != 0 || IdOf(opened) != IdOf(before)) {
        CloseDb();
        continue;
      }
      boundFile = IdOf(before);
      sqlite3_busy_timeout(db, busyTimeoutMs);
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
          shortOfMemory = true;
          return false;
        case Check::OutOfMemory:  // Examine has settled it as one of the others
        case Check::Unreadable: {
          const std::string reason = sqlite3_errmsg(db);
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
  void Refuse(const std::string& reason, std::optional<FileId> file) {
    problem = "The settings store " + storePath + " could not be read (" + reason +
              "); settings will be neither loaded nor saved.";
    blocked = true;
    boundFile = file;
  }

  // Keeps the damaged file (and any journal that belongs to it) under a dated name, so
  // nothing of it is lost and the next write starts a fresh store at the usual place.
  void SetAside(const struct stat& examined) {
    struct stat now {};
    if (stat(storePath.c_str(), &now) != 0 || now.st_ino != examined.st_ino ||
        now.st_dev != examined.st_dev)
      return;  // another program has already replaced it
    const std::string base = storePath + ".damaged-" + LocalStamp();
    std::string aside = base;
    for (int n = 2; PathExists(aside); ++n) aside = base + "-" + std::to_string(n);
    // The side files go first: a journal left beside a new store would be played into it.
    for (const char* side : {"-journal", "-wal", "-shm"})
      if (PathExists(storePath + side)) rename((storePath + side).c_str(), (aside + side).c_str());
    if (rename(storePath.c_str(), aside.c_str()) != 0) {
      problem = "The settings store " + storePath + " is damaged and could not be set aside (" +
                std::strerror(errno) + "); settings will not be saved until it is moved away.";
      blocked = true;
      boundFile = IdOf(examined);
      return;
    }
    problem = "The settings store " + storePath + " was damaged; it was kept as " + aside +
              " and a new store was started.";
  }

  // The connection for a write, making the folder (0700) and the file (0600) on first use.
  bool OpenForWriting() {
    if (OpenExisting()) return true;
    if (blocked || shortOfMemory) return false;
    if (CreateUserFolders(FolderOf(storePath)) != 0) return false;
    // SQLite would make the file with the umask's permissions; per-user data is 0600.
    const int fd = open(storePath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    close(fd);
    return OpenExisting();
  }

  int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

  // Runs `body` as one write transaction; false (and nothing changed) when the store
  // refuses or `body` says no.
  bool Transaction(const std::function<bool()>& body) {
    if (inBatch) {
      // A statement that failed is undone by SQLite, but a part with several may have
      // done half: nothing of the whole may be committed then.
      const bool done = !ForeignRoot() && body();
      batchFailed = batchFailed || !done;
      return done;
    }
    if (ForeignRoot() || !OpenForWriting()) return false;
    // IMMEDIATE takes the write lock up front, so a busy file is waited for rather than
    // failing half way when a read lock cannot be upgraded.
    if (Exec("BEGIN IMMEDIATE") != SQLITE_OK) return false;
    bool done = Exec(kSchema) == SQLITE_OK && body() && Exec("COMMIT") == SQLITE_OK;
    if (!done && !sqlite3_get_autocommit(db)) Exec("ROLLBACK");
    return done;
  }

  // Whether the key row is there (the root always is); false when the store cannot answer.
  bool KeyRow(const std::string& path, bool& exists) {
    exists = path.empty();
    if (exists) return true;
    Statement find(db, "SELECT 1 FROM reg_keys WHERE path = ?1");
    if (!find.Prepared()) return false;
    find.BindText(1, path);
    const int rc = find.Step();
    exists = rc == SQLITE_ROW;
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
  }

  // The connection for a read, or null when there is no store file yet. Throws nothing;
  // `usable` is false when a read should report a store failure: a file that is there but
  // refused says nothing about what it holds, so it must not read as an empty store.
  sqlite3* ReadDb(bool& usable) {
    usable = true;
    if (ForeignRoot()) return nullptr;
    if (!OpenExisting()) {
      usable = !blocked && !shortOfMemory;
      return nullptr;
    }
    if (schemaSeen) return db;
    // The tables as SQLite itself finds them (by name in any letter case, whatever their
    // schema rows call them), so reads look where writes go. Missing tables are a file that
    // was never written.
    for (const char* probe : kTableProbes) {
      Statement tables(db, probe);
      if (tables.Prepared()) continue;
      usable = TableMissing();
      return nullptr;
    }
    schemaSeen = true;
    return db;
  }

  // Why the store could not answer, for the user: SQLite's own words ("database is locked")
  // or the reason the file was refused.
  std::string Reason() const {
    if (db) return sqlite3_errmsg(db);
    if (shortOfMemory) return "out of memory";
    return problem.empty() ? std::string("the store cannot be opened") : problem;
  }

  // The key exists; throws ERegistryUnreadable when the store cannot answer.
  bool HasKey(const std::string& path) {
    if (ForeignRoot()) return false;
    if (path.empty()) return true;
    const auto unreadable = [&] {
      return ERegistryUnreadable("Failed to read the key '" + path + "' (" + Reason() + ")");
    };
    bool usable = true;
    sqlite3* read = ReadDb(usable);
    if (!usable) throw unreadable();
    if (!read) return false;
    bool exists = false;
    if (!KeyRow(path, exists)) throw unreadable();
    return exists;
  }

  Value Lookup(std::string_view name) {
    Value value;
    bool usable = true;
    sqlite3* read = ReadDb(usable);
    if (!usable) throw ReadRefused(name);
    if (!read) return value;
    Statement find(read, "SELECT type, data FROM reg_values WHERE key = ?1 AND name = ?2");
    if (!find.Prepared()) throw ReadRefused(name);
    find.BindText(1, ValueKey());
    find.BindText(2, name);
    const int rc = find.Step();
    if (rc == SQLITE_DONE) return value;
    if (rc != SQLITE_ROW) throw ReadRefused(name);
    value.found = true;
    value.type = find.ColumnInt(0);
    value.data = find.ColumnBytes(1);
    return value;
  }

  void Store(std::string_view name, int type, const std::string& data) {
    const bool stored = Transaction([&] {
      // A key that another program deleted meanwhile is not brought back by a value.
      bool exists = false;
      if (!KeyRow(ValueKey(), exists) || !exists) return false;
      Statement put(db,
                    "INSERT INTO reg_values (key, name, type, data) VALUES (?1, ?2, ?3, ?4) "
                    "ON CONFLICT (key, name) DO UPDATE SET type = excluded.type, "
                    "data = excluded.data");
      if (!put.Prepared()) return false;
      put.BindText(1, ValueKey());
      put.BindText(2, name);
      put.BindInt(3, type);
      put.BindBlob(4, data);
      return put.Step() == SQLITE_DONE;
    });
    if (!stored) throw SetFailed(name);
  }
};

TRegistry::TRegistry(std::string storePath, int busyTimeoutMs) : d(std::make_unique<Impl>()) {
  d->storePath = std::move(storePath);
  d->busyTimeoutMs = busyTimeoutMs;
  d->OpenExisting();
}

TRegistry::~TRegistry() = default;

int TRegistry::SetBusyTimeout(int busyTimeoutMs) {
  const int before = std::exchange(d->busyTimeoutMs, busyTimeoutMs);
  if (d->db) sqlite3_busy_timeout(d->db, busyTimeoutMs);
  return before;
}

std::string TRegistry::DefaultStorePath() {
  return XdgConfigHome() + "/VelvetDial/registry.db";
}

const std::string& TRegistry::StorePath() const {
  return d->storePath;
}
const std::string& TRegistry::StoreProblem() const {
  return d->problem;
}

HKEY TRegistry::RootKey() const {
  return d->root;
}

void TRegistry::SetRootKey(HKEY root) {
  if (root == d->root) return;
  d->root = root;
  CloseKey();
}

void TRegistry::CloseKey() {
  d->currentPath.clear();
}

bool TRegistry::OpenKey(std::string_view key, bool canCreate) {
  const std::string path = d->Resolve(key);
  bool opened = false;
  try {
    // An existing key is only opened, so a store that can be read but not written still
    // opens its keys; its writes are what fail.
    opened = d->HasKey(path);
    if (!opened && canCreate) {
      opened = d->Transaction([&] {
        Statement add(d->db, "INSERT OR IGNORE INTO reg_keys (path) VALUES (?1)");
        if (!add.Prepared()) return false;
        // Every key above it too, so the tree never has a key without its parent.
        for (std::size_t end = path.find('\\');; end = path.find('\\', end + 1)) {
          add.Reset();
          add.BindText(1, std::string_view(path).substr(0, end));
          if (add.Step() != SQLITE_DONE) return false;
          if (end == std::string::npos) return true;
        }
      });
    }
  } catch (const ERegistryException&) {
    opened = false;
  }
  if (opened) {
    d->currentPath = path;
  }
  return opened;
}

bool TRegistry::KeyExists(std::string_view key) {
  return d->HasKey(d->Resolve(key));
}

bool TRegistry::DeleteKey(std::string_view key) {
  const std::string path = d->Resolve(key);
  if (path.empty()) return false;  // the root itself cannot go
  try {
    if (!d->HasKey(path)) return false;
  } catch (const ERegistryException&) {
    return false;
  }
  return d->Transaction([&] {
    bool exists = false;
    if (!d->KeyRow(path, exists) || !exists) return false;
    Statement values(d->db, std::string("DELETE FROM reg_values WHERE ") + kSubtreeValues);
    Statement keys(d->db, std::string("DELETE FROM reg_keys WHERE ") + kSubtreeKeys);
    if (!values.Prepared() || !keys.Prepared()) return false;
    values.BindText(1, path);
    keys.BindText(1, path);
    return values.Step() == SQLITE_DONE && keys.Step() == SQLITE_DONE;
  });
}

bool TRegistry::ValueExists(std::string_view name) {
  return d->Lookup(name).found;
}

int TRegistry::GetDataSize(std::string_view name) {
  const auto value = d->Lookup(name);
  return value.found ? static_cast<int>(value.data.size()) : -1;
}

bool TRegistry::DeleteValue(std::string_view name) {
  bool removed = false;
  if (!d->OpenExisting()) return false;  // nothing to delete, and no file to make for it
  // Removed only once the transaction is committed: a refused COMMIT rolls the delete back.
  const bool committed = d->Transaction([&] {
    Statement drop(d->db, "DELETE FROM reg_values WHERE key = ?1 AND name = ?2");
    if (!drop.Prepared()) return false;
    drop.BindText(1, d->ValueKey());
    drop.BindText(2, name);
    if (drop.Step() != SQLITE_DONE) return false;
    removed = sqlite3_changes(d->db) > 0;
    return true;
  });
  return committed && removed;
}

int TRegistry::ReadInteger(std::string_view name) {
  const auto value = d->Lookup(name);
  if (!value.found) throw GetFailed(name);
  if (value.type != kRegDword) throw InvalidType(name);
  if (value.data.size() != 4) throw GetFailed(name);
  return static_cast<int>(DwordFromLittleEndian(value.data));
}

bool TRegistry::ReadBool(std::string_view name) {
  return ReadInteger(name) != 0;
}

std::string TRegistry::ReadString(std::string_view name) {
  const auto value = d->Lookup(name);
  if (!value.found) return {};
  if (value.type != kRegSz && value.type != kRegExpandSz) throw InvalidType(name);
  // The text ends at its terminating zero, as a C string would.
  return value.data.substr(0, value.data.find('\0'));
}

int TRegistry::ReadBinaryData(std::string_view name, void* buffer, int bufSize) {
  const std::string data = ReadBinaryData(name);
  if (bufSize < 0 || data.size() > static_cast<std::size_t>(bufSize)) throw InvalidType(name);
  if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
  return static_cast<int>(data.size());
}

std::string TRegistry::ReadBinaryData(std::string_view name) {
  auto value = d->Lookup(name);
  if (!value.found) throw GetFailed(name);
  if (value.type == kRegSz || value.type == kRegExpandSz || value.type == kRegDword)
    throw InvalidType(name);
  return std::move(value.data);
}

void TRegistry::WriteString(std::string_view name, std::string_view value) {
  d->Store(name, kRegSz, std::string(value) + '\0');
}

void TRegistry::WriteInteger(std::string_view name, int value) {
  d->Store(name, kRegDword, LittleEndianDword(static_cast<std::uint32_t>(value)));
}

void TRegistry::WriteBool(std::string_view name, bool value) {
  WriteInteger(name, value ? 1 : 0);
}

void TRegistry::WriteBinaryData(std::string_view name, const void* buffer, int bufSize) {
  if (bufSize < 0 || (bufSize > 0 && !buffer)) throw SetFailed(name);
  d->Store(name, kRegBinary,
           bufSize
               ? std::string(static_cast<const char*>(buffer), static_cast<std::size_t>(bufSize))
               : std::string());
}

std::vector<TRegValue> TRegistry::ReadValues() {
  const auto refused = [this] {
    return ERegistryUnreadable("Failed to read the key '" + d->ValueKey() + "' (" + d->Reason() +
                               ")");
  };
  bool usable = true;
  sqlite3* read = d->ReadDb(usable);
  if (!usable) throw refused();
  std::vector<TRegValue> values;
  if (!read) return values;
  // The row id keeps the order of first writing: a value written again keeps its row.
  Statement all(read, "SELECT name, type, data FROM reg_values WHERE key = ?1 ORDER BY rowid");
  if (!all.Prepared()) throw refused();
  all.BindText(1, d->ValueKey());
  int rc = SQLITE_ROW;
  while ((rc = all.Step()) == SQLITE_ROW)
    values.push_back({all.ColumnBytes(0), all.ColumnInt(1), all.ColumnBytes(2)});
  if (rc != SQLITE_DONE) throw refused();
  return values;
}

void TRegistry::WriteValue(std::string_view name, int type, std::string_view data) {
  d->Store(name, type, std::string(data));
}

void TRegistry::InTransaction(const std::function<void()>& body) {
  if (d->inBatch) {
    body();
    return;
  }
  const auto refused = [this](const std::string& reason) {
    return ERegistryException("The settings store " + d->storePath + " refused the change (" +
                              reason + ")");
  };
  const auto rollBack = [this] {
    if (d->db && !sqlite3_get_autocommit(d->db)) d->Exec("ROLLBACK");
  };
  if (!d->OpenForWriting()) throw refused(d->Reason());
  // IMMEDIATE: the write lock is taken up front, so the whole either begins or waits.
  if (d->Exec("BEGIN IMMEDIATE") != SQLITE_OK) throw refused(d->Reason());
  if (d->Exec(kSchema) != SQLITE_OK) {
    const auto error = refused(d->Reason());
    rollBack();
    throw error;
  }
  d->inBatch = true;
  d->batchFailed = false;
  try {
    body();
  } catch (...) {
    d->inBatch = false;
    rollBack();
    throw;
  }
  d->inBatch = false;
  if (d->batchFailed) {
    rollBack();
    throw refused("a part of it could not be written");
  }
  if (d->Exec("COMMIT") != SQLITE_OK) {
    const auto error = refused(d->Reason());
    rollBack();
    throw error;
  }
}

}  // namespace vd
