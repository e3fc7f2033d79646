// The core column: its owner link and the report of selection changes.
#include "core/ZVFieldInfo.h"

#include "core/ZVTableInfo.h"

CZVFieldInfo::CZVFieldInfo() : TableInfo(nullptr) {}

CZVFieldInfo::CZVFieldInfo(const CZVFieldInfo& other) : CZVObjectInfo(other), TableInfo(nullptr) {}

void CZVFieldInfo::SetSelected(int selected) {
  CZVObjectInfo::SetSelected(selected);
  if (TableInfo) TableInfo->RecalcSelected(selected);
}

CZVTableInfo* CZVFieldInfo::GetTableInfo() const {
  return TableInfo;
}
void CZVFieldInfo::SetTableInfo(CZVTableInfo* table) {
  TableInfo = table;
}
