/*
 * Turns statements into the bytes of a script file. Create must run before a statement can be
 * written; it opens the file, and Close or the next Create ends the script. WriteQuery and
 * WriteEncodedQuery first let a held-open statement go out, refuse to go on after a remembered
 * failure or without a file, then gather bytes in m_pending. EndStatement decides whether those
 * bytes wait or go through Flush to WriteBytes, which cuts the file back when a write fails.
 */
#include "ZVCoreMySQLDump/connection/ZVMySQLDumpDatabaseConnection.h"

#include <errno.h>

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "ZVCoreMySQLDump/module/ZVErrorNumbers.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "ZVCoreMySQLDump/writers/ZVSqlText.h"
#include "platform/ZVCodePage.h"
#include "platform/ZVString.h"

namespace {

constexpr unsigned kIdHeader = 201;

// The character sets a MySQL script may name, as the host offers them.
constexpr std::u16string_view kSupportedCharSets[] = {
    u"armscii8", u"ascii",   u"big5",   u"binary", u"cp1250", u"cp1251",  u"cp1256",
    u"cp1257",   u"cp850",   u"cp852",  u"cp866",  u"dec8",   u"euckr",   u"gb2312",
    u"gbk",      u"geostd8", u"greek",  u"hebrew", u"hp8",    u"keybcs2", u"koi8r",
    u"koi8u",    u"latin1",  u"latin2", u"latin5", u"latin7", u"macce",   u"macroman",
    u"sjis",     u"swe7",    u"tis620", u"ucs2",   u"ujis",   u"utf8",
};
// A buffer that one large statement grew beyond this (or beyond twice the
// output buffer) is dropped once written.
constexpr std::size_t kKeptBufferBytes = 1 << 20;
constexpr int kErrorFileCause = zv::kFileInvalidHandle;
// An empty name makes statements the server refuses.
void RequireDatabaseName(const std::u16string& name) {
  if (name.empty()) throw CZVMySQLDumpException(zv::kErrorNoDatabaseName);
}
// Saves the session's SQL mode and drops NO_BACKSLASH_ESCAPES from it (the
// value is a comma list of upper-case names without blanks), and restores it.
constexpr std::u16string_view kKeepEscapesStart =
    u"SET @ZV_SCRIPT_OLD_SQL_MODE=@@SQL_MODE, SQL_MODE=TRIM(BOTH ',' FROM "
    u"REPLACE(CONCAT(',',@@SQL_MODE,','),',NO_BACKSLASH_ESCAPES,',','));";
constexpr std::u16string_view kKeepEscapesEnd = u"SET SQL_MODE=@ZV_SCRIPT_OLD_SQL_MODE;";

}  // namespace

CZVMySQLDumpDatabaseConnection::CZVMySQLDumpDatabaseConnection() = default;

CZVMySQLDumpDatabaseConnection::~CZVMySQLDumpDatabaseConnection() {
  try {
    Close();
  } catch (const CZVMySQLDumpException&) {
    // A destructor does not throw; Close tells a host that asks.
  }
}

std::u16string CZVMySQLDumpDatabaseConnection::GetSpecialSymbols() {
  return u"|'\"\\:/*<>";
}

void CZVMySQLDumpDatabaseConnection::SelectDB(std::u16string name) {
  RequireDatabaseName(name);
  Recreate();
  WriteQuery(zv::Format(u"USE %s;", {zv::SqlName(name, m_quoteNames)}));
  WriteQuery(u"");
  // Set last, so a failed write leaves the previous database current.
  m_currentDatabase = std::move(name);
}

void CZVMySQLDumpDatabaseConnection::NewDB(std::u16string name) {
  RequireDatabaseName(name);
  Recreate();
  WriteQuery(zv::Format(u"CREATE DATABASE %s;", {zv::SqlName(name, m_quoteNames)}));
  SelectDB(std::move(name));
}

void CZVMySQLDumpDatabaseConnection::DeleteDB(std::u16string name) {
  RequireDatabaseName(name);
  WriteQuery(zv::Format(u"DROP DATABASE IF EXISTS %s;", {zv::SqlName(name, m_quoteNames)}));
}

int CZVMySQLDumpDatabaseConnection::ExistDB(std::u16string) {
  return 0;
}

CZVMySQLDumpDatabaseInfo* CZVMySQLDumpDatabaseConnection::GetDatabaseInfo() {
  // Null only until the first Create, SelectDB or NewDB; a host may ask before any of them.
  if (!m_databaseInfo) Recreate();
  std::vector<std::u16string>* charSets = m_databaseInfo->GetSupportedCharSets();
  // Handed out for change, so the list is put back on every call; it is
  // only compared where it is already whole, which is nearly always.
  if (!std::equal(charSets->begin(), charSets->end(), std::begin(kSupportedCharSets),
                  std::end(kSupportedCharSets))) {
    charSets->assign(std::begin(kSupportedCharSets), std::end(kSupportedCharSets));
  }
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
  // Frees the object of the previous call, so a pointer from that call dangles from here on.
  m_connectionInfo = std::move(info);
  return m_connectionInfo.get();
}

std::u16string CZVMySQLDumpDatabaseConnection::GetConnectionString() {
  return m_connectionString;
}

void CZVMySQLDumpDatabaseConnection::Create(std::u16string databaseName,
                                            std::u16string outputFileName, std::u16string lineFeed,
                                            int quoteNames, int insertComments) {
  // What the previous script still holds open or in the buffer belongs to it.
  const auto forget = [this] {
    m_sessionModeSet = false;
    m_openStatement = nullptr;
    m_failedCause = 0;
    m_pending.clear();
    m_file.Close();
  };
  try {
    // After a remembered failure both calls would only throw it again, and Create is the way out
    // of that state. The restoring statement comes before Flush so that it leaves with the rest of
    // the buffer.
    if (m_file.IsOpen() && m_failedCause == 0) {
      EndSessionMode();
      Flush();
    }
  } catch (const CZVMySQLDumpException&) {
    // The old script is dropped even when its last write failed; the new file is then not opened,
    // and the next Create starts without the old failure.
    forget();
    throw;
  }
  forget();
  Recreate();
  m_currentDatabase = std::move(databaseName);
  // Copied here because the next line moves the argument away.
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
  if (m_keepBackslashEscapes) {
    // The added commas let the mode match at either end of the list:
    // "ANSI_QUOTES,NO_BACKSLASH_ESCAPES" becomes ",ANSI_QUOTES,NO_BACKSLASH_ESCAPES,", REPLACE
    // leaves ",ANSI_QUOTES,", and TRIM leaves "ANSI_QUOTES".
    WriteQuery(kKeepEscapesStart);
    // Set only once the write has succeeded, so a script that never saved the mode is not given a
    // statement restoring it.
    m_sessionModeSet = true;
  }
}

void CZVMySQLDumpDatabaseConnection::EndSessionMode() {
  // The flag is cleared before the write, so a failed attempt is not repeated. WriteQuery lets a
  // held-open statement out first, which keeps its literals ahead of the mode change.
  if (!std::exchange(m_sessionModeSet, false)) return;
  WriteQuery(kKeepEscapesEnd);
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

void CZVMySQLDumpDatabaseConnection::SetOutputBuffer(std::size_t bytes) {
  // Flushed while the old limit still stands, so WriteBytes treats a failure as a buffered one and
  // remembers it; the limit then stays unchanged.
  if (bytes == 0 && !m_pending.empty()) Flush();
  m_bufferLimit = bytes;
}

void CZVMySQLDumpDatabaseConnection::ThrowStickyError() const {
  throw CZVMySQLDumpException(new CZVFileException(m_failedCause, m_failedOsError));
}

void CZVMySQLDumpDatabaseConnection::WriteBytes(std::string_view bytes) {
  const std::int64_t start = m_file.GetPosition();
  try {
    m_file.Write(bytes);
  } catch (CZVFileException* error) {
    m_file.TruncateTo(start);
    // A buffered write can carry statements whose callers were already told they succeeded, so the
    // loss has to be reported again later. Unbuffered, the one caller concerned gets the exception
    // and nothing is remembered.
    if (m_bufferLimit > 0) {
      m_failedCause = error->GetCause();
      m_failedOsError = error->GetOsError();
      m_pending.clear();
    }
    throw CZVMySQLDumpException(error);
  }
}

void CZVMySQLDumpDatabaseConnection::WriteOpenStatement() {
  // The holder is cleared before it is asked: it writes through this connection, which comes back
  // here, and the null pointer ends that recursion.
  if (CZVOpenStatement* holder = std::exchange(m_openStatement, nullptr)) {
    holder->WriteOpenStatement();
  }
}

void CZVMySQLDumpDatabaseConnection::Flush() {
  WriteOpenStatement();
  if (m_failedCause != 0) ThrowStickyError();
  if (m_pending.empty()) return;
  WriteBytes(m_pending);
  // clear() keeps the capacity, so an oversized buffer is swapped away instead. With a limit of 64
  // KiB the bound is 1 MiB; with a limit of 4 MiB it is 8 MiB.
  if (m_pending.capacity() > std::max(kKeptBufferBytes, 2 * m_bufferLimit)) {
    std::string().swap(m_pending);
  } else {
    m_pending.clear();
  }
}

void CZVMySQLDumpDatabaseConnection::Close() {
  try {
    // Without a file the holder has nowhere to write, so it is forgotten unasked.
    if (!m_file.IsOpen()) m_openStatement = nullptr;
    if (m_file.IsOpen() && m_failedCause == 0) EndSessionMode();
    // A remembered failure is thrown even if the file is already closed, so a repeated Close does
    // not report success.
    if (m_file.IsOpen() || m_failedCause != 0) Flush();
  } catch (const CZVMySQLDumpException&) {
    m_file.Close();
    throw;
  }
  m_file.Close();
}

void CZVMySQLDumpDatabaseConnection::EndStatement(std::size_t start) {
  zv::AppendAnsiText(m_pending, m_lineFeed, zv::GetAnsiCodePage());
  // With a limit of 65536, 65000 bytes held plus a 600-byte statement make 65600, and all of it is
  // written at once. A limit of 0 never returns here.
  if (m_bufferLimit > 0 && m_pending.size() < m_bufferLimit) return;
  try {
    Flush();
  } catch (const CZVMySQLDumpException&) {
    // Unbuffered, the statement is lost and the next one starts afresh.
    if (m_bufferLimit == 0) m_pending.resize(start);
    throw;
  }
}

void CZVMySQLDumpDatabaseConnection::WriteQuery(std::u16string_view statement) {
  // Must come before the size of m_pending is taken below, since the holder appends its own
  // statement to that buffer.
  WriteOpenStatement();
  ++m_writtenQueries;
  if (m_failedCause != 0) ThrowStickyError();
  if (!m_file.IsOpen()) throw CZVMySQLDumpException(new CZVFileException(kErrorFileCause, EBADF));
  const std::size_t start = m_pending.size();
  zv::AppendAnsiText(m_pending, statement, zv::GetAnsiCodePage());
  EndStatement(start);
}

void CZVMySQLDumpDatabaseConnection::WriteEncodedQuery(std::string_view statement) {
  WriteEncodedQuery({statement});
}

void CZVMySQLDumpDatabaseConnection::WriteEncodedQuery(
    std::initializer_list<std::string_view> parts) {
  WriteOpenStatement();
  ++m_writtenQueries;
  if (m_failedCause != 0) ThrowStickyError();
  if (!m_file.IsOpen()) throw CZVMySQLDumpException(new CZVFileException(kErrorFileCause, EBADF));
  std::size_t total = 0;
  for (const std::string_view part : parts) total += part.size();
  // With a limit of 4096, parts of 3000 and 2000 bytes total 5000 and bypass the buffer;
  // unbuffered, the bound is 1 MiB.
  const std::size_t direct = m_bufferLimit > 0 ? m_bufferLimit : kKeptBufferBytes;
  if (total < direct) {
    const std::size_t start = m_pending.size();
    for (const std::string_view part : parts) m_pending.append(part);
    EndStatement(start);
    return;
  }
  // Too large for the buffer: written from the caller's bytes, after what the
  // buffer holds, and cut off whole when it fails.
  Flush();
  // Taken after Flush, so that cutting back to it spares the earlier statements.
  const std::int64_t start = m_file.GetPosition();
  std::string lineFeed;
  zv::AppendAnsiText(lineFeed, m_lineFeed, zv::GetAnsiCodePage());
  try {
    for (const std::string_view part : parts) WriteBytes(part);
    WriteBytes(lineFeed);
  } catch (const CZVMySQLDumpException&) {
    // WriteBytes cuts off only the part that failed; this also removes the parts written before
    // it, so no half statement remains.
    m_file.TruncateTo(start);
    throw;
  }
}
