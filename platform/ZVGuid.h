// Identifiers for description objects: 128 random bits as a braced GUID text.
#pragma once

#include <string>

#include "platform/ZVExport.h"

namespace zv {

// A fresh version-4 GUID in the braced upper-case form
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (38 characters); empty when the
// system gives no random bytes.
ZV_EXPORT std::u16string NewGuidText();

}  // namespace zv
