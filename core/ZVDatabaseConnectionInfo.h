// The host's settings object for a target: where and as whom to connect, shown
// to the user, and saved and loaded with the host's project.
#pragma once

#include <string>
#include <utility>

#include "core/ZVSerializer.h"
#include "core/ZVTypes.h"
#include "platform/ZVExport.h"

/// The settings of a connection that a host saves and loads: the database,
/// the user and the password. Plain values, copied freely.
class ZV_EXPORT CZVDatabaseConnectionInfo {
 public:
  CZVDatabaseConnectionInfo() = default;
  /// Copies every setting.
  ///@{
  CZVDatabaseConnectionInfo(const CZVDatabaseConnectionInfo& other) = default;
  CZVDatabaseConnectionInfo& operator=(const CZVDatabaseConnectionInfo& other) = default;
  ///@}
  virtual ~CZVDatabaseConnectionInfo() = default;

  /// The family of the target (3 for MySQL).
  virtual DBTypes GetDBType() const = 0;
  /// 1 when the target writes a file instead of connecting to a server.
  virtual int IsFileWriter() const = 0;
  /// The database's name as a short label.
  virtual std::u16string GetDatabaseNameShort() const = 0;
  /// The description shown to the user.
  virtual std::u16string GetDatabaseConnectionInfo() const = 0;
  /// A copy of the most-derived class, owned by the caller.
  virtual CZVDatabaseConnectionInfo* Clone() const = 0;

  /// Writes section "Common": DBType, DatabaseName, UserName and UserPass (the
  /// password with the protected-string flag).
  virtual void Serialize(CZVSerializer* ser) const {
    ser->OpenSection(u"Common", 1);
    ser->WriteInt(u"DBType", GetDBType());
    ser->WriteString(u"DatabaseName", DatabaseName, 0);
    ser->WriteString(u"UserName", UserName, 0);
    ser->WriteString(u"UserPass", UserPass, 1);
    ser->CloseSection();
  }
  /// Reads the three strings of "Common", each defaulting to empty; DBType is
  /// not read.
  virtual void UnSerialize(CZVSerializer* ser) {
    ser->OpenSection(u"Common", 0);
    DatabaseName = ser->ReadString(u"DatabaseName", u"", 0);
    UserName = ser->ReadString(u"UserName", u"", 0);
    UserPass = ser->ReadString(u"UserPass", u"", 1);
    ser->CloseSection();
  }

  /// The database name, user name and password, stored as given. The
  /// password is saved with the protected-string flag.
  ///@{
  std::u16string GetDatabaseName() const { return DatabaseName; }
  void SetDatabaseName(std::u16string name) { DatabaseName = std::move(name); }
  std::u16string GetUserName() const { return UserName; }
  void SetUserName(std::u16string name) { UserName = std::move(name); }
  std::u16string GetUserPass() const { return UserPass; }
  void SetUserPass(std::u16string pass) { UserPass = std::move(pass); }
  ///@}

 protected:
  /// The stored values behind the accessors.
  ///@{
  std::u16string DatabaseName;
  std::u16string UserName;
  std::u16string UserPass;
  ///@}
};
