// GenDB: the host's SQL access. Queries run on cursor numbers chosen by the caller, so that
// a report can keep several queries open at once (an outer walk and per-row lookups).
// One implementation per engine, chosen by the connection string:
//   "sqlite:PATH", "sqlite::memory:", a plain file path     -> SQLite
//   "postgresql://..." or "postgres://..."                  -> PostgreSQL (libpq)
// A "prefix=XX_" query parameter (…?prefix=XX_) sets the table prefix; without it the
// SYSTEM setting "TablePrefix" of the workstation INI applies, else none.
//
// Statements are written as the reports write them, values inline ("WHERE PAT_ID = 12",
// "WHERE INS_CODE = 'SUN'"). GenDB lifts the literals that follow a comparison into bound
// parameters, so that each query shape is compiled once and reused; it also rewrites the
// "!(" negation that neither engine accepts into "NOT (". Text with an unclosed quote or
// comment is refused before it reaches the engine.
//
// Error texts (dbLastError, the error of Open) are French sentences saying what failed; the
// engine's own text follows in parentheses as detail. A PostgreSQL password never appears in
// them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct NormalizedSql;

// A value for a bound parameter or a bulk row.
struct SqlValue {
    enum class Kind { Null, Int, Real, Text } kind = Kind::Null;
    int64_t i = 0;
    double r = 0;
    std::string s;

    SqlValue() = default;
    SqlValue(int v) : kind(Kind::Int), i(v) {}
    SqlValue(long v) : kind(Kind::Int), i(v) {}
    SqlValue(long long v) : kind(Kind::Int), i(v) {}
    SqlValue(double v) : kind(Kind::Real), r(v) {}
    SqlValue(const char* v) : kind(v ? Kind::Text : Kind::Null), s(v ? v : "") {}
    SqlValue(std::string v) : kind(Kind::Text), s(std::move(v)) {}
    SqlValue(std::string_view v) : kind(Kind::Text), s(v) {}
    SqlValue(char c) : kind(Kind::Text), s(c ? std::string(1, c) : std::string()) {}
};

// The text of a value ready to stand between single quotes in a statement: quotes doubled,
// NUL bytes dropped, invalid UTF-8 repaired. Every text value the module puts into SQL
// goes through this (or through SqlQuote, which adds the quotes).
std::string SqlText(std::string_view value);
std::string SqlQuote(std::string_view value);

// A connection string as it may be shown (messages, logs, titles): the password of a
// PostgreSQL connection ("postgresql://user:secret@host/db", "...?password=secret",
// "host=h password='secret'") replaced by "***".
std::string MaskDsn(std::string_view dsn);

// What a connection may do with its database.
enum class DbAccess {
    Create,    // read and write; a missing SQLite file is created (a new practice)
    Write,     // read and write a database that exists
    ReadOnly,  // read a database that exists; the engine refuses every write on the connection
};

// One cursor's open query.
class DbCursor {
  public:
    virtual ~DbCursor() = default;
    // Moves to the first row (first) or the next one: 0 a row is there, 1 no more rows,
    // -1 an error (the database's last error tells which).
    virtual int Fetch(bool first) = 0;
    // Rows of the whole result (reads it to the end when the engine streams).
    virtual long RowCount() = 0;
    virtual int Columns() const = 0;
    // Column c of the current row, numbered from 1. Null reads as empty text or 0.
    virtual bool IsNull(int c) const = 0;
    virtual std::string_view Text(int c) const = 0;
    virtual int64_t Int(int c) const = 0;
};

// Loads many rows into one table quickly (one transaction of prepared inserts on SQLite,
// COPY on PostgreSQL). Values of a row are given in the column order of Begin.
class BulkLoader {
  public:
    virtual ~BulkLoader() = default;
    virtual BulkLoader& Int(int64_t v) = 0;
    virtual BulkLoader& Text(std::string_view v) = 0;
    virtual BulkLoader& Null() = 0;
    // Ends the current row; false on an error (see Error()).
    virtual bool EndRow() = 0;
    // Sends what is left; false on an error. Called by the destructor if needed.
    virtual bool Finish() = 0;
    virtual const std::string& Error() const = 0;
};

class GenDB {
  public:
    enum class Engine { SQLite, PostgreSQL };

    // Opens a database; null with *error set when it cannot be opened. Without an access,
    // DbAccess::Create. A missing SQLite file is "base introuvable" unless access is Create.
    // ReadOnly: SQLite opens the file read-only (a practice in a folder this user cannot
    // write is read as it stands on disk) and PostgreSQL makes every transaction of the
    // session READ ONLY; writes are refused with a French message.
    static std::unique_ptr<GenDB> Open(const std::string& dsn, std::string* error);
    static std::unique_ptr<GenDB> Open(const std::string& dsn, DbAccess access, std::string* error);
    virtual ~GenDB();

    virtual Engine engine() const = 0;
    // The connection string, its password masked (MaskDsn).
    const std::string& dsn() const { return dsn_; }
    DbAccess access() const { return access_; }
    bool read_only() const { return access_ == DbAccess::ReadOnly; }

    // --- The host interface used by the reports ---
    // The text to put before every table name.
    const char* dbTablePrefix() const { return prefix_.c_str(); }
    // Opens statement on cursor (closing what was open there); 0 on success.
    int dbOpen(const char* statement, int cursor);
    int dbOpen(const std::string& statement, int cursor) {
        return dbOpen(statement.c_str(), cursor);
    }
    // Opens a query the module did not write itself (a report template's SQL, a query of
    // the report generator) on cursor: exactly one statement, a query, run so that the
    // engine refuses any write whatever the text (SQLite: the compiled statement must be
    // read-only and return rows; PostgreSQL: a READ ONLY transaction, or savepoint, rolled
    // back once the rows are read). 0 on success; -1 with a French reason in dbLastError
    // ("requête refusée : ...") and nothing changed.
    int dbOpenReadOnly(const char* statement, int cursor);
    int dbOpenReadOnly(const std::string& statement, int cursor) {
        return dbOpenReadOnly(statement.c_str(), cursor);
    }
    // Rows of the query open on cursor; 0 on success.
    int dbRowCount(long* count, int cursor);
    // which 0: first row, 1: next row. 0 while a row was delivered, 100 at the end, -1 on error.
    int dbFetch(int which, int cursor);
    // Column getters (columns numbered from 1 in select-list order); 0 on success.
    // A NULL reads as empty text or 0. dbGetString copies at most size - 1 bytes.
    int dbGetString(int column, char* buffer, int size, int cursor);
    int dbGetLong(int column, long* out, int cursor);
    int dbGetShort(int column, short* out, int cursor);
    int dbGetChar(int column, char* out, int cursor);
    int dbGetField(int column, std::string* out, int cursor, int flag = 0);
    int dbClose(int cursor);
    // Runs a statement that returns no rows (UPDATE, DELETE, INSERT, DDL); 0 on success.
    int dbExecute(const char* statement);
    int dbExecute(const std::string& statement) { return dbExecute(statement.c_str()); }
    // The last error text, or null when the last call succeeded.
    const char* dbLastError() const { return error_.empty() ? nullptr : error_.c_str(); }

    // --- Extras of our host ---
    void SetTablePrefix(std::string prefix) { prefix_ = std::move(prefix); }
    // Runs a statement with explicit bound parameters ('?' placeholders in order).
    int dbExecuteParams(const char* statement, const std::vector<SqlValue>& params);
    int dbOpenParams(const char* statement, const std::vector<SqlValue>& params, int cursor);
    // Opens a query whose rows are read once, front to back, without holding the whole
    // result: SQLite steps its statement as rows are fetched; PostgreSQL declares a cursor on
    // the server and fetches it a chunk at a time, in binary. On PostgreSQL the stream lives
    // in a transaction (a savepoint inside the caller's) that ends when the cursor is closed:
    // open and close streams around reads only. A stream is not rewound; RowCount is -1.
    int dbOpenStream(const char* statement, const std::vector<SqlValue>& params, int cursor);
    int dbOpenStream(const std::string& statement, const std::vector<SqlValue>& params,
                     int cursor) {
        return dbOpenStream(statement.c_str(), params, cursor);
    }
    // The value of a single-row, single-column query, or def.
    int64_t QueryInt(const std::string& statement, int64_t def = 0);
    std::string QueryText(const std::string& statement, const std::string& def = "");
    bool IsOpen(int cursor) const { return cursors_.count(cursor) != 0; }
    DbCursor* Cursor(int cursor);

    // Transactions nest: the outermost Begin starts one, inner ones take savepoints.
    bool Begin();
    bool Commit();
    bool Rollback();
    int TransactionDepth() const { return tx_depth_; }

    // Record locks of the host, by table name: mode 2 shares (reading), mode 3 excludes
    // (updating). Locks count; the last Unlock of a name releases it. On PostgreSQL they
    // are advisory locks shared by every workstation; on SQLite an excluding lock holds
    // the database's write lock (a transaction) until released. False when the lock could
    // not be had within the wait time.
    bool Lock(const std::string& table, int mode);
    bool Unlock(const std::string& table, int mode);
    void SetLockWaitSeconds(int seconds) { lock_wait_seconds_ = seconds; }

    // Bulk loading of rows into table (the prefix is added). fresh: the table was made in the
    // open transaction, and its rows may be written as seen by every later transaction at
    // once (COPY FREEZE on PostgreSQL: its pages are then marked all-visible, for the
    // index-only scans, without a VACUUM that a concurrent snapshot could hold back).
    virtual std::unique_ptr<BulkLoader> Bulk(const std::string& table,
                                             const std::vector<std::string>& columns,
                                             bool fresh = false) = 0;

    // Statements compiled so far and reused from the statement cache (for benchmarks).
    struct CacheStats {
        long prepared = 0;
        long reused = 0;
        long unlifted = 0;
    };
    const CacheStats& cache_stats() const { return stats_; }
    // Turns the lifting of literals into parameters off (each text is then compiled as it
    // stands); for measuring what the reuse of statement shapes saves.
    void SetLiteralLifting(bool on) { lift_ = on; }

  protected:
    GenDB(const std::string& dsn, DbAccess access) : dsn_(MaskDsn(dsn)), access_(access) {}
    void SetError(std::string e) { error_ = std::move(e); }
    // "<what> (<engine> : <detail>)": the engine's text, on one line, as the detail of a
    // French sentence (just <what> when detail is empty).
    std::string EngineError(const std::string& what, std::string_view detail) const;
    // A write on a read-only connection; a query of dbOpenReadOnly that would write.
    static constexpr const char* kReadOnlyConnection =
        "écriture refusée : la base est ouverte en lecture seule";
    static constexpr const char* kQueryWouldWrite =
        "requête refusée : elle modifierait la base, où seule la lecture est permise ici";
    // Whether normalized text may run: not malformed, and for a cursor exactly one
    // statement, a query when read_only. Sets the reason otherwise.
    bool Admit(const NormalizedSql& n, bool cursor, bool read_only);
    // Closes every cursor (engines call it before tearing down their connection).
    void CloseAll() { cursors_.clear(); }
    void ClearError() { error_.clear(); }

    // Engine hooks.
    // read_only: the query comes from outside the module (dbOpenReadOnly).
    virtual std::unique_ptr<DbCursor> OpenCursor(const std::string& sql,
                                                 const std::vector<SqlValue>* params,
                                                 bool read_only) = 0;
    // A stream (dbOpenStream); by default the engine's ordinary cursor.
    virtual std::unique_ptr<DbCursor> OpenStream(const std::string& sql,
                                                 const std::vector<SqlValue>* params) {
        return OpenCursor(sql, params, false);
    }
    virtual bool ExecuteStatement(const std::string& sql, const std::vector<SqlValue>* params) = 0;
    virtual bool ExecRaw(const std::string& sql) = 0;
    virtual bool AcquireLock(const std::string& key, bool exclusive) = 0;
    virtual void ReleaseLock(const std::string& key, bool exclusive) = 0;

    CacheStats stats_;
    int lock_wait_seconds_ = 30;
    bool lift_ = true;

  private:
    int OpenOn(int cursor, const char* statement, const std::vector<SqlValue>* params,
               bool read_only, bool stream = false);

    std::string dsn_;
    DbAccess access_;
    std::string prefix_;
    std::string error_;
    std::map<int, std::unique_ptr<DbCursor>> cursors_;
    int tx_depth_ = 0;
    struct LockState {
        int shared = 0;
        int exclusive = 0;
    };
    std::map<std::string, LockState> locks_;
};

// Creates every table and index of the practice schema (with the database's prefix).
// False with *error set on failure; nothing is left half-made (one transaction).
bool CreateSchema(GenDB& db, std::string* error);
// The same in two steps, for a bulk load: the tables (and the version row) first, the
// indexes once the rows are in.
bool CreateSchemaTables(GenDB& db, std::string* error);
bool CreateSchemaIndexes(GenDB& db, std::string* error);
// True when the practice tables exist.
bool SchemaExists(GenDB& db);
// The schema version this program makes and reads (SCHEMAVER).
int SchemaVersion();
struct SchemaUpgrade {
    int from = 0;  // the practice's version before
    int to = 0;    // and after (this program's)
};
// Brings a practice made by an earlier version of the program to this one's schema (the
// indexes added since), with its version row, in one transaction: all or nothing, and a
// second workstation doing the same at once waits, then finds nothing left to do. A
// practice already current is left as it is (from == to). False with *error for a database
// without a practice or made by a later version.
bool UpgradeSchema(GenDB& db, SchemaUpgrade* done, std::string* error);
// Names of the practice tables (without prefix), in creation order.
const std::vector<std::string>& SchemaTables();

// Runs head + "?, ?, ...)" over ids in batches of batch ids on cursor (the last batch
// repeats its last id, so that every batch is one statement shape) and calls row for each
// row fetched; "SELECT ... WHERE X_ID IN (" is the usual head. False with dbLastError set
// when a statement fails.
bool SelectByIds(GenDB& db, const std::vector<long>& ids, const std::string& head, int cursor,
                 size_t batch, const std::function<void()>& row);

// Reads streamed statements side by side (dbOpenStream, on cursors first_cursor and the
// following ones), a slice of rows of each in turn, so that on PostgreSQL each runs on a server
// process of its own while the others' rows are taken here. row(i, cursor) takes each row of
// statement i; slice(n), when given, is told after each slice how many rows it held. False when
// a statement fails (dbLastError tells why), or row or slice returns false (to stop).
bool ReadSideBySide(GenDB& db, const std::vector<std::string>& statements, int first_cursor,
                    const std::function<bool(size_t, const DbCursor&)>& row,
                    const std::function<bool(long)>& slice = {});

// A transaction that rolls back unless committed.
class DbTransaction {
  public:
    explicit DbTransaction(GenDB& db) : db_(db), active_(db.Begin()) {}
    ~DbTransaction() {
        if (active_) db_.Rollback();
    }
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;
    bool ok() const { return active_; }
    bool Commit() {
        if (!active_) return false;
        active_ = false;
        return db_.Commit();
    }

  private:
    GenDB& db_;
    bool active_;
};

}  // namespace host

using host::GenDB;
