// Path pieces and folder flushes shared by the script target and the dump
// directory.
#pragma once

#include <string>

namespace zvdump {

// The folder part of `path` ("." without a slash, "/" at the root).
std::string FolderOf(const std::string& path);
// The part after the last slash.
std::string NameOf(const std::string& path);
// `path` with its links and folders resolved; for a name not taken yet, its
// nearest folder that exists resolved and the rest of the names after it.
std::string ResolvedName(const std::string& path);
// Six random letters and digits, for names of partial files and folders.
std::string RandomSuffix();
// Flushes a folder's entries to the disk; false with errno on failure (a
// file system that cannot flush folders counts as flushed).
bool SyncFolder(const std::string& folder);

}  // namespace zvdump
