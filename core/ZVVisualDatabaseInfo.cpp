// The forms description as the database handles it: cloned, configured and
// pointed at its database.
#include "core/ZVVisualDatabaseInfo.h"

CZVVisualDatabaseInfo::CZVVisualDatabaseInfo() : DatabaseInfo(nullptr) {}

CZVVisualDatabaseInfo::CZVVisualDatabaseInfo(const CZVVisualDatabaseInfo& other)
    : CZVObjectInfo(other), DatabaseInfo(nullptr) {}

ZVTypeErrors CZVVisualDatabaseInfo::GetCorrect() const {
  return zv::kCorrect;
}

void CZVVisualDatabaseInfo::Configure(const CZVObjectInfo* other) {
  // The other database may have no forms description at all.
  if (other) CZVObjectInfo::Configure(other);
}

CZVVisualDatabaseInfo* CZVVisualDatabaseInfo::Clone(int) const {
  return new CZVVisualDatabaseInfo(*this);
}

bool CZVVisualDatabaseInfo::operator==(const CZVObjectInfo& other) const {
  return GetName() == other.GetName();
}

bool CZVVisualDatabaseInfo::operator!=(const CZVObjectInfo& other) const {
  return !(*this == other);
}
