/*
 * Keeps a single string table for the whole process and answers text lookups by numeric id from
 * it. Init chooses the source, a resource file or the compiled-in text, parses it into a new table
 * and puts that into the shared state. Lookups return copies, so a text stays usable after the
 * table is unloaded or replaced. The state is unlocked, so loading and unloading must not overlap
 * with a lookup on another thread.
 */
#include "ZVCoreMySQLDump/module/ZVMySQLDumpModule.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "ZVCoreMySQLDump/module/ZVStringTable.h"
#include "platform/ZVString.h"

namespace {

// The process-wide state: which table to load and the table loaded, if any.
struct ModuleState {
  // The resource file to load; empty names the table compiled into the library.
  std::u16string resourceName;
  std::unique_ptr<zv::StringTable> table;
};

ModuleState& State() {
  static ModuleState state;
  return state;
}

std::optional<std::string> ReadWholeFile(const std::u16string& name) {
  const std::string path = zv::Utf16ToUtf8(name);
  // A zero character would end the path early for the file system and could open a different file.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::unique_ptr<zv::StringTable> LoadTable(const std::u16string& name) {
  auto table = std::make_unique<zv::StringTable>();
  if (name.empty()) return table->Parse(zv::CompiledStringTableText()) ? std::move(table) : nullptr;
  std::optional<std::string> text = ReadWholeFile(name);
  if (!text || !table->Parse(*text)) return nullptr;
  return table;
}

}  // namespace

int ZVMySQLDumpInit(std::u16string path) {
  ModuleState& state = State();
  if (!path.empty()) state.resourceName = path + u"/ZVCoreMySQLDump_Res.strings";
  // Dropped before loading, so a failed load leaves no table rather than the old one.
  state.table.reset();
  state.table = LoadTable(state.resourceName);
  return state.table ? 1 : 0;
}

std::u16string ZVMySQLDumpGetVer() {
  return LoadResourceString(101);
}

void ZVMySQLDumpDestroy() {
  State().table.reset();
}

std::u16string LoadResourceString(unsigned int id) {
  const zv::StringTable* table = State().table.get();
  if (!table) return {};
  const std::u16string* text = table->Find(id);
  return text ? *text : std::u16string();
}

namespace zv {

void ResetResourceModuleName() {
  State().resourceName.clear();
}

}  // namespace zv
