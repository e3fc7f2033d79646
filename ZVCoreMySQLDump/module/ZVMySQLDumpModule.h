// Module entry of the driver and the one way every part fetches a fixed text
// of the string table.
#pragma once

#include <string>

#include "platform/ZVExport.h"

/// Loads the string table from `path` + "/ZVCoreMySQLDump_Res.strings"; an empty
/// path loads the table compiled into the library (or the file named by an
/// earlier call). Unloads the previous table first. Returns 1 when a table is
/// loaded, else 0 (every text empty); never throws.
ZV_EXPORT int ZVMySQLDumpInit(std::u16string path);
/// The version text (id 101), empty while no table is loaded.
ZV_EXPORT std::u16string ZVMySQLDumpGetVer();
/// Unloads the string table; the resource name set by ZVMySQLDumpInit stays.
ZV_EXPORT void ZVMySQLDumpDestroy();
/// The text of `id`, empty when no table is loaded or the id is missing.
ZV_EXPORT std::u16string LoadResourceString(unsigned int id);
