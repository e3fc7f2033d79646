// The dump target's connection: owns the script file and the one writer,
// WriteQuery, through which every statement reaches it, writes the database
// statements, and keeps the database description the writers record in.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnectionInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpDatabaseInfo.h"
#include "core/ZVDatabaseConnection.h"
#include "platform/ZVExport.h"
#include "platform/ZVFile.h"

/// A writer that keeps a statement open across calls (rows gathering into one
/// INSERT): the connection has it write that statement before any other.
class ZV_EXPORT CZVOpenStatement {
 public:
  /// Writes the statement held open through the connection; may throw as
  /// WriteQuery.
  virtual void WriteOpenStatement() = 0;

 protected:
  ~CZVOpenStatement() = default;
};

/// The script file a conversion writes: every writer (table set, table,
/// recordset, command, query) writes its statements through it. The host owns
/// the connection and keeps it alive while writers created on it write; the
/// connection owns its file, its database description and the settings object
/// it hands out. Failures are thrown as CZVMySQLDumpException.
class ZV_EXPORT CZVMySQLDumpDatabaseConnection : public CZVDatabaseConnection {
 public:
  /// No file is open until Create.
  CZVMySQLDumpDatabaseConnection();
  CZVMySQLDumpDatabaseConnection(const CZVMySQLDumpDatabaseConnection&) = delete;
  CZVMySQLDumpDatabaseConnection& operator=(const CZVMySQLDumpDatabaseConnection&) = delete;
  /// Closes the file, then destroys the objects handed out by the getters.
  ~CZVMySQLDumpDatabaseConnection() override;

  /// The nine characters | ' " \ : / * < > that may not stand in a name.
  std::u16string GetSpecialSymbols() override;
  /// Renews the database description, writes "USE name;" and an empty line,
  /// then makes `name` current. These three throw 23, writing and changing
  /// nothing, for an empty name.
  void SelectDB(std::u16string name) override;
  /// Renews the database description, writes "CREATE DATABASE name;", then
  /// SelectDB(name).
  void NewDB(std::u16string name) override;
  /// Writes "DROP DATABASE IF EXISTS name;"; the current database and the
  /// database description stay.
  void DeleteDB(std::u16string name) override;
  /// 0 for any name: a script knows no existing databases.
  int ExistDB(std::u16string name) override;
  /// The database description, its character sets refilled with the 34 that
  /// MySQL scripts may name. Owned by the connection; valid until Create,
  /// SelectDB or NewDB renews it, or the connection's end. Made on first use
  /// when none of those has run yet.
  CZVMySQLDumpDatabaseInfo* GetDatabaseInfo() override;
  /// A fresh settings object with the current database, the output file, the
  /// line feed and the two switches (user name and password empty). Owned by
  /// the connection; valid until the next call or the connection's end.
  CZVMySQLDumpDatabaseConnectionInfo* GetDatabaseConnectionInfo() override;
  /// The output file name of the last Create.
  std::u16string GetConnectionString() override;

  /// Closes a previous file, renews the database description and stores the
  /// arguments. An empty `databaseName` starts a new script: the file is
  /// created or emptied and, with `insertComments`, the header is written.
  /// Otherwise the script is continued: the file is created or kept and written
  /// from its end. Names in the database statements are backquoted with
  /// `quoteNames`, and whenever they are not plain identifiers. Throws
  /// CZVMySQLDumpException with the file cause when the file cannot be opened
  /// or its end cannot be reached; the file is then closed.
  /// With GetKeepBackslashEscapes, the script then starts with the session
  /// statement of SetKeepBackslashEscapes, and a previous script gets its
  /// restoring statement first.
  void Create(std::u16string databaseName, std::u16string outputFileName, std::u16string lineFeed,
              int quoteNames, int insertComments);
  /// Makes every later Create write to a duplicate of `fd` (a descriptor the
  /// host opened and keeps owning) instead of opening `outputFileName`, which
  /// then only names the script; -1 goes back to opening by name. The host has
  /// then chosen the file: Create neither empties it nor moves to its end.
  void SetOutputDescriptor(int fd) { m_outputDescriptor = fd; }
  /// 1 (the default): each script written from Create on starts by saving
  /// the session's SQL mode and setting it to the same modes without
  /// NO_BACKSLASH_ESCAPES, so the backslash escapes of the text literals hold
  /// whatever mode the loading session has, and Close (or the next Create)
  /// restores it. 0 for a host that frames the script with session settings
  /// of its own. Read by the next Create.
  void SetKeepBackslashEscapes(int keep) { m_keepBackslashEscapes = keep; }
  /// The setting SetKeepBackslashEscapes stored.
  int GetKeepBackslashEscapes() const { return m_keepBackslashEscapes; }
  /// Appends the line feed to `statement`, converts it to the output code page
  /// ("?" for what the page lacks) and writes it at once, or into the output
  /// buffer when one is set. Throws CZVMySQLDumpException with the file cause
  /// when the write fails or no file is open (cause 6). A failed write leaves
  /// nothing of what it wrote: the file is cut back to where it began, so it
  /// ends with a whole statement. Unbuffered, only this statement is lost and
  /// the file stays open; buffered, see SetOutputBuffer.
  void WriteQuery(std::u16string_view statement);
  /// WriteQuery for a statement already in the output code page's bytes
  /// (without its line feed), for writers that build bytes themselves; the
  /// statement may come in `parts`, written in order as one, so that a large
  /// one need not be copied together. A statement larger than the buffer (or
  /// than 1 MiB unbuffered) goes to the file in several writes, from the
  /// caller's bytes.
  void WriteEncodedQuery(std::string_view statement);
  /// The statement in `parts`, written in order as one statement.
  void WriteEncodedQuery(std::initializer_list<std::string_view> parts);

  /// Buffered output, off (0) by default: statements then gather in a buffer
  /// of about `bytes` and reach the file in large writes when it fills, at
  /// Flush, Create, Close and the end of the connection; a statement larger
  /// than the buffer is written straight after what the buffer holds. A
  /// failed write drops what the buffer held and cuts the file back to its
  /// last complete write; the statement, Flush or Close that wrote throws the
  /// file cause, and every later WriteQuery and Flush throws the same cause
  /// (nothing more is written) until Create opens a file again. Setting 0
  /// writes what the buffer holds first (and throws as Flush).
  void SetOutputBuffer(std::size_t bytes);
  /// The buffer size SetOutputBuffer set; 0 when output is unbuffered.
  std::size_t GetOutputBuffer() const { return m_bufferLimit; }
  /// Hands what the buffer holds to the kernel. Throws as WriteQuery.
  void Flush();

  /// Makes `holder` (not owned; null for none) the writer whose open
  /// statement is written first when the next statement comes, or at Flush,
  /// Create and Close; the holder is forgotten once asked. A holder that ends
  /// first sets null.
  void SetOpenStatement(CZVOpenStatement* holder) { m_openStatement = holder; }
  /// The writer SetOpenStatement named that has not been asked yet, or null.
  CZVOpenStatement* GetOpenStatement() const { return m_openStatement; }
  /// Writes the statement that restores the session's SQL mode when Create
  /// wrote the one that set it, Flush, then closes the file. Throws as Flush;
  /// the file is closed in every case. The destructor closes without throwing: a host that must
  /// know whether the last statements reached the file calls Close first.
  void Close();
  /// How many statements WriteQuery has been given. Every writer writes its
  /// statement before it changes a description, so a writer that keeps text
  /// made from descriptions knows, by this number, that no other writer ran.
  std::uint64_t GetWrittenQueryCount() const { return m_writtenQueries; }

  /// The line feed, the comment switch and the name-quoting switch of the last
  /// Create.
  ///@{
  std::u16string GetLineFeedChars() const { return m_lineFeed; }
  int GetInsertComments() const { return m_insertComments; }
  int GetQuoteNames() const { return m_quoteNames; }
  ///@}
  /// The output file, owned by the connection.
  CZVFile* GetFile() { return &m_file; }

 protected:
  /// Replaces the database description by a new, empty one whose forbidden
  /// name characters are GetSpecialSymbols and whose replacement is "_".
  void Recreate();

 private:
  void OpenFile(CZVFile::OpenMode mode);
  /// Appends the line feed to m_pending's statement that begins at `start`
  /// and writes it, or keeps it for a later large write.
  void EndStatement(std::size_t start);
  /// Writes `bytes` at the file's end; on failure cuts the file back to where
  /// the write began, remembers the cause (buffered) and throws.
  void WriteBytes(std::string_view bytes);
  [[noreturn]] void ThrowStickyError() const;
  /// Has the holder of an open statement write it.
  void WriteOpenStatement();
  /// Writes the statement that restores the session's SQL mode, once, when
  /// this script set it.
  void EndSessionMode();

  std::unique_ptr<CZVMySQLDumpDatabaseConnectionInfo> m_connectionInfo;
  std::unique_ptr<CZVMySQLDumpDatabaseInfo> m_databaseInfo;
  CZVFile m_file;
  std::u16string m_headerFileName;
  std::u16string m_connectionString;
  std::u16string m_currentDatabase;
  std::u16string m_lineFeed;
  int m_quoteNames = 0;
  int m_insertComments = 0;
  int m_keepBackslashEscapes = 1;
  /// The session's SQL mode was set by this script and is restored at its end.
  bool m_sessionModeSet = false;
  /// The converted bytes not yet written: the statement being written
  /// (unbuffered) or every statement since the last write (buffered).
  std::string m_pending;
  std::size_t m_bufferLimit = 0;
  /// The cause of a failed buffered write (0: none), and its errno.
  int m_failedCause = 0;
  int m_failedOsError = 0;
  std::uint64_t m_writtenQueries = 0;
  CZVOpenStatement* m_openStatement = nullptr;
  int m_outputDescriptor = -1;
};
