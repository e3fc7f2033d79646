// The alias part shared by every query source.
#include "core/ZVSourceInfo.h"

CZVSourceAliaceInfo::CZVSourceAliaceInfo() : Tag(0) {}

CZVSourceAliaceInfo::CZVSourceAliaceInfo(const CZVSourceAliaceInfo& other)
    : CZVObjectInfo(other), Tag(0) {}

CZVSourceAliaceInfo::~CZVSourceAliaceInfo() = default;

void CZVSourceAliaceInfo::SetAlias(std::u16string alias) {
  Alias = std::move(alias);
}
