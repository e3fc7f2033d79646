// Description of the data-entry forms of a database. The database owns at
// most one, clones it with itself and points the clone at the new database.
#pragma once

#include "core/ZVObjectInfo.h"

class CZVDatabaseInfo;

/// The description of a database's forms, which the host keeps with the
/// database (CZVDatabaseInfo::SetVisualDatabaseInfo) and checks itself.
class ZV_EXPORT CZVVisualDatabaseInfo : public CZVObjectInfo {
 public:
  CZVVisualDatabaseInfo();
  /// Copies the common part; the copy belongs to no database.
  CZVVisualDatabaseInfo(const CZVVisualDatabaseInfo& other);

  /// Forms are checked by the host, not here.
  ZVTypeErrors GetCorrect() const override;
  /// Takes the common part of `other`; a null `other` changes nothing.
  void Configure(const CZVObjectInfo* other) override;
  CZVVisualDatabaseInfo* Clone(int selectedOnly) const override;
  bool operator==(const CZVObjectInfo& other) const override;
  bool operator!=(const CZVObjectInfo& other) const override;

  /// The database that owns the forms description; not owned.
  ///@{
  CZVDatabaseInfo* GetDatabaseInfo() const { return DatabaseInfo; }
  void SetDatabaseInfo(CZVDatabaseInfo* database) { DatabaseInfo = database; }
  ///@}

 protected:
  /// The owning database; not owned.
  CZVDatabaseInfo* DatabaseInfo;
};
