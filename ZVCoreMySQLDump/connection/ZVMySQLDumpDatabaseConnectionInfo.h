// The dump target's settings: output file, line feed, and the switches for
// comments and quoted names, on top of the host's database and user names.
#pragma once

#include <string>
#include <utility>

#include "core/ZVDatabaseConnectionInfo.h"
#include "platform/ZVExport.h"

/// The settings of a script connection: beside the base's, the output file,
/// the line feed and the comment and name-quoting switches.
class ZV_EXPORT CZVMySQLDumpDatabaseConnectionInfo : public CZVDatabaseConnectionInfo {
 public:
  /// User name "root", line feed CR LF, comments and quoted names on.
  CZVMySQLDumpDatabaseConnectionInfo();
  /// Copies every setting.
  ///@{
  CZVMySQLDumpDatabaseConnectionInfo(const CZVMySQLDumpDatabaseConnectionInfo& other) = default;
  CZVMySQLDumpDatabaseConnectionInfo& operator=(const CZVMySQLDumpDatabaseConnectionInfo& other) =
      default;
  ///@}
  ~CZVMySQLDumpDatabaseConnectionInfo() override;

  /// 3, the MySQL kind.
  DBTypes GetDBType() const override;
  /// 1: the target is a file.
  int IsFileWriter() const override;
  /// The database name.
  std::u16string GetDatabaseNameShort() const override;
  /// Three CR LF-ended lines: "-- MySQL Dump --", "FileName: " with the file
  /// part of the output file name (after the last backslash or slash; the
  /// whole name when there is none or it ends the name) and "Database: " with
  /// the database name.
  std::u16string GetDatabaseConnectionInfo() const override;
  CZVMySQLDumpDatabaseConnectionInfo* Clone() const override;
  /// Writes "Common" (base), then "MySQLDump": OutputFileName, LineFeedChars
  /// (protected-string flag), InsertComments and QuoteNames.
  void Serialize(CZVSerializer* ser) const override;
  /// Reads what Serialize writes; a store from an older save supplies the
  /// quoting switch as "VersionNew" and the line feed as "LineFeedWindows".
  /// Missing comments default to off.
  void UnSerialize(CZVSerializer* ser) override;

  /// The output file name, the line feed characters, and the comment and
  /// name-quoting switches (nonzero: on), stored as given.
  ///@{
  std::u16string GetOutputFileName() const { return OutputFileName; }
  void SetOutputFileName(std::u16string name) { OutputFileName = std::move(name); }
  std::u16string GetLineFeedChars() const { return LineFeedChars; }
  void SetLineFeedChars(std::u16string chars) { LineFeedChars = std::move(chars); }
  int GetInsertComments() const { return InsertComments; }
  void SetInsertComments(int insertComments) { InsertComments = insertComments; }
  int GetQuoteNames() const { return QuoteNames; }
  void SetQuoteNames(int quoteNames) { QuoteNames = quoteNames; }
  ///@}

 protected:
  /// The stored values behind the accessors.
  ///@{
  std::u16string OutputFileName;
  std::u16string LineFeedChars;
  int InsertComments;
  int QuoteNames;
  ///@}
};
