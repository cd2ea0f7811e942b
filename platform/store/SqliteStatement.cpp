/*
 * Wraps one SQLite prepared statement: the constructor compiles the SQL and keeps the result code,
 * values are bound before Step, Reset readies it to run again, and the destructor finalizes it.
 */
#include "platform/store/SqliteStatement.h"

#include <sqlite3.h>

namespace vd {

TSqliteStatement::TSqliteStatement(sqlite3* db, const std::string& sql) {
  // A length of -1 reads the SQL up to its terminating zero; when compiling fails FStmt stays
  // null, which sqlite3_finalize accepts.
  FResult = sqlite3_prepare_v2(db, sql.c_str(), -1, &FStmt, nullptr);
}

TSqliteStatement::~TSqliteStatement() {
  sqlite3_finalize(FStmt);
}

bool TSqliteStatement::Prepared() const {
  return FResult == SQLITE_OK;
}

int TSqliteStatement::PrepareResult() const {
  return FResult;
}

void TSqliteStatement::BindText(int index, std::string_view text) {
  // A null data pointer would bind SQL NULL; an empty name must stay an empty text.
  sqlite3_bind_text(FStmt, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                    SQLITE_TRANSIENT);
}

void TSqliteStatement::BindInt(int index, int value) {
  sqlite3_bind_int(FStmt, index, value);
}

void TSqliteStatement::BindBlob(int index, const std::string& bytes) {
  // Same for blobs: an empty value is a zero-length blob, never NULL.
  static const char kNothing = 0;
  sqlite3_bind_blob(FStmt, index, bytes.empty() ? &kNothing : bytes.data(),
                    static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

int TSqliteStatement::Step() {
  return sqlite3_step(FStmt);
}

void TSqliteStatement::Reset() {
  sqlite3_reset(FStmt);
  // sqlite3_reset keeps the bindings, so clearing them makes every parameter NULL for the next
  // run.
  sqlite3_clear_bindings(FStmt);
}

int TSqliteStatement::ColumnInt(int column) {
  return sqlite3_column_int(FStmt, column);
}

std::string TSqliteStatement::ColumnBytes(int column) {
  // The pointer is fetched before the size, the order SQLite asks for; a NULL or empty column
  // gives a null pointer, hence the empty string.
  const auto* data = static_cast<const char*>(sqlite3_column_blob(FStmt, column));
  const int size = sqlite3_column_bytes(FStmt, column);
  return data ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

}  // namespace vd
