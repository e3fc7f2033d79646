// Base of every description object: identifier, names, the selected and
// lower-case flags, and the virtual interface the whole family shares.
#pragma once

#include <cstdint>
#include <string>

#include "core/ZVTypes.h"
#include "platform/ZVExport.h"

class CZVSerializer;

/// A description is owned by whoever created it; a container description owns
/// its members and destroys them with itself. The virtual operations stand in
/// the family's fixed order; descendants append theirs after the destructor.
class ZV_EXPORT CZVObjectInfo {
 public:
  /// Empty names, selected, not lower-cased, with a fresh identifier.
  CZVObjectInfo();
  /// Copies identifier, names and flags: a copy has the same ID.
  CZVObjectInfo(const CZVObjectInfo& other);
  /// Descriptions are copied by construction or Clone, never assigned.
  CZVObjectInfo& operator=(const CZVObjectInfo&) = delete;

  /// Nonzero when the description takes part in the conversion (the default).
  virtual int GetSelected() const;
  /// Stores the flag; members tell their table, containers their members.
  virtual void SetSelected(int selected);
  /// Nonzero when GetName gives the name in lower case.
  virtual int GetLowerCase() const;
  /// Stores the flag; containers pass it on to their members.
  virtual void SetLowerCase(int lowerCase);
  /// The identifier (a braced GUID text) that links descriptions to each other
  /// and to saved settings; SetID takes a new one as it is.
  ///@{
  virtual std::u16string GetID() const;
  virtual void SetID(std::u16string id);
  ///@}
  /// A fresh braced GUID text; on failure the identifier stays as it was.
  virtual void GenerateID();
  /// The name, lower-cased when LowerCase is set; the stored name never changes.
  virtual std::u16string GetName() const;
  /// Stores the name the target gets, as given.
  virtual void SetName(std::u16string name);
  /// The object's name in the source database, which the script never
  /// changes; SetSrcName stores it as given.
  ///@{
  virtual std::u16string GetSrcName() const;
  virtual void SetSrcName(std::u16string srcName);
  ///@}
  /// 0 for the core classes; every MySQL description answers 3.
  virtual DBTypes GetDBType() const;
  /// Checks the description against the target's rules: zv::kCorrect (0)
  /// when it can be written, else an error number; never throws.
  virtual ZVTypeErrors GetCorrect() const = 0;
  /// Writes "Options" (Selected, LowerCase) and "Common" (Name, SrcName) where
  /// the caller positioned the store. The identifier is never saved.
  virtual void Serialize(CZVSerializer* ser) const;
  /// Reads the same keys with defaults; "SrcName" may also stand under
  /// "Options" (older layout), "Common" wins. The identifier is kept.
  virtual void UnSerialize(CZVSerializer* ser);
  /// Takes GetName, GetSelected and GetLowerCase of `other`; ID and SrcName stay.
  virtual void Configure(const CZVObjectInfo* other);
  /// A new object of the most-derived class; nonzero `selectedOnly` makes a
  /// container copy only its selected members. The caller owns the clone.
  virtual CZVObjectInfo* Clone(int selectedOnly) const = 0;
  /// Whether `other` describes the same object the same way; != is the
  /// negation. Each family says what it compares.
  ///@{
  virtual bool operator==(const CZVObjectInfo& other) const = 0;
  virtual bool operator!=(const CZVObjectInfo& other) const = 0;
  ///@}
  /// Containers destroy members through this base, so destruction is virtual.
  virtual ~CZVObjectInfo();

  /// A process-wide count that moves whenever a description's name may have
  /// changed: a name or lower-case flag set, loaded or configured, and a
  /// description made or destroyed. Writers that keep names from one statement
  /// to the next compare it to know that what they keep still holds.
  static std::uint64_t GetNameEpoch();

 protected:
  /// Moves the name epoch; descendants that write Name or LowerCase themselves
  /// call it.
  static void NoteNameChange();

  /// The stored values behind the accessors of the same names.
  ///@{
  std::u16string ID;
  std::u16string Name;
  std::u16string SrcName;
  int Selected;
  int LowerCase;
  ///@}
};
