// An in-memory settings store for tests: nested sections of integers and
// strings that keep every promise the host's store makes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/ZVSerializer.h"

class CZVMemorySerializer : public CZVSerializer {
 public:
  CZVMemorySerializer();
  ~CZVMemorySerializer() override;

  std::vector<std::u16string>* GetSubSections() override;
  int ExistSection(std::u16string name) override;
  // Flag 1 drops what the section held and moves it behind its siblings; flag
  // 0 on a missing section opens it for reading, and the first write makes it.
  void OpenSection(std::u16string name, int flag) override;
  // Does nothing when no section is open.
  void CloseSection() override;
  int ReadInt(std::u16string key, int defaultValue) override;
  // Values of either kind of string come back exactly as written.
  std::u16string ReadString(std::u16string key, std::u16string defaultValue, int flag) override;
  void WriteInt(std::u16string key, int value) override;
  void WriteString(std::u16string key, std::u16string value, int flag) override;

  // Number of sections open now: 0 after balanced saving or loading.
  int GetOpenDepth() const;
  // The whole store as UTF-8 text, for comparing what a save wrote: one line a
  // value ("Key = 5", "Key = \"text\"", a flag-1 string as
  // "Key = verbatim \"text\"") or section ("[Name]"), indented two blanks a
  // level; a section's values come before its subsections, each in writing
  // order. In strings \\ \" \r \n \t and \xHH stand for the characters.
  std::string Dump() const;

 private:
  struct Section;
  struct Frame {
    Section* section;     // null while the section is only being read
    std::u16string name;  // made under the frame below at the first write
  };

  Section* Innermost() const;
  // The innermost section, made (with those it lies in) if it is missing.
  Section* InnermostForWriting();

  std::unique_ptr<Section> m_root;
  std::vector<Frame> m_open;
  std::vector<std::u16string> m_subSections;
};
