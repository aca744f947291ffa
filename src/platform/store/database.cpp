#include "platform/store/database.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/failure.h"

namespace geno::platform {
namespace {

// Another process of the same profile may hold the write lock for the length
// of one transaction; wait for it rather than fail at once.
constexpr int kBusyTimeoutMs = 10'000;

[[noreturn]] void fail(sqlite3* db) { throw Failure(sqlite3_errmsg(db)); }

// The database file exists before SQLite opens it, readable and writable by
// its owner only whatever the umask; SQLite gives its journal files the
// database file's mode. A database made by an earlier version is tightened.
void ownerOnly(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;  // SQLite reports what is wrong
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 0077) != 0) ::fchmod(fd, 0600);
  ::close(fd);
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    std::filesystem::path companion = file;
    companion += suffix;
    struct stat companionInfo {};
    if (::lstat(companion.c_str(), &companionInfo) == 0 && S_ISREG(companionInfo.st_mode) &&
        (companionInfo.st_mode & 0077) != 0) {
      ::chmod(companion.c_str(), 0600);
    }
  }
}

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr) != SQLITE_OK) fail(db);
  statement_.reset(statement);
}

Statement& Statement::bind(int index, std::string_view text) {
  if (sqlite3_bind_text(statement_.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
      SQLITE_OK) {
    fail(db_);
  }
  return *this;
}

bool Statement::step() {
  switch (sqlite3_step(statement_.get())) {
    case SQLITE_ROW:
      return true;
    case SQLITE_DONE:
      return false;
    default:
      fail(db_);
  }
}

std::optional<std::string> Statement::text(int column) const {
  const auto view = textView(column);
  return view ? std::optional<std::string>(*view) : std::nullopt;
}

std::optional<std::string_view> Statement::textView(int column) const {
  const auto* bytes = sqlite3_column_text(statement_.get(), column);
  if (!bytes) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(bytes),
                          static_cast<std::size_t>(sqlite3_column_bytes(statement_.get(), column)));
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(statement_.get(), column); }

Database Database::open(const std::filesystem::path& file) {
  ownerOnly(file);
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Database db(raw);
  if (opened != SQLITE_OK) {
    if (!raw) throw Failure("out of memory while opening the database");
    fail(raw);
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, kBusyTimeoutMs);
  db.execute("PRAGMA secure_delete = ON");
  db.execute("PRAGMA journal_mode = WAL");
  db.execute("PRAGMA synchronous = FULL");
  db.upgrade();
  return db;
}

void Database::execute(std::string_view sql) {
  Statement statement = prepare(sql);
  while (statement.step()) {
  }
}

void Database::checkpoint() {
  if (sqlite3_wal_checkpoint_v2(db_.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) != SQLITE_OK) {
    fail(db_.get());
  }
}

bool Database::useRollbackJournal() {
  try {
    Statement statement = prepare("PRAGMA journal_mode = DELETE");
    return statement.step() && statement.text(0) == "delete";
  } catch (const Failure&) {
    return false;
  }
}

void Database::useWriteAheadLog() { execute("PRAGMA journal_mode = WAL"); }

void Database::upgrade() {
  const auto version = [this] {
    Statement statement = prepare("PRAGMA user_version");
    return statement.step() ? statement.integer(0) : 0;
  };
  if (version() == kSchemaVersion) return;

  WriteTransaction transaction(*this);
  const std::int64_t found = version();  // another process may have upgraded meanwhile
  if (found > kSchemaVersion) {
    throw Failure("the database was made by a later version of the program (schema " + std::to_string(found) + ")");
  }
  if (found < kSchemaVersion) {
    execute("CREATE TABLE IF NOT EXISTS state (key TEXT PRIMARY KEY, value TEXT)");
    execute("CREATE TABLE IF NOT EXISTS patients (id TEXT PRIMARY KEY, record TEXT)");
    execute("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT)");
    execute("PRAGMA user_version = 3");
  }
  transaction.commit();
}

WriteTransaction::WriteTransaction(Database& db) : db_(db) { db_.execute("BEGIN IMMEDIATE"); }

WriteTransaction::~WriteTransaction() {
  if (!open_) return;
  try {
    db_.execute("ROLLBACK");
  } catch (const Failure&) {
    // SQLite has already rolled back when the failure that brought us here
    // was one that ends the transaction by itself (a full disk, for one).
  }
}

void WriteTransaction::commit() {
  db_.execute("COMMIT");
  open_ = false;
}

ReadTransaction::ReadTransaction(Database& db) : db_(db) { db_.execute("BEGIN"); }

ReadTransaction::~ReadTransaction() {
  try {
    db_.execute("COMMIT");
  } catch (const Failure&) {
    // Ending a read cannot lose anything.
  }
}

}  // namespace geno::platform
