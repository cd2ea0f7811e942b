#include "platform/store/TRegistry.h"

#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <utility>

#include "platform/store/AutoStart.h"
#include "platform/store/KeyPath.h"
#include "platform/store/LittleEndian.h"
#include "platform/store/SqliteStatement.h"
#include "platform/store/StoreFile.h"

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

}  // namespace

struct TRegistry::Impl {
  struct Value {
    bool found = false;
    int type = 0;
    std::string data;
  };

  Impl(std::string storePath, int busyTimeoutMs) : file(std::move(storePath), busyTimeoutMs) {}

  TStoreFile file;
  HKEY root = HKEY_CURRENT_USER;
  // The open key's path; empty when none is open, which is the root for every operation.
  std::string currentPath;
  // Inside InTransaction: writes join its transaction, and a part that failed spoils it.
  bool inBatch = false;
  bool batchFailed = false;

  sqlite3* Db() const { return file.Db(); }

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

  // A transaction in progress keeps the file it began on, whatever the path names meanwhile.
  void SetInBatch(bool on) {
    inBatch = on;
    file.Hold(on);
  }

  int Exec(const char* sql) { return sqlite3_exec(Db(), sql, nullptr, nullptr, nullptr); }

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
    if (ForeignRoot() || !file.OpenForWriting()) return false;
    // IMMEDIATE takes the write lock up front, so a busy file is waited for rather than
    // failing half way when a read lock cannot be upgraded.
    if (Exec("BEGIN IMMEDIATE") != SQLITE_OK) return false;
    bool done = Exec(kSchema) == SQLITE_OK && body() && Exec("COMMIT") == SQLITE_OK;
    if (!done && !sqlite3_get_autocommit(Db())) Exec("ROLLBACK");
    return done;
  }

  // Whether the key row is there (the root always is); false when the store cannot answer.
  bool KeyRow(const std::string& path, bool& exists) {
    exists = path.empty();
    if (exists) return true;
    TSqliteStatement find(Db(), "SELECT 1 FROM reg_keys WHERE path = ?1");
    if (!find.Prepared()) return false;
    find.BindText(1, path);
    const int rc = find.Step();
    exists = rc == SQLITE_ROW;
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
  }

  // The connection for a read, or null when there is no store file yet (or another root is
  // selected). Throws nothing; `usable` is false when a read should report a store failure.
  sqlite3* ReadDb(bool& usable) {
    usable = true;
    if (ForeignRoot()) return nullptr;
    return file.ForReading(usable);
  }

  // The key exists; throws ERegistryUnreadable when the store cannot answer.
  bool HasKey(const std::string& path) {
    if (ForeignRoot()) return false;
    if (path.empty()) return true;
    const auto unreadable = [&] {
      return ERegistryUnreadable("Failed to read the key '" + path + "' (" + file.Reason() + ")");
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
    TSqliteStatement find(read, "SELECT type, data FROM reg_values WHERE key = ?1 AND name = ?2");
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
      TSqliteStatement put(Db(),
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

TRegistry::TRegistry(std::string storePath, int busyTimeoutMs)
    : d(std::make_unique<Impl>(std::move(storePath), busyTimeoutMs)) {}

TRegistry::~TRegistry() = default;

int TRegistry::SetBusyTimeout(int busyTimeoutMs) {
  return d->file.SetBusyTimeout(busyTimeoutMs);
}

std::string TRegistry::DefaultStorePath() {
  return XdgConfigHome() + "/VelvetDial/registry.db";
}

const std::string& TRegistry::StorePath() const {
  return d->file.Path();
}
const std::string& TRegistry::StoreProblem() const {
  return d->file.Problem();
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
        TSqliteStatement add(d->Db(), "INSERT OR IGNORE INTO reg_keys (path) VALUES (?1)");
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
    TSqliteStatement values(d->Db(), std::string("DELETE FROM reg_values WHERE ") + kSubtreeValues);
    TSqliteStatement keys(d->Db(), std::string("DELETE FROM reg_keys WHERE ") + kSubtreeKeys);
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
  if (!d->file.OpenExisting()) return false;  // nothing to delete, and no file to make for it
  // Removed only once the transaction is committed: a refused COMMIT rolls the delete back.
  const bool committed = d->Transaction([&] {
    TSqliteStatement drop(d->Db(), "DELETE FROM reg_values WHERE key = ?1 AND name = ?2");
    if (!drop.Prepared()) return false;
    drop.BindText(1, d->ValueKey());
    drop.BindText(2, name);
    if (drop.Step() != SQLITE_DONE) return false;
    removed = sqlite3_changes(d->Db()) > 0;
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
    return ERegistryUnreadable("Failed to read the key '" + d->ValueKey() + "' (" +
                               d->file.Reason() + ")");
  };
  bool usable = true;
  sqlite3* read = d->ReadDb(usable);
  if (!usable) throw refused();
  std::vector<TRegValue> values;
  if (!read) return values;
  // The row id keeps the order of first writing: a value written again keeps its row.
  TSqliteStatement all(read,
                       "SELECT name, type, data FROM reg_values WHERE key = ?1 ORDER BY rowid");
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
    return ERegistryException("The settings store " + d->file.Path() + " refused the change (" +
                              reason + ")");
  };
  const auto rollBack = [this] {
    if (d->Db() && !sqlite3_get_autocommit(d->Db())) d->Exec("ROLLBACK");
  };
  if (!d->file.OpenForWriting()) throw refused(d->file.Reason());
  // IMMEDIATE: the write lock is taken up front, so the whole either begins or waits.
  if (d->Exec("BEGIN IMMEDIATE") != SQLITE_OK) throw refused(d->file.Reason());
  if (d->Exec(kSchema) != SQLITE_OK) {
    const auto error = refused(d->file.Reason());
    rollBack();
    throw error;
  }
  d->SetInBatch(true);
  d->batchFailed = false;
  try {
    body();
  } catch (...) {
    d->SetInBatch(false);
    rollBack();
    throw;
  }
  d->SetInBatch(false);
  if (d->batchFailed) {
    rollBack();
    throw refused("a part of it could not be written");
  }
  if (d->Exec("COMMIT") != SQLITE_OK) {
    const auto error = refused(d->file.Reason());
    rollBack();
    throw error;
  }
}

}  // namespace vd
