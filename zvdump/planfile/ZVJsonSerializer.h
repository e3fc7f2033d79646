// The plan file store of zvdump: the settings store held as a JSON document
// and loaded from and saved to a plan file.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ZVSerializer.h"

// A plan file that cannot be read, parsed or written. The message names the
// file and, for text that is not JSON, the byte position of the fault.
class CZVPlanFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file is UTF-8 JSON: {"planFormat": 1, "settings": SECTION}, where a
// SECTION is {"values": {...}, "sections": {"Name": SECTION, ...}} (either
// member may be missing), integers are JSON numbers, strings are JSON strings,
// and strings written with flag 1 are {"utf16": "..."} with four hexadecimal
// digits a UTF-16 unit, so that they come back exactly, whatever they hold.
// Names and values are kept in writing order.
class CZVJsonSerializer : public CZVSerializer {
 public:
  CZVJsonSerializer();
  CZVJsonSerializer(const CZVJsonSerializer&) = delete;
  CZVJsonSerializer& operator=(const CZVJsonSerializer&) = delete;
  ~CZVJsonSerializer() override;

  // Replaces the store with the plan file at `path` (UTF-8) and closes every
  // open section. Throws CZVPlanFileError when the file cannot be read or is
  // not a plan file; the store is then unchanged.
  void Load(const std::string& path);
  // Writes the store to `path`: to a new file of mode 0600 in the same folder,
  // flushed to disk and then renamed over `path`, so that `path` holds either
  // the old or the whole new plan. Throws CZVPlanFileError; `path` is then
  // untouched.
  void Save(const std::string& path) const;
  // From now on, an integer other than 0 and 1 under one of `keys` is a read
  // fault (see ReadFaults).
  void ExpectFlags(std::vector<std::u16string> keys);
  // Every value read as the wrong kind since Load (a text where ReadInt reads,
  // a number where ReadString does) and every flag outside 0 and 1, each as
  // "Database/Tables/Table1/Options/Selected is \"0\", a text; it takes 0 or
  // 1": the member by its sections, the value and what it takes. The reads
  // give their defaults meanwhile.
  const std::vector<std::string>& ReadFaults() const;
  // Writes the store as Save does to `fd` (owned by the caller), from where it
  // stands. Throws CZVPlanFileError naming `name` and the cause.
  void WriteTo(int fd, const std::string& name) const;

  std::vector<std::u16string>* GetSubSections() override;
  int ExistSection(std::u16string name) override;
  // Flag 1 drops what the section held and moves it behind its siblings; flag
  // 0 on a missing section opens it for reading, and the first write makes it.
  void OpenSection(std::u16string name, int flag) override;
  // Does nothing when no section is open.
  void CloseSection() override;
  int ReadInt(std::u16string key, int defaultValue) override;
  // Either kind of string is read whatever the flag.
  std::u16string ReadString(std::u16string key, std::u16string defaultValue, int flag) override;
  void WriteInt(std::u16string key, int value) override;
  void WriteString(std::u16string key, std::u16string value, int flag) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};
