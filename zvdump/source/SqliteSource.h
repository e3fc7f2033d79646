// The source stage: a SQLite database, read and never changed.
//
// It takes the path of a SQLite file and a few choices: whom to tell when a
// writer holds the file and the open waits for it, what to read of BLOB cells
// (their bytes, or only their lengths), how many rows a first read stops
// after, and how much page cache a connection keeps. It gives the schema as
// the records of SqliteSchema.h (tables with their columns, keys, indexes,
// foreign keys, CHECK constraints and AUTOINCREMENT counters; views with the
// names of their columns; the virtual tables and triggers, which are not
// converted); cursors that stream a table's rows, or some of its columns or a
// rowid range, each cell with the storage class SQLite gives it; the rows of a
// small table kept from its first read and given again without reading the
// file; row counts, rowid bounds and whether key values repeat; SQLite's quick
// check of the file and whether a table's rows pass its CHECK constraints; and
// sibling connections that read the same state on other threads. It never
// writes to the source: every connection opens the file read-only, so a
// journal that an interrupted writer left is reported, not rolled back. It
// opens no descriptor of the file outside SQLite, it evaluates a CHECK
// expression with nothing allowed but reading its own table and calling
// functions, and it gives no connection a state newer than the one its first
// read saw: a sibling that could see a newer one is refused.
//
// One consistent state. A source holds one read transaction from its
// constructor to its destructor, so every read of a run sees the same data.
// In rollback-journal mode that state is SQLite's SHARED lock, a POSIX lock
// of the process on the file's inode; POSIX drops all of a process's locks
// on an inode when any descriptor of it is closed. So nothing in the process
// may open and close the source file outside SQLite while a source is alive:
// the checks before the open use stat and access only, and the header is read
// through SQLite's own descriptor.
//
// More connections under the same lock: OpenSibling gives another
// connection to the same file (for another thread), opened through SQLite
// only. In rollback mode SQLite counts the locks of all connections of the
// process on one inode together, so a sibling's SHARED lock rides on the
// first one and the file cannot change until the last connection ends: every
// sibling reads the very state the first one reads, whether it reads whole
// tables or rowid ranges. Closing a sibling keeps the others' lock (SQLite
// defers closing its descriptor while other locks on the inode stand). In WAL
// mode a later connection sees the state of its own start, which a writer's
// commit since the first connection's start makes newer. So a WAL source
// keeps a probe connection, outside any transaction, whose data version is
// read before the first connection starts: a sibling opened while the probe
// still reads that version started before any commit since, and reads the
// very state the first one reads. Once a writer has committed, OpenSibling
// refuses and the caller reads on the first connection.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zvdump/source/SqliteRowCursor.h"
#include "zvdump/source/SqliteSchema.h"

namespace zvdump {

// Every failure of the source: a one-line message naming the file or table.
class SqliteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Told once, with a one-line text, when the source is locked by a writer and
// the open waits for it.
using WaitNotice = std::function<void(const std::string&)>;

class SqliteSource {
 public:
  // Opens `path` read-only, starts the read transaction and reads the schema.
  // Waits for a writer that holds the file (up to kLockWaitSeconds), telling
  // `onWait` once. Throws SqliteError when the file is missing or unreadable,
  // is not a regular file, is empty or not a SQLite database, needs recovery
  // by SQLite (an interrupted write left a hot journal), stays locked, or is
  // corrupt.
  explicit SqliteSource(const std::string& path, WaitNotice onWait = {});
  SqliteSource(const SqliteSource&) = delete;
  SqliteSource& operator=(const SqliteSource&) = delete;
  ~SqliteSource();

  // How long an open waits for a writer to release the file.
  static constexpr int kLockWaitSeconds = 30;

  // Another connection to the same file that reads the same state (see the
  // top of this file); it has no schema of its own. Throws SqliteError when
  // the file cannot be opened again and, in WAL mode, when a writer has
  // committed since this source began (or that cannot be told).
  std::unique_ptr<SqliteSource> OpenSibling();
  // Opens siblings from other threads (throwing as OpenSibling does, at once
  // when siblings cannot read the same state); each call of the result opens
  // one, or throws SqliteError. The result must not outlive this source.
  std::function<std::unique_ptr<SqliteSource>()> SiblingOpener();
  // Runs `work(sibling, i)` on up to `most` of the siblings that opened
  // once this source had read its list of tables, to read them (many tables
  // with rows enough to pay for them (SiblingsWorth), outside WAL mode, more
  // than one usable core; none otherwise), i numbering them from 0, each on
  // the thread it opened on; returns how many run it. Each sibling reads this
  // source's state and is lent once: CloseEarlySiblings waits for the work,
  // and they close on their threads (so that each thread frees what it took).
  size_t LendEarlySiblings(size_t most, const std::function<void(SqliteSource&, size_t)>& work);
  // Waits for the work of LendEarlySiblings and closes the siblings.
  void CloseEarlySiblings();
  // Copies the rows `sibling` keeps (see OpenFirstRows), as far as this
  // source keeps rows, so that the copy of those tables here gives them again.
  void TakeKeptRows(SqliteSource& sibling);
  // How many new siblings reading `bytes` of rows beside this connection pay
  // for themselves, at most `most`: each parses the whole schema before its
  // first row (and SQLite's lookups of names grow with it), so a sibling
  // opens only for kBytesPerObject of rows for each object of the schema.
  size_t SiblingsWorth(int64_t bytes, size_t most) const;
  // The bytes of the file's pages in use (its free pages left out).
  int64_t UsedBytes() const { return m_usedBytes; }

  const std::string& Path() const { return m_path; }
  const SqliteSchema& Schema() const { return m_schema; }

  // SQLite's quick check of the whole file: empty when sound, else its first
  // findings (or the error that stopped it). Reads every page, so it costs
  // about one pass over the data.
  std::vector<std::string> QuickCheck();
  // Runs QuickCheck when `always`, or when the file is at most
  // kCheapCheckBytes (where it costs little beside the conversion's own
  // reads). Throws SqliteError "'FILE' is corrupt: ..." with its first finding.
  void RefuseCorruption(bool always);
  static constexpr int64_t kCheapCheckBytes = int64_t{64} << 20;
  // Whether every row of `table` passes its CHECK constraints: each is
  // evaluated over the table, with nothing allowed but reading that table
  // and calling functions. False when one cannot be evaluated.
  bool RowsPassChecks(const SqliteTable& table);
  // Reads only the rows of table `tableName` that `condition` (a SQLite
  // expression) selects, from here on and in every sibling: it may read that
  // table alone and call functions whose result does not change between
  // calls, and must be one expression. Throws SqliteError, naming the table
  // and why, when the source has no such table or the condition is refused.
  void FilterRows(const std::string& tableName, const std::string& condition);
  // The number of rows of `table`.
  int64_t CountRows(const SqliteTable& table);
  // A cursor over the rows of `table`, columns in table order. The cursor
  // uses this source's connection and must not outlive it.
  std::unique_ptr<SqliteRowCursor> OpenRows(const SqliteTable& table,
                                            BlobRead blobs = BlobRead::kBytes);
  // The same cursor, stopping after the first `count` rows. One that finds
  // fewer has read the whole table: its rows, when they are small and read
  // whole (no BLOB read for its length), are kept for the next OpenRows of
  // the table, which gives them again without reading the file (a small
  // table is then read once for its scan and its copy, in the same read
  // transaction).
  std::unique_ptr<SqliteRowCursor> OpenFirstRows(const SqliteTable& table, int64_t count,
                                                 BlobRead blobs = BlobRead::kBytes);
  // Whether the next OpenRows of `table` gives kept rows: its cursor then
  // uses no connection, and may be read on any one thread.
  bool KeepsRows(const SqliteTable& table) const { return m_kept.count(&table) != 0; }

  // Keeps the page cache within `kibibytes`, for a connection that reads each
  // page once.
  void LimitCache(int kibibytes);
  // Whether the file is in WAL mode, where other connections opened later
  // may see newer data than this one.
  bool InWalMode();
  // Whether a sibling opened now would read the state this source reads: in
  // rollback mode always, in WAL mode while no writer has committed since
  // this source began.
  bool SiblingsReadThisState();
  // The lowest and highest rowid of a rowid table, or nothing (no rows, a
  // table WITHOUT ROWID, or every name of the rowid taken by a column).
  std::optional<std::pair<int64_t, int64_t>> RowidBounds(const SqliteTable& table);
  // Whether two rows of `table` without NULL in `columns` hold the same
  // values there, each column compared byte by byte after its fold (0 none,
  // 1 ASCII lower case, 2 trailing blanks cut). Sorts in SQLite, so a large
  // table costs no memory here.
  bool KeysRepeat(const SqliteTable& table, const std::vector<int>& columns,
                  const std::vector<int>& folds);
  // A cursor over `columns` of `table` (positions), in that order, every row.
  std::unique_ptr<SqliteRowCursor> OpenColumns(const SqliteTable& table,
                                               const std::vector<int>& columns);
  // A cursor over the rows whose rowid lies in [from, to], in rowid order;
  // only for a table with RowidBounds.
  std::unique_ptr<SqliteRowCursor> OpenRows(const SqliteTable& table, int64_t from, int64_t to,
                                            BlobRead blobs = BlobRead::kBytes);

 private:
  struct SiblingTag {};
  SqliteSource(const std::string& path, SiblingTag);
  // Opens the file through SQLite and starts the read transaction.
  void Open();
  // Ends the read transaction (the schema read stays), and starts another,
  // for an early sibling (see EarlySiblings).
  void EndRead();
  void BeginRead();
  // Fails unless the file opened is a SQLite database (by its header).
  void CheckHeader();
  static int OnBusy(void* self, int count);
  // Opens the probe of a WAL file and reads its data version, before the
  // read transaction starts; leaves no probe when either fails.
  void OpenProbe();
  // Whether the probe still reads the version it first read.
  bool Unchanged();
  class EarlySiblings;  // in SiblingConnections.h
  struct TableQueries;  // in SchemaReader.cpp
  void ReadSchema();
  // Reads the columns, indexes and foreign keys of `table`; `mayHaveIndexes`
  // false skips looking for indexes.
  void ReadTable(SqliteTable& table, TableQueries& queries, bool mayHaveIndexes);
  // ReadTable for every table of the schema (`mayHaveIndexes` for each), on
  // this connection and, for many tables with rows that pay for them, on
  // early siblings at once besides, which open here.
  void ReadTables(const std::vector<char>& mayHaveIndexes);
  // The names of `view`'s columns, or why SQLite cannot give them; makes
  // `statement` on the first call, for the caller to finalize.
  void ReadViewColumns(SqliteView& view, sqlite3_stmt*& statement);
  void ResolveForeignKeys();
  // Constraint names from the CREATE TABLE text, which the pragmas lack.
  void NameConstraints(SqliteTable& table);
  // The counters of sqlite_sequence, for the tables that have one.
  void ReadSequences();
  // The statement of `sql`, owned by the caller; throws SqliteError naming the table.
  sqlite3_stmt* PrepareRows(const SqliteTable& table, const std::string& sql);

  friend class SqliteRowCursor;
  // Keeps the rows of `table` for OpenRows, within kKeptBytes in all.
  void Keep(const SqliteTable& table, std::unique_ptr<KeptRows> rows);

  // Early siblings read tables beside this connection once the schema has
  // at least twice this many (each connection parses the whole schema before
  // its first table); at most this many open.
  static constexpr size_t kManyTables = 128;
  static constexpr size_t kMostReadHelpers = 7;
  // A new sibling pays for its parse of the schema when it reads at least
  // this many bytes of rows for each object of the schema: parsing one takes
  // about as long as reading a KiB or two of rows, and a sibling is to save
  // several times what it costs.
  static constexpr int64_t kBytesPerObject = int64_t{8} << 10;
  // The most memory the kept rows of all tables take, and those of one: a
  // larger table is read again rather than held (its record would be copied
  // only to be dropped).
  static constexpr size_t kKeptBytes = size_t{4} << 20;
  static constexpr size_t kKeptTableBytes = size_t{1} << 20;

  std::string m_path;
  sqlite3* m_db = nullptr;
  // The probe of a WAL file and the data version it read first; null in
  // rollback mode, for a sibling, or when it could not be had.
  sqlite3* m_probe = nullptr;
  int64_t m_probeVersion = 0;
  std::unique_ptr<std::mutex> m_probeMutex = std::make_unique<std::mutex>();
  WaitNotice m_onWait;
  SqliteSchema m_schema;
  std::unordered_map<const SqliteTable*, std::unique_ptr<KeptRows>> m_kept;
  size_t m_keptBytes = 0;
  size_t m_objects = 0;     // of the schema (sqlite_master's rows)
  int64_t m_usedBytes = 0;  // of the pages in use, read with the schema
  // Last, so that the siblings close before anything they may read goes.
  std::function<void(SqliteSource&, size_t)> m_lent;  // what LendEarlySiblings gave them
  std::unique_ptr<EarlySiblings> m_early;             // those that read the tables, or null
};

}  // namespace zvdump
