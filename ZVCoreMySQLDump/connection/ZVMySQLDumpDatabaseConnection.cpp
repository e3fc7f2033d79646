#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"

#include <iterator>
#include <vector>

#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "ZVCoreMySQLDump/writers/ZVSqlText.h"
#include "platform/ZVCodePage.h"
#include "platform/ZVString.h"

namespace {

constexpr unsigned kIdHeader = 201;

// The character sets a MySQL script may name, as the host offers them.
constexpr const char16_t* kSupportedCharSets[] = {
    u"armscii8", u"ascii",   u"big5",   u"binary", u"cp1250", u"cp1251",  u"cp1256",
    u"cp1257",   u"cp850",   u"cp852",  u"cp866",  u"dec8",   u"euckr",   u"gb2312",
    u"gbk",      u"geostd8", u"greek",  u"hebrew", u"hp8",    u"keybcs2", u"koi8r",
    u"koi8u",    u"latin1",  u"latin2", u"latin5", u"latin7", u"macce",   u"macroman",
    u"sjis",     u"swe7",    u"tis620", u"ucs2",   u"ujis",   u"utf8",
};
// A buffer that one large statement grew beyond this is dropped by the next.
constexpr std::size_t kKeptBufferBytes = 1 << 20;

}  // namespace

CZVMySQLDumpDatabaseConnection::CZVMySQLDumpDatabaseConnection() = default;

CZVMySQLDumpDatabaseConnection::~CZVMySQLDumpDatabaseConnection() {
  m_file.Close();
}

std::u16string CZVMySQLDumpDatabaseConnection::GetSpecialSymbols() {
  return u"|'\"\\:/*<>";
}

void CZVMySQLDumpDatabaseConnection::SelectDB(std::u16string name) {
  Recreate();
  WriteQuery(zv::Format(u"USE %s;", {zv::SqlName(name, m_quoteNames)}));
  WriteQuery(u"");
  m_currentDatabase = std::move(name);
}

void CZVMySQLDumpDatabaseConnection::NewDB(std::u16string name) {
  Recreate();
  WriteQuery(zv::Format(u"CREATE DATABASE %s;", {zv::SqlName(name, m_quoteNames)}));
  SelectDB(std::move(name));
}

void CZVMySQLDumpDatabaseConnection::DeleteDB(std::u16string name) {
  WriteQuery(zv::Format(u"DROP DATABASE IF EXISTS %s;", {zv::SqlName(name, m_quoteNames)}));
}

int CZVMySQLDumpDatabaseConnection::ExistDB(std::u16string) {
  return 0;
}

CZVMySQLDumpDatabaseInfo* CZVMySQLDumpDatabaseConnection::GetDatabaseInfo() {
  if (!m_databaseInfo) Recreate();
  std::vector<std::u16string>* charSets = m_databaseInfo->GetSupportedCharSets();
  charSets->assign(std::begin(kSupportedCharSets), std::end(kSupportedCharSets));
  return m_databaseInfo.get();
}

CZVMySQLDumpDatabaseConnectionInfo* CZVMySQLDumpDatabaseConnection::GetDatabaseConnectionInfo() {
  auto info = std::make_unique<CZVMySQLDumpDatabaseConnectionInfo>();
  info->SetDatabaseName(m_currentDatabase);
  info->SetUserName(u"");
  info->SetUserPass(u"");
  info->SetOutputFileName(m_connectionString);
  info->SetInsertComments(m_insertComments);
  info->SetLineFeedChars(m_lineFeed);
  info->SetQuoteNames(m_quoteNames);
  m_connectionInfo = std::move(info);
  return m_connectionInfo.get();
}

std::u16string CZVMySQLDumpDatabaseConnection::GetConnectionString() {
  return m_connectionString;
}

void CZVMySQLDumpDatabaseConnection::Create(std::u16string databaseName,
                                            std::u16string outputFileName, std::u16string lineFeed,
                                            int quoteNames, int insertComments) {
  m_file.Close();
  Recreate();
  m_currentDatabase = std::move(databaseName);
  m_headerFileName = outputFileName;
  m_connectionString = std::move(outputFileName);
  m_quoteNames = quoteNames;
  m_lineFeed = std::move(lineFeed);
  m_insertComments = insertComments;

  if (m_currentDatabase.empty()) {
    OpenFile(CZVFile::kCreateTruncate);
    if (m_insertComments) {
      WriteQuery(
          zv::FormatCommentTemplate(LoadResourceString(kIdHeader), m_headerFileName, m_lineFeed));
    }
  } else {
    OpenFile(CZVFile::kCreateKeep);
  }
}

void CZVMySQLDumpDatabaseConnection::Recreate() {
  m_databaseInfo.reset();
  m_databaseInfo = std::make_unique<CZVMySQLDumpDatabaseInfo>();
  m_databaseInfo->SetGarbageSymbols(GetSpecialSymbols());
  m_databaseInfo->SetGarbageReplace(u"_");
}

void CZVMySQLDumpDatabaseConnection::OpenFile(CZVFile::OpenMode mode) {
  try {
    if (m_outputDescriptor >= 0) {
      m_file.Attach(m_outputDescriptor);
      return;
    }
    m_file.Open(m_connectionString, mode);
    if (mode == CZVFile::kCreateKeep) m_file.SeekToEnd();
  } catch (CZVFileException* error) {
    // A file whose end was not found is closed, so that no statement can
    // overwrite what it holds.
    m_file.Close();
    throw CZVMySQLDumpException(error);
  }
}

void CZVMySQLDumpDatabaseConnection::WriteQuery(std::u16string_view statement) {
  ++m_writtenQueries;
  const zv::AnsiCodePage page = zv::GetAnsiCodePage();
  if (m_buffer.capacity() > kKeptBufferBytes) {
    std::string().swap(m_buffer);
  } else {
    m_buffer.clear();
  }
  zv::AppendAnsiText(m_buffer, statement, page);
  zv::AppendAnsiText(m_buffer, m_lineFeed, page);
  try {
    m_file.Write(m_buffer);
  } catch (CZVFileException* error) {
    throw CZVMySQLDumpException(error);
  }
}
