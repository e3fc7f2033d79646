/*
 * Sends error boxes through one handler slot for the whole process, filled with the stderr writer
 * on first use, so showing a box needs no earlier setup.
 */
#include "platform/ZVMessageBox.h"

#include <cstdio>
#include <string>
#include <utility>

#include "platform/ZVString.h"

namespace zv {
namespace {

void WriteToStandardError(void*, std::u16string_view caption, std::u16string_view text) {
  std::string line = Utf16ToUtf8(caption);
  line += ": ";
  line += Utf16ToUtf8(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

MessageBoxHandler& Handler() {
  static MessageBoxHandler handler = WriteToStandardError;
  return handler;
}

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  // Calling an empty std::function throws, so the default takes its place and the slot stays
  // callable.
  if (!handler) handler = WriteToStandardError;
  return std::exchange(Handler(), std::move(handler));
}

void ShowErrorMessageBox(void* owner, std::u16string_view caption, std::u16string_view text) {
  Handler()(owner, caption, text);
}

}  // namespace zv
