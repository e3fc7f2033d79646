// The modal error box, with the error icon and one OK button. Hosts replace
// the handler to show it their way; by default it goes to standard error.
#pragma once

#include <functional>
#include <string_view>

#include "platform/ZVExport.h"

namespace zv {

// Shows `text` under `caption` as an error box owned by the window `owner`
// and returns when the user has closed it.
using MessageBoxHandler =
    std::function<void(void* owner, std::u16string_view caption, std::u16string_view text)>;

// Installs `handler` and returns the one it replaces; an empty handler puts
// back the default, which writes "caption: text" and a line feed to stderr.
ZV_EXPORT MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Shows the error box through the installed handler.
ZV_EXPORT void ShowErrorMessageBox(void* owner, std::u16string_view caption,
                                   std::u16string_view text);

}  // namespace zv
