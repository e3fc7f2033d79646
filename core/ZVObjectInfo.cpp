// The common part of every description: names, flags, identifier and their
// sections in the settings store.
#include "core/ZVObjectInfo.h"

#include <atomic>

#include "core/ZVSerializer.h"
#include "platform/ZVGuid.h"
#include "platform/ZVString.h"

namespace {

// Atomic only so that descriptions on several connections of several threads
// do not race; nothing orders by it.
std::atomic<std::uint64_t> g_nameEpoch{0};

}  // namespace

std::uint64_t CZVObjectInfo::GetNameEpoch() {
  return g_nameEpoch.load(std::memory_order_relaxed);
}

void CZVObjectInfo::NoteNameChange() {
  g_nameEpoch.fetch_add(1, std::memory_order_relaxed);
}

// A description made where a destroyed one stood must not pass for it, so
// making and destroying one move the epoch as well.
CZVObjectInfo::CZVObjectInfo() : Selected(1), LowerCase(0) {
  NoteNameChange();
  CZVObjectInfo::GenerateID();
}

CZVObjectInfo::CZVObjectInfo(const CZVObjectInfo& other)
    : ID(other.ID),
      Name(other.Name),
      SrcName(other.SrcName),
      Selected(other.Selected),
      LowerCase(other.LowerCase) {
  NoteNameChange();
}

CZVObjectInfo::~CZVObjectInfo() {
  NoteNameChange();
}

int CZVObjectInfo::GetSelected() const {
  return Selected;
}
void CZVObjectInfo::SetSelected(int selected) {
  Selected = selected;
}
int CZVObjectInfo::GetLowerCase() const {
  return LowerCase;
}
void CZVObjectInfo::SetLowerCase(int lowerCase) {
  LowerCase = lowerCase;
  NoteNameChange();
}
std::u16string CZVObjectInfo::GetID() const {
  return ID;
}
void CZVObjectInfo::SetID(std::u16string id) {
  ID = std::move(id);
}

void CZVObjectInfo::GenerateID() {
  std::u16string id = zv::NewGuidText();
  if (!id.empty()) ID = std::move(id);
}

std::u16string CZVObjectInfo::GetName() const {
  return LowerCase ? zv::ToLower(Name) : Name;
}
void CZVObjectInfo::SetName(std::u16string name) {
  Name = std::move(name);
  NoteNameChange();
}
std::u16string CZVObjectInfo::GetSrcName() const {
  return SrcName;
}
void CZVObjectInfo::SetSrcName(std::u16string srcName) {
  SrcName = std::move(srcName);
}
DBTypes CZVObjectInfo::GetDBType() const {
  return zv::kDBTypeCore;
}

void CZVObjectInfo::Serialize(CZVSerializer* ser) const {
  ser->OpenSection(u"Options", 1);
  ser->WriteInt(u"Selected", Selected);
  ser->WriteInt(u"LowerCase", LowerCase);
  ser->CloseSection();
  ser->OpenSection(u"Common", 1);
  // The stored name, not GetName: the lower-case flag is saved on its own.
  ser->WriteString(u"Name", Name, 0);
  ser->WriteString(u"SrcName", SrcName, 0);
  ser->CloseSection();
}

void CZVObjectInfo::UnSerialize(CZVSerializer* ser) {
  ser->OpenSection(u"Options", 0);
  // Older stores kept the source name under "Options"; it is the default for
  // the value under "Common".
  std::u16string oldSrcName = ser->ReadString(u"SrcName", u"", 0);
  Selected = ser->ReadInt(u"Selected", 1);
  LowerCase = ser->ReadInt(u"LowerCase", 0);
  ser->CloseSection();
  ser->OpenSection(u"Common", 0);
  Name = ser->ReadString(u"Name", u"", 0);
  SrcName = ser->ReadString(u"SrcName", oldSrcName, 0);
  ser->CloseSection();
  NoteNameChange();
}

void CZVObjectInfo::Configure(const CZVObjectInfo* other) {
  Name = other->GetName();
  Selected = other->GetSelected();
  LowerCase = other->GetLowerCase();
  NoteNameChange();
}
