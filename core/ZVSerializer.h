// The host's settings store: named integers and strings in nested sections.
// The library never creates one; descriptions save and load through it.
#pragma once

#include <string>
#include <vector>

#include "platform/ZVExport.h"

/// A settings store of nested sections of keyed values, which descriptions
/// save themselves to and load themselves from; the host implements it (the
/// store is the host's).
class ZV_EXPORT CZVSerializer {
 public:
  virtual ~CZVSerializer() = default;

  /// Names of the subsections of the innermost open section, in the store's
  /// order. The store keeps ownership; valid until the store changes.
  virtual std::vector<std::u16string>* GetSubSections() = 0;
  /// Nonzero when a section of that name exists where OpenSection would open it.
  virtual int ExistSection(std::u16string name) = 0;
  /// Opens a section inside the innermost open one. Savers pass 1 the first time
  /// a section is opened in a save (its earlier content is dropped), 0 to add
  /// to a section written in the same save; loaders pass 0.
  virtual void OpenSection(std::u16string name, int flag) = 0;
  /// Closes the innermost open section.
  virtual void CloseSection() = 0;
  /// Missing keys and sections give the default.
  virtual int ReadInt(std::u16string key, int defaultValue) = 0;
  /// Flag 1 marks protected or verbatim values; they come back exactly as written.
  virtual std::u16string ReadString(std::u16string key, std::u16string defaultValue, int flag) = 0;
  /// Stores `value` under `key` in the innermost open section, replacing what
  /// was there; `flag` as ReadString takes it.
  ///@{
  virtual void WriteInt(std::u16string key, int value) = 0;
  virtual void WriteString(std::u16string key, std::u16string value, int flag) = 0;
  ///@}
};
