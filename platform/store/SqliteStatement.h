#pragma once

#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace vd {

/// One prepared statement of the store; parameters are always bound, never spliced into the
/// SQL. Finalized when it goes.
class TSqliteStatement {
 public:
  TSqliteStatement(sqlite3* db, const std::string& sql);
  ~TSqliteStatement();
  TSqliteStatement(const TSqliteStatement&) = delete;
  TSqliteStatement& operator=(const TSqliteStatement&) = delete;

  /// Whether the statement compiled; PrepareResult says why not.
  bool Prepared() const;
  int PrepareResult() const;

  /// Binds a text; an empty one stays an empty text, never SQL NULL.
  void BindText(int index, std::string_view text);
  void BindInt(int index, int value);
  /// Binds the bytes as a blob; an empty one is a zero-length blob, never SQL NULL.
  void BindBlob(int index, const std::string& bytes);
  /// sqlite3_step's result.
  int Step();
  /// Ready to run again, with every parameter unbound.
  void Reset();
  int ColumnInt(int column);
  /// The column's bytes as they are (text or blob); empty for NULL.
  std::string ColumnBytes(int column);

 private:
  sqlite3_stmt* FStmt = nullptr;
  int FResult;
};

}  // namespace vd
