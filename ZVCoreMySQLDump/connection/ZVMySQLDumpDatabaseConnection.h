// The dump target's connection: owns the script file and the one writer,
// WriteQuery, through which every statement reaches it, writes the database
// statements, and keeps the database description the writers record in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnectionInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpDatabaseInfo.h"
#include "core/ZVDatabaseConnection.h"
#include "platform/ZVExport.h"
#include "platform/ZVFile.h"

class ZV_EXPORT CZVMySQLDumpDatabaseConnection : public CZVDatabaseConnection {
 public:
  // No file is open until Create.
  CZVMySQLDumpDatabaseConnection();
  CZVMySQLDumpDatabaseConnection(const CZVMySQLDumpDatabaseConnection&) = delete;
  CZVMySQLDumpDatabaseConnection& operator=(const CZVMySQLDumpDatabaseConnection&) = delete;
  // Closes the file, then destroys the objects handed out by the getters.
  ~CZVMySQLDumpDatabaseConnection() override;

  // The nine characters | ' " \ : / * < > that may not stand in a name.
  std::u16string GetSpecialSymbols() override;
  // Renews the database description, writes "USE name;" and an empty line,
  // then makes `name` current.
  void SelectDB(std::u16string name) override;
  // Renews the database description, writes "CREATE DATABASE name;", then
  // SelectDB(name).
  void NewDB(std::u16string name) override;
  // Writes "DROP DATABASE IF EXISTS name;"; the current database and the
  // database description stay.
  void DeleteDB(std::u16string name) override;
  // 0 for any name: a script knows no existing databases.
  int ExistDB(std::u16string name) override;
  // The database description, its character sets refilled with the 34 that
  // MySQL scripts may name. Owned by the connection; valid until Create,
  // SelectDB or NewDB renews it, or the connection's end. Made on first use
  // when none of those has run yet.
  CZVMySQLDumpDatabaseInfo* GetDatabaseInfo() override;
  // A fresh settings object with the current database, the output file, the
  // line feed and the two switches (user name and password empty). Owned by
  // the connection; valid until the next call or the connection's end.
  CZVMySQLDumpDatabaseConnectionInfo* GetDatabaseConnectionInfo() override;
  // The output file name of the last Create.
  std::u16string GetConnectionString() override;

  // Closes a previous file, renews the database description and stores the
  // arguments. An empty `databaseName` starts a new script: the file is
  // created or emptied and, with `insertComments`, the header is written.
  // Otherwise the script is continued: the file is created or kept and written
  // from its end. Names in the database statements are backquoted with
  // `quoteNames`, and whenever they are not plain identifiers. Throws
  // CZVMySQLDumpException with the file cause when the file cannot be opened
  // or its end cannot be reached; the file is then closed.
  void Create(std::u16string databaseName, std::u16string outputFileName, std::u16string lineFeed,
              int quoteNames, int insertComments);
  // Makes every later Create write to a duplicate of `fd` (a descriptor the
  // host opened and keeps owning) instead of opening `outputFileName`, which
  // then only names the script; -1 goes back to opening by name. The host has
  // then chosen the file: Create neither empties it nor moves to its end.
  void SetOutputDescriptor(int fd) { m_outputDescriptor = fd; }
  // Appends the line feed to `statement`, converts it to the output code page
  // ("?" for what the page lacks) and writes it at once. Throws
  // CZVMySQLDumpException with the file cause when the write fails (the file
  // stays open) or no file is open (cause 6).
  void WriteQuery(std::u16string_view statement);
  // How many statements WriteQuery has been given. Every writer writes its
  // statement before it changes a description, so a writer that keeps text
  // made from descriptions knows, by this number, that no other writer ran.
  std::uint64_t GetWrittenQueryCount() const { return m_writtenQueries; }

  std::u16string GetLineFeedChars() const { return m_lineFeed; }
  int GetInsertComments() const { return m_insertComments; }
  int GetQuoteNames() const { return m_quoteNames; }
  // The output file, owned by the connection.
  CZVFile* GetFile() { return &m_file; }

 protected:
  // Replaces the database description by a new, empty one whose forbidden
  // name characters are GetSpecialSymbols and whose replacement is "_".
  void Recreate();

 private:
  void OpenFile(CZVFile::OpenMode mode);

  std::unique_ptr<CZVMySQLDumpDatabaseConnectionInfo> m_connectionInfo;
  std::unique_ptr<CZVMySQLDumpDatabaseInfo> m_databaseInfo;
  CZVFile m_file;
  std::u16string m_headerFileName;
  std::u16string m_connectionString;
  std::u16string m_currentDatabase;
  std::u16string m_lineFeed;
  int m_quoteNames = 0;
  int m_insertComments = 0;
  // The converted bytes of the statement being written, kept for the next one.
  std::string m_buffer;
  std::uint64_t m_writtenQueries = 0;
  int m_outputDescriptor = -1;
};
