// How the write stage tells a failure of the driver library in its one line.
#pragma once

#include <string>

#include "ZVCoreMySQLDump/module/ZVMySQLDumpException.h"
#include "platform/ZVString.h"

namespace zvdump {

// The cause alone: the message's own "Error: " would repeat what the line
// says.
inline std::string DriverMessage(CZVMySQLDumpException& error) {
  const std::u16string cause = error.GetErrString();
  return zv::Utf16ToUtf8(cause.empty() ? error.GetErrMessage() : cause);
}

}  // namespace zvdump
