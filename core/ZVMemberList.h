// Helpers the container descriptions share for their owned member lists:
// first-match lookup and saving and loading one numbered subsection each.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/ZVSerializer.h"
#include "platform/ZVString.h"

namespace zv {

/// The first member in list order for which `match` holds; nulls are skipped.
template <class T, class Match>
T* FindFirstMember(const std::vector<std::unique_ptr<T>>& list, Match match) {
  for (const auto& member : list) {
    if (member && match(*member)) return member.get();
  }
  return nullptr;
}

/// Writes `section` afresh with one subsection per member, numbered from 1
/// through `memberFormat` ("Table%d").
template <class T>
void SaveMemberList(CZVSerializer* ser, const char16_t* section, const char16_t* memberFormat,
                    const std::vector<std::unique_ptr<T>>& list) {
  ser->OpenSection(section, 1);
  int number = 0;
  for (const auto& member : list) {
    if (!member) continue;
    ser->OpenSection(Format(memberFormat, {++number}), 1);
    member->Serialize(ser);
    ser->CloseSection();
  }
  ser->CloseSection();
}

/// Replaces the list by one new member from `make` per subsection of
/// `section`, in the store's order, whatever the subsections are called.
template <class T, class Factory>
void LoadMemberList(CZVSerializer* ser, const char16_t* section,
                    std::vector<std::unique_ptr<T>>& list, Factory make) {
  ser->OpenSection(section, 0);
  /// Copied: the store's list may change while members load.
  std::vector<std::u16string> names;
  if (std::vector<std::u16string>* sub = ser->GetSubSections()) names = *sub;
  list.clear();
  for (const auto& name : names) {
    std::unique_ptr<T> member(make());
    if (!member) continue;  ///< the flavour could not make one: skip it
    ser->OpenSection(name, 0);
    member->UnSerialize(ser);
    ser->CloseSection();
    list.push_back(std::move(member));
  }
  ser->CloseSection();
}

}  // namespace zv
