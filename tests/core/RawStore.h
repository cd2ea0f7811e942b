/*
 * Test helper that opens the store's SQLite file directly, bypassing the code under test, to list
 * reg_keys paths, read reg_values rows, look up a table's root page in sqlite_master and run
 * arbitrary SQL. One RawStore keeps one connection from construction to destruction, and open and
 * Exec failures are reported as non-fatal gtest failures rather than thrown.
 */
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace vd::test {

/// One row of reg_values as the file holds it, read with SQLite directly.
struct StoredValue {
  std::string key;
  std::string name;
  int type = 0;
  std::string data;
  std::string sqlType;
  // The defaulted comparison checks all five fields, the SQL storage type included.
  bool operator==(const StoredValue&) const = default;
};

/// Direct access to the store file, as another tool would have it.
class RawStore {
 public:
  // Without create, opening a file that does not exist fails and is reported as a test failure.
  explicit RawStore(const std::string& path, bool create = false) {
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.c_str(), &FDb, flags, nullptr) != SQLITE_OK)
      ADD_FAILURE() << "cannot open " << path;
  }
  // sqlite3_close_v2 with a null handle does nothing.
  ~RawStore() { sqlite3_close_v2(FDb); }

  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(FDb, "SELECT path FROM reg_keys ORDER BY path", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
      keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return keys;
  }

  /// The first page of a table or index, as the file numbers its pages (from 1).
  int RootPage(const char* name) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(FDb, "SELECT rootpage FROM sqlite_master WHERE name = ?1", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, name, -1, SQLITE_TRANSIENT);
    // Returns 0 when no table or index has that name.
    const int page = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : 0;
    sqlite3_finalize(s);
    return page;
  }

  std::vector<StoredValue> Values() {
    std::vector<StoredValue> values;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(
        FDb, "SELECT key, name, type, data, typeof(data) FROM reg_values ORDER BY key, name", -1,
        &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
      StoredValue v;
      v.key = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
      v.name = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
      v.type = sqlite3_column_int(s, 2);
      // Copied with the column's byte count so embedded zero bytes survive; a null pointer for
      // empty or NULL data yields an empty string.
      const auto* data = static_cast<const char*>(sqlite3_column_blob(s, 3));
      v.data.assign(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 3)));
      // typeof(data) lets a test tell whether the value was stored as blob, text or integer.
      v.sqlType = reinterpret_cast<const char*>(sqlite3_column_text(s, 4));
      values.push_back(v);
    }
    sqlite3_finalize(s);
    return values;
  }

  void Exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
      ADD_FAILURE() << sql << ": " << (error ? error : "?");
    // sqlite3_free accepts a null pointer, so this runs whether or not an error was set.
    sqlite3_free(error);
  }

 private:
  sqlite3* FDb = nullptr;
};

}  // namespace vd::test
