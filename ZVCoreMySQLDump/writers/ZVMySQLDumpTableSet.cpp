#include "ZVCoreMySQLDump/writers/ZVMySQLDumpTableSet.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "ZVCoreMySQLDump/module/ZVErrorNumbers.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpFieldInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpForeignKeyInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpIndexInfo.h"
#include "ZVCoreMySQLDump/mysql/ZVMySQLDumpTableInfo.h"
#include "ZVCoreMySQLDump/writers/ZVColumnDefinition.h"
#include "ZVCoreMySQLDump/writers/ZVKeyClause.h"
#include "ZVCoreMySQLDump/writers/ZVMySQLDescription.h"
#include "ZVCoreMySQLDump/writers/ZVSqlText.h"
#include "core/ZVDatabaseInfo.h"
#include "platform/ZVString.h"

namespace {

// Resource number of the comment template that AddTableEx fills with the table name and writes
// ahead of CREATE TABLE.
constexpr unsigned int kStructureBanner = 210;

// Puts a comma first without a test: keys and foreign keys come after the columns, and AddTableEx
// has already refused a statement with no column.
void AppendMemberSeparator(std::u16string& params, const std::u16string& lineFeed) {
  params.push_back(u',');
  params.append(lineFeed);
  params.append(u"  ");
}

}  // namespace

void CZVRecordedTableIndex::Reset(CZVDatabaseInfo* database) {
  m_database = database;
  m_read = 0;
  m_last = nullptr;
  m_positions.clear();
}

void CZVRecordedTableIndex::Rebuild() {
  Reset(m_database);
  TakeInAppended();
}

void CZVRecordedTableIndex::TakeInAppended() {
  if (m_database == nullptr) return;
  const auto& tables = m_database->Tables;
  // Shorter, or its last table taken in replaced: changed by others.
  if (tables.size() < m_read || (m_read > 0 && tables[m_read - 1].get() != m_last)) {
    // Rebuild sets m_read to 0 and calls this method again; with nothing taken in, the test above
    // cannot hold a second time, so the recursion stops after one level.
    Rebuild();
    return;
  }
  // Positions are appended in rising order, which keeps each name's vector sorted. A null entry
  // counts as read but gets no name.
  for (; m_read < tables.size(); ++m_read) {
    if (tables[m_read] != nullptr) m_positions[tables[m_read]->GetName()].push_back(m_read);
  }
  // Kept only to compare addresses at the next lookup; it is not dereferenced, so it may outlive
  // its table.
  m_last = m_read > 0 ? tables[m_read - 1].get() : nullptr;
}

// The vectors are sorted, so the front is the earliest table of that name in the list.
std::size_t CZVRecordedTableIndex::FirstOf(const std::u16string& name) const {
  const auto it = m_positions.find(name);
  return it != m_positions.end() && !it->second.empty() ? it->second.front() : kNotFound;
}

std::size_t CZVRecordedTableIndex::Find(const std::u16string& name) {
  if (m_database == nullptr) return kNotFound;
  TakeInAppended();
  const std::size_t position = FirstOf(name);
  if (position == kNotFound) return kNotFound;
  const auto& table = m_database->Tables[position];
  // A table renamed by others in the middle of the list changes neither the size nor the last
  // entry, so TakeInAppended does not notice it. Checking the name here catches the stale position
  // before it is returned.
  if (table != nullptr && table->GetName() == name) return position;
  Rebuild();
  return FirstOf(name);
}

void CZVRecordedTableIndex::Drop(const std::u16string& name, std::size_t position) {
  const auto it = m_positions.find(name);
  if (it == m_positions.end()) return;
  auto& positions = it->second;
  positions.erase(std::remove(positions.begin(), positions.end(), position), positions.end());
  // An emptied vector is removed with its name, so dropped and renamed names do not pile up in the
  // map.
  if (positions.empty()) m_positions.erase(it);
}

// Call it after the list itself has shrunk, since m_last is read from the new list. Erasing
// position 1 of four read tables turns positions 2 and 3 into 1 and 2, m_read into 3, and m_last
// into the table now at 2. The erased position is dropped first because the shift leaves an equal
// position alone.
void CZVRecordedTableIndex::Erased(std::size_t position, const std::u16string& name) {
  Drop(name, position);
  for (auto& entry : m_positions) {
    for (std::size_t& at : entry.second) {
      if (at > position) --at;
    }
  }
  if (m_read > position) --m_read;
  m_last = m_read > 0 ? m_database->Tables[m_read - 1].get() : nullptr;
}

void CZVRecordedTableIndex::Renamed(std::size_t position, const std::u16string& oldName,
                                    const std::u16string& newName) {
  Drop(oldName, position);
  auto& positions = m_positions[newName];
  // Inserted in sorted place, not at the end, because FirstOf relies on the order: renaming
  // position 2 to a name held by 0 and 4 gives 0, 2, 4.
  positions.insert(std::lower_bound(positions.begin(), positions.end(), position), position);
}

void CZVMySQLDumpTableSet::Create(CZVMySQLDumpDatabaseConnection* connection) {
  if (connection == nullptr) throw CZVMySQLDumpException(zv::kErrorUnsupported);
  m_connection = connection;
  m_databaseInfo = connection->GetDatabaseInfo();
  m_index.Reset(m_databaseInfo);
  MoveFirst();
}

CZVMySQLDumpDatabaseConnection* CZVMySQLDumpTableSet::GetDatabaseConnection() {
  return m_connection;
}

std::u16string CZVMySQLDumpTableSet::GetTableName() {
  return m_current != nullptr ? m_current->GetName() : std::u16string();
}

// Zero leaves the cursor where it is. Otherwise the cursor goes to the first table, after a full
// Create if the connection now has a different description object, since the index and cursor
// would still refer to the former one.
void CZVMySQLDumpTableSet::Refresh(int refresh) {
  if (!refresh) return;
  // The lookups stay in step with the same description.
  if (m_connection->GetDatabaseInfo() != m_databaseInfo) {
    Create(m_connection);
  } else {
    MoveFirst();
  }
}

CZVTableInfo* CZVMySQLDumpTableSet::FindTable(const CZVDatabaseInfo* database,
                                              const std::u16string& name) {
  if (database == nullptr) return nullptr;
  // The index holds positions of this set's own description only; another one has to be walked.
  if (database == m_databaseInfo) {
    const std::size_t position = m_index.Find(name);
    return position != CZVRecordedTableIndex::kNotFound ? database->Tables[position].get()
                                                        : nullptr;
  }
  for (const auto& table : database->Tables) {
    if (table != nullptr && table->GetName() == name) return table.get();
  }
  return nullptr;
}

int CZVMySQLDumpTableSet::AddTableEx(CZVTableInfo* table, int refresh) {
  if (table == nullptr) throw CZVMySQLDumpException(zv::kErrorMemory);
  if (table->Fields.empty()) throw CZVMySQLDumpException(zv::kErrorCreateTableNoFields);
  const auto* mysqlTable = zv::AsMySQL<CZVMySQLDumpTableInfo>(table);

  const std::u16string lineFeed = m_connection->GetLineFeedChars();
  const int quoteNames = m_connection->GetQuoteNames();
  const std::u16string name = mysqlTable->GetName();

  // The whole statement is made before anything is written, so that a member
  // it refuses leaves no banner behind.
  std::u16string params;
  std::u16string line;
  for (const auto& field : mysqlTable->Fields) {
    if (field == nullptr || !field->GetSelected()) continue;
    const auto* column = zv::AsMySQL<CZVMySQLDumpFieldInfo>(field.get());
    line.clear();
    zv::AppendColumnDefinition(line, *column, column->GetName(), quoteNames);
    if (!params.empty()) params.push_back(u',');
    params.append(lineFeed);
    params.append(u"  ");
    params.append(zv::TrimRight(line));
  }
  // A table whose columns are all left out has no statement MySQL takes.
  if (params.empty()) throw CZVMySQLDumpException(zv::kErrorCreateTableNoFields);
  for (const auto& index : mysqlTable->Indexes) {
    if (index == nullptr || !index->GetSelected()) continue;
    AppendMemberSeparator(params, lineFeed);
    params.append(zv::IndexClause(*zv::AsMySQL<CZVMySQLDumpIndexInfo>(index.get())));
  }
  for (const auto& foreignKey : mysqlTable->ForeignKeys) {
    if (foreignKey == nullptr || !foreignKey->GetSelected()) continue;
    AppendMemberSeparator(params, lineFeed);
    params.append(zv::ForeignKeyClause(*zv::AsMySQL<CZVMySQLDumpForeignKeyInfo>(foreignKey.get())));
  }
  params.append(lineFeed);

  std::u16string query = u"CREATE TABLE ";
  zv::AppendSqlName(query, name, quoteNames);
  query.append(u" (");
  query.append(params);
  query.push_back(u')');
  const std::u16string charSet = mysqlTable->GetCharSet();
  if (!charSet.empty()) {
    query.append(u" DEFAULT CHARSET=");
    query.append(charSet);
  }
  const std::u16string engine = mysqlTable->GetTableType();
  if (!engine.empty()) {
    query.append(u" ENGINE=");
    query.append(engine);
  }
  query.push_back(u';');
  if (m_connection->GetInsertComments()) {
    m_connection->WriteQuery(
        zv::FormatCommentTemplate(LoadResourceString(kStructureBanner), name, lineFeed));
  }
  m_connection->WriteQuery(query);

  // Recorded only once its statement is in the script.
  try {
    auto copy = std::make_unique<CZVMySQLDumpTableInfo>(*mysqlTable, 1);
    copy->SetDatabaseInfo(m_databaseInfo);
    m_databaseInfo->Tables.push_back(std::move(copy));
  } catch (const std::bad_alloc&) {
    throw CZVMySQLDumpException(zv::kErrorMemory);
  }
  Refresh(refresh);
  return 1;
}

int CZVMySQLDumpTableSet::AddTable(std::u16string, std::u16string, int) {
  throw CZVMySQLDumpException(zv::kErrorUnsupported);
}

int CZVMySQLDumpTableSet::RemoveTable(int refresh) {
  return RemoveTable(GetTableName(), refresh);
}

int CZVMySQLDumpTableSet::RemoveTable(std::u16string name, int refresh) {
  if (name.empty()) throw CZVMySQLDumpException(zv::kErrorDeleteTableNoName);
  std::u16string query = u"DROP TABLE IF EXISTS ";
  zv::AppendSqlName(query, name, m_connection->GetQuoteNames());
  query.push_back(u';');

  auto& tables = m_databaseInfo->Tables;
  const std::size_t found = m_index.Find(name);
  m_connection->WriteQuery(query);
  if (found != CZVRecordedTableIndex::kNotFound) {
    // The cursor keeps standing where it stood: it must not point at the
    // destroyed table, and the next position follows the shifted list.
    if (tables[found].get() == m_current) m_current = nullptr;
    if (m_next != kNoPosition && m_next > found) --m_next;
    tables.erase(tables.begin() + static_cast<std::ptrdiff_t>(found));
    m_index.Erased(found, name);
  }
  Refresh(refresh);
  return 1;
}

int CZVMySQLDumpTableSet::RenameTable(std::u16string newName, int refresh) {
  return RenameTable(GetTableName(), std::move(newName), refresh);
}

int CZVMySQLDumpTableSet::RenameTable(std::u16string oldName, std::u16string newName, int refresh) {
  if (newName == oldName) return 1;
  if (oldName.empty() || newName.empty()) throw CZVMySQLDumpException(zv::kErrorRenameTableNoName);
  const int quoteNames = m_connection->GetQuoteNames();
  std::u16string query = u"RENAME TABLE ";
  zv::AppendSqlName(query, oldName, quoteNames);
  query.append(u" TO ");
  zv::AppendSqlName(query, newName, quoteNames);
  query.push_back(u';');

  const std::size_t found = m_index.Find(oldName);
  if (found == CZVRecordedTableIndex::kNotFound)
    throw CZVMySQLDumpException(zv::kErrorRenameTableNotFound);
  m_connection->WriteQuery(query);
  m_databaseInfo->Tables[found]->SetName(newName);
  m_index.Renamed(found, oldName, newName);
  Refresh(refresh);
  return 1;
}

// Both parts are needed: on the last table m_next is already kNoPosition while m_current is still
// set, and after the current table is dropped m_current is null while m_next may still lead on.
int CZVMySQLDumpTableSet::GetEOF() {
  return m_next == kNoPosition && m_current == nullptr ? 1 : 0;
}

int CZVMySQLDumpTableSet::MoveFirst() {
  m_next = (m_databaseInfo != nullptr && !m_databaseInfo->Tables.empty()) ? 0 : kNoPosition;
  return MoveNext();
}

int CZVMySQLDumpTableSet::MoveNext() {
  const std::size_t count = m_databaseInfo != nullptr ? m_databaseInfo->Tables.size() : 0;
  // m_next can equal the count without being kNoPosition when the table after the current one was
  // dropped and was the last.
  if (m_next == kNoPosition || m_next >= count) {
    m_next = kNoPosition;
    m_current = nullptr;
    return 0;
  }
  m_current = m_databaseInfo->Tables[m_next].get();
  ++m_next;
  if (m_next == count) m_next = kNoPosition;
  return 1;
}

int CZVMySQLDumpTableSet::MovePrev() {
  // The current table stands just before the next position.
  if (m_next == kNoPosition || m_next < 2 || m_next > m_databaseInfo->Tables.size()) return 0;
  // With m_next at 3 the current table is at index 2; index 1 becomes current and m_next falls to
  // 2.
  m_current = m_databaseInfo->Tables[m_next - 2].get();
  --m_next;
  return 1;
}

// Walks with the cursor itself, so the previous position is lost whether or not the name is found.
int CZVMySQLDumpTableSet::MoveTo(std::u16string name) {
  MoveFirst();
  while (!GetEOF()) {
    if (name == GetTableName()) return 1;
    MoveNext();
  }
  MoveFirst();
  return 0;
}
