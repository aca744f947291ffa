#pragma once

// The SQLite database of the profile, behind a small RAII wrapper.
//
// File `genogramme-db.sqlite3`, schema version 3 (`PRAGMA user_version`),
// tables patients(id, record), settings(key, value) and state(key, value),
// every value a JSON text. Write-ahead log with synchronous=FULL: a commit
// that returned survives a crash of the program and of the machine.
// secure_delete is on so that a replaced or deleted record leaves no old
// bytes behind in free pages — that is what lets the vault promise that no
// plain dossier text remains in the file once it is set up.
//
// Every statement with outside values uses bound parameters.

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace geno::platform {

inline constexpr std::string_view kDatabaseFileName = "genogramme-db.sqlite3";
inline constexpr int kSchemaVersion = 3;

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);

  Statement& bind(int index, std::string_view text);
  // True while a row is available; throws Failure on an error.
  bool step();
  // The column's text; nothing for NULL.
  std::optional<std::string> text(int column) const;
  // The same without a copy, valid until the next step.
  std::optional<std::string_view> textView(int column) const;
  std::int64_t integer(int column) const;

 private:
  struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
  };
  sqlite3* db_;
  std::unique_ptr<sqlite3_stmt, Finalize> statement_;
};

class Database {
 public:
  // Opens (creating when missing) and brings the schema to version 3: each
  // missing table is created, existing ones and their rows stay as they are.
  // A file of a later schema version is refused. Throws Failure.
  static Database open(const std::filesystem::path& file);

  Statement prepare(std::string_view sql) { return Statement(db_.get(), sql); }
  void execute(std::string_view sql);

  // Copies the write-ahead log into the file and empties the log, so that
  // nothing older than now lingers there.
  void checkpoint();

  // Switches the file to a rollback journal (see StoreOptions) and back to
  // the write-ahead log. The switch fails, answering false, while another
  // connection holds the log.
  bool useRollbackJournal();
  void useWriteAheadLog();

 private:
  struct Close {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  explicit Database(sqlite3* db) : db_(db) {}
  void upgrade();

  std::unique_ptr<sqlite3, Close> db_;
};

// One write transaction: taken at once (no other writer can slip in between
// a read and the write that depends on it), rolled back unless committed.
class WriteTransaction {
 public:
  explicit WriteTransaction(Database& db);
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;
  ~WriteTransaction();

  void commit();

 private:
  Database& db_;
  bool open_ = true;
};

// One read transaction: every read inside it sees the same state.
class ReadTransaction {
 public:
  explicit ReadTransaction(Database& db);
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;
  ~ReadTransaction();

 private:
  Database& db_;
};

}  // namespace geno::platform
