// The plan file store: sections in writing order with an index by name,
// checked whole as JSON on loading and written as JSON through a temporary
// file on saving, a buffer at a time.
#include "zvdump/planfile/ZVJsonSerializer.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>
#include <unordered_map>

#include "platform/ZVString.h"
#include "zvdump/planfile/OrderedJsonReader.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kPlanFormat = 1;
constexpr int kMaxSectionDepth = 64;
const char kValues[] = "values";
const char kSections[] = "sections";
const char kUtf16[] = "utf16";

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
  throw CZVPlanFileError(path + ": " + what);
}

std::string ErrnoText() {
  return std::strerror(errno);
}

std::string EncodeUnits(const std::u16string& text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(text.size() * 4);
  for (char16_t u : text) {
    for (int shift = 12; shift >= 0; shift -= 4) hex.push_back(kDigits[(u >> shift) & 15]);
  }
  return hex;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// False when `hex` is not four hex digits a unit.
bool DecodeUnits(const std::string& hex, std::u16string* text) {
  if (hex.size() % 4 != 0) return false;
  text->clear();
  text->reserve(hex.size() / 4);
  for (std::size_t i = 0; i < hex.size(); i += 4) {
    unsigned unit = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const int d = HexDigit(hex[i + k]);
      if (d < 0) return false;
      unit = unit * 16 + static_cast<unsigned>(d);
    }
    text->push_back(static_cast<char16_t>(unit));
  }
  return true;
}

bool IsVerbatim(const Json& value) {
  if (!value.is_object() || value.size() != 1) return false;
  auto it = value.find(kUtf16);
  std::u16string ignored;
  return it != value.end() && it->is_string() &&
         DecodeUnits(it->get_ref<const std::string&>(), &ignored);
}

bool IsIntValue(const Json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= INT_MAX;
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    return v >= INT_MIN && v <= INT_MAX;
  }
  return false;
}

// Checks a loaded section and everything below it; `where` is its JSON path.
void CheckSection(const std::string& path, const Json& section, const std::string& where,
                  int depth) {
  if (!section.is_object()) Fail(path, where + " is not a section (a JSON object)");
  if (depth > kMaxSectionDepth) Fail(path, where + " lies deeper than the sections may nest");
  for (const auto& [key, member] : section.items()) {
    const std::string at = where + "/" + key;
    if (key == kValues) {
      if (!member.is_object()) Fail(path, at + " is not an object");
      for (const auto& [name, value] : member.items()) {
        if (!IsIntValue(value) && !value.is_string() && !IsVerbatim(value)) {
          Fail(path, at + "/" + name + " is neither an integer nor a string");
        }
      }
    } else if (key == kSections) {
      if (!member.is_object()) Fail(path, at + " is not an object");
      for (const auto& [name, child] : member.items()) {
        CheckSection(path, child, at + "/" + name, depth + 1);
      }
    } else {
      Fail(path, at + " is not part of a section");
    }
  }
}

std::string ReadWholeFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(path, "cannot open the plan file: " + ErrnoText());
  std::string text;
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof(buffer));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const std::string why = ErrnoText();
      ::close(fd);
      Fail(path, "cannot read the plan file: " + why);
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes through a buffer of a fixed size, so that a plan of any length is
// written in the same memory. The first failure stops it; its errno is kept.
class TextOutput {
 public:
  explicit TextOutput(int fd) : m_fd(fd) { m_buffer.reserve(kBytes); }
  void Append(std::string_view text) {
    m_buffer.append(text);
    if (m_buffer.size() >= kBytes) Flush();
  }
  void Append(char c) {
    m_buffer.push_back(c);
    if (m_buffer.size() >= kBytes) Flush();
  }
  // False when some write failed.
  bool Flush() {
    if (m_error == 0 && !m_buffer.empty() && !WriteAll(m_fd, m_buffer.data(), m_buffer.size())) {
      m_error = errno;
    }
    m_buffer.clear();
    return m_error == 0;
  }
  int Error() const { return m_error; }

 private:
  static constexpr std::size_t kBytes = 1 << 20;
  int m_fd;
  int m_error = 0;
  std::string m_buffer;
};

// Writes by `write` to a fresh private file beside `path` and renames it
// over `path`; the folder is flushed too so that the rename itself is kept.
// `write` gives 0 or the errno of its failure, and may throw
// CZVPlanFileError.
template <class Write>
void WriteAtomically(const std::string& path, Write write) {
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) Fail(path, "cannot create a file beside the plan file: " + ErrnoText());
  int error = 0;
  try {
    error = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 ? write(fd) : errno;
  } catch (...) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    Fail(path, std::string("cannot write the plan file: ") + std::strerror(error));
  }
  const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

// Members in writing order, found by name through an index once there are
// many of them (a few are searched in turn, which costs less memory).
template <class T>
class NamedList {
 public:
  using Entry = std::pair<std::string, T>;
  const std::vector<Entry>& Entries() const { return m_entries; }
  // The position of `name`, or npos. A name forgotten and added again is
  // found at its later place.
  std::size_t Find(const std::string& name) const {
    if (m_index.empty()) {
      for (std::size_t i = m_entries.size(); i-- > 0;) {
        if (m_entries[i].first == name) return i;
      }
      return std::string::npos;
    }
    auto found = m_index.find(name);
    return found == m_index.end() ? std::string::npos : found->second;
  }
  T& At(std::size_t position) { return m_entries[position].second; }
  const T& At(std::size_t position) const { return m_entries[position].second; }
  // Adds `name` behind the others; it must be missing.
  T& Add(const std::string& name, T value) {
    m_entries.emplace_back(name, std::move(value));
    if (!m_index.empty()) {
      m_index.emplace(name, m_entries.size() - 1);
    } else if (m_entries.size() == kIndexFrom) {
      for (std::size_t i = 0; i < m_entries.size(); ++i) m_index[m_entries[i].first] = i;
    }
    return m_entries.back().second;
  }
  // Takes `position` out of the index; the entry stays, and the caller
  // empties it and adds the name again behind the others.
  void Forget(std::size_t position) {
    if (!m_index.empty()) m_index.erase(m_entries[position].first);
  }

 private:
  static constexpr std::size_t kIndexFrom = 16;
  std::vector<Entry> m_entries;
  std::unordered_map<std::string, std::size_t> m_index;
};

// One section of the store. Opening, finding and replacing a member costs
// the same whatever the number of its siblings.
struct Section {
  // A replaced subsection leaves a null in its place, skipped everywhere.
  NamedList<std::unique_ptr<Section>> sections;
  // Each an integer, a string or a verbatim string ({"utf16": ...}).
  NamedList<Json> values;
  // Which of the two groups the section shows (an empty one included, as
  // loaded) and in which order: as they were loaded or first written.
  bool hasValues = false;
  bool hasSections = false;
  bool valuesFirst = false;

  Section* FindSection(const std::string& name) const {
    const std::size_t at = sections.Find(name);
    return at == std::string::npos ? nullptr : sections.At(at).get();
  }
  const Json* FindValue(const std::string& name) const {
    const std::size_t at = values.Find(name);
    return at == std::string::npos ? nullptr : &values.At(at);
  }
  // The subsection `name`, made behind the others when missing; with
  // `fresh`, an existing one is dropped and made anew behind the others.
  Section* OpenSection(const std::string& name, bool fresh) {
    const std::size_t at = sections.Find(name);
    if (at != std::string::npos) {
      if (!fresh) return sections.At(at).get();
      sections.At(at).reset();
      sections.Forget(at);
    }
    if (!hasSections) {
      hasSections = true;
      valuesFirst = hasValues;
    }
    return sections.Add(name, std::make_unique<Section>()).get();
  }
  // The value `name`, in its place when it exists, else behind the others.
  Json& Value(const std::string& name) {
    const std::size_t at = values.Find(name);
    if (at != std::string::npos) return values.At(at);
    if (!hasValues) {
      hasValues = true;
      valuesFirst = !hasSections;
    }
    return values.Add(name, Json());
  }
};

// The store's form of a checked section, taking over what `json` holds.
std::unique_ptr<Section> FromJson(Json& json) {
  auto section = std::make_unique<Section>();
  for (auto& [group, members] : json.items()) {
    if (group == kValues) {
      section->hasValues = true;
      section->valuesFirst = !section->hasSections;
      for (auto& [name, value] : members.items()) section->Value(name) = std::move(value);
    } else {
      section->hasSections = true;
      for (auto& [name, child] : members.items()) {
        *section->OpenSection(name, false) = std::move(*FromJson(child));
      }
    }
  }
  return section;
}

// Writes JSON as the library's pretty printer does with an indent of two.
class PrettyWriter {
 public:
  explicit PrettyWriter(TextOutput& out) : m_out(out) {}

  void Document(const Section& settings) {
    m_out.Append("{\n  \"planFormat\": ");
    m_out.Append(std::to_string(kPlanFormat));
    m_out.Append(",\n  \"settings\": ");
    Write(settings, 1);
    m_out.Append("\n}\n");
  }

 private:
  void Indent(int depth) {
    for (int i = 0; i < depth; ++i) m_out.Append("  ");
  }
  // Text with nothing to escape is written as it is; the printer escapes the
  // rest (and refuses text that is not UTF-8).
  void String(const std::string& text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
      return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\';
    });
    if (!plain) {
      m_out.Append(Json(text).dump());
      return;
    }
    m_out.Append('"');
    m_out.Append(text);
    m_out.Append('"');
  }
  void Open(bool& first, int depth, const std::string& key) {
    m_out.Append(first ? "{\n" : ",\n");
    first = false;
    Indent(depth + 1);
    String(key);
    m_out.Append(": ");
  }
  void Close(bool first, int depth) {
    if (first) {
      m_out.Append("{}");
      return;
    }
    m_out.Append('\n');
    Indent(depth);
    m_out.Append('}');
  }

  void Write(const Section& section, int depth) {
    bool first = true;
    const auto values = [&] {
      Open(first, depth, kValues);
      bool inner = true;
      for (const auto& [name, value] : section.values.Entries()) {
        Open(inner, depth + 1, name);
        Write(value, depth + 2);
      }
      Close(inner, depth + 1);
    };
    const auto sections = [&] {
      Open(first, depth, kSections);
      bool inner = true;
      for (const auto& [name, child] : section.sections.Entries()) {
        if (!child) continue;
        Open(inner, depth + 1, name);
        Write(*child, depth + 2);
      }
      Close(inner, depth + 1);
    };
    if (section.hasValues && section.valuesFirst) values();
    if (section.hasSections) sections();
    if (section.hasValues && !section.valuesFirst) values();
    Close(first, depth);
  }

  void Write(const Json& value, int depth) {
    if (value.is_string()) {
      String(value.get_ref<const std::string&>());
      return;
    }
    if (!value.is_object()) {
      m_out.Append(value.dump());
      return;
    }
    bool first = true;
    for (const auto& [name, member] : value.items()) {
      Open(first, depth, name);
      Write(member, depth + 1);
    }
    Close(first, depth);
  }

  TextOutput& m_out;
};

// Writes the plan file of `settings` to `fd`: 0, or the errno of a failed
// write. Throws CZVPlanFileError naming `path` for text JSON cannot hold.
int WriteDocument(int fd, const Section& settings, const std::string& path) {
  TextOutput out(fd);
  try {
    PrettyWriter(out).Document(settings);
  } catch (const Json::exception& e) {
    Fail(path, std::string("cannot write the plan file: ") + e.what());
  }
  return out.Flush() ? 0 : out.Error();
}

}  // namespace

struct CZVJsonSerializer::Impl {
  struct Frame {
    Section* section;  // null while the section is only being read
    std::string name;  // made under the frame below at the first write
  };

  // Subsections are owned through pointers, so the open frames' sections
  // stay where they are whatever is added beside them.
  std::unique_ptr<Section> root = std::make_unique<Section>();
  std::vector<Frame> open;
  std::vector<std::u16string> subSections;
  std::vector<std::string> flags;
  std::vector<std::string> faults;

  // Records that the value at `key` of the innermost section is `value`,
  // which is not what the read takes.
  void Fault(const std::string& key, const Json& value, const std::string& takes) {
    std::string where;
    for (const Frame& frame : open) where += frame.name + "/";
    std::string shown = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
    const char* kind = value.is_string()   ? ", a text"
                       : value.is_object() ? ", a text kept verbatim"
                                           : "";
    faults.push_back(where + key + " is " + shown + kind + "; it takes " + takes);
  }

  Section* Innermost() { return open.empty() ? root.get() : open.back().section; }

  // The value `name` of the innermost section, or null.
  const Json* FindValue(const std::string& name) {
    const Section* section = Innermost();
    return section ? section->FindValue(name) : nullptr;
  }

  Section* InnermostForWriting() {
    Section* parent = root.get();
    for (Frame& frame : open) {
      if (frame.section == nullptr) frame.section = parent->OpenSection(frame.name, false);
      parent = frame.section;
    }
    return parent;
  }
};

CZVJsonSerializer::CZVJsonSerializer() : m_impl(std::make_unique<Impl>()) {}

CZVJsonSerializer::~CZVJsonSerializer() = default;

void CZVJsonSerializer::Load(const std::string& path) {
  const std::string text = ReadWholeFile(path);
  Json document;
  try {
    document = zvdump::ParseOrderedJson(text);
  } catch (const Json::exception& e) {
    std::string reason = e.what();
    const std::size_t bracket = reason.find("] ");
    if (bracket != std::string::npos) reason.erase(0, bracket + 2);
    // The reason quotes bytes of the file; only printable ASCII reaches the message.
    for (char& c : reason) {
      if (c < 0x20 || c > 0x7e) c = '?';
    }
    // Besides syntax errors the parser refuses numbers beyond a double (1e400),
    // without a position.
    const auto* syntax = dynamic_cast<const Json::parse_error*>(&e);
    Fail(path, (syntax ? "invalid JSON at byte " + std::to_string(syntax->byte) : "invalid JSON") +
                   ": " + reason);
  }
  if (!document.is_object()) Fail(path, "the plan is not a JSON object");
  auto format = document.find("planFormat");
  if (format == document.end() || !format->is_number_integer() ||
      format->get<std::int64_t>() != kPlanFormat) {
    Fail(path, "not a plan file of format " + std::to_string(kPlanFormat));
  }
  auto settings = document.find("settings");
  if (settings == document.end()) Fail(path, "the plan has no settings");
  CheckSection(path, *settings, "/settings", 0);

  m_impl->root = FromJson(*settings);
  m_impl->open.clear();
  m_impl->faults.clear();
}

void CZVJsonSerializer::Save(const std::string& path) const {
  WriteAtomically(path, [&](int fd) { return WriteDocument(fd, *m_impl->root, path); });
}

void CZVJsonSerializer::WriteTo(int fd, const std::string& name) const {
  if (const int error = WriteDocument(fd, *m_impl->root, name)) {
    Fail(name, std::string("cannot write the plan file: ") + std::strerror(error));
  }
}

std::vector<std::u16string>* CZVJsonSerializer::GetSubSections() {
  m_impl->subSections.clear();
  if (const Section* section = m_impl->Innermost()) {
    for (const auto& [name, child] : section->sections.Entries()) {
      if (child) m_impl->subSections.push_back(zv::Utf8ToUtf16(name));
    }
  }
  return &m_impl->subSections;
}

int CZVJsonSerializer::ExistSection(std::u16string name) {
  const Section* section = m_impl->Innermost();
  return section && section->FindSection(zv::Utf16ToUtf8(name)) ? 1 : 0;
}

void CZVJsonSerializer::OpenSection(std::u16string name, int flag) {
  std::string key = zv::Utf16ToUtf8(name);
  if (flag != 0) {
    Section* section = m_impl->InnermostForWriting()->OpenSection(key, true);
    m_impl->open.push_back(Impl::Frame{section, std::move(key)});
    return;
  }
  const Section* innermost = m_impl->Innermost();
  Section* section = innermost ? innermost->FindSection(key) : nullptr;
  m_impl->open.push_back(Impl::Frame{section, std::move(key)});
}

void CZVJsonSerializer::CloseSection() {
  if (!m_impl->open.empty()) m_impl->open.pop_back();
}

int CZVJsonSerializer::ReadInt(std::u16string key, int defaultValue) {
  const std::string name = zv::Utf16ToUtf8(key);
  const Json* value = m_impl->FindValue(name);
  if (value == nullptr) return defaultValue;
  const bool flag =
      std::find(m_impl->flags.begin(), m_impl->flags.end(), name) != m_impl->flags.end();
  if (!IsIntValue(*value)) {
    m_impl->Fault(name, *value, flag ? "0 or 1" : "an integer");
    return defaultValue;
  }
  const int read = value->get<int>();
  if (flag && read != 0 && read != 1) {
    m_impl->Fault(name, *value, "0 or 1");
    return defaultValue;
  }
  return read;
}

void CZVJsonSerializer::ExpectFlags(std::vector<std::u16string> keys) {
  for (const std::u16string& key : keys) m_impl->flags.push_back(zv::Utf16ToUtf8(key));
}

const std::vector<std::string>& CZVJsonSerializer::ReadFaults() const {
  return m_impl->faults;
}

std::u16string CZVJsonSerializer::ReadString(std::u16string key, std::u16string defaultValue,
                                             int /*flag*/) {
  const std::string name = zv::Utf16ToUtf8(key);
  const Json* value = m_impl->FindValue(name);
  if (value == nullptr) return defaultValue;
  if (value->is_string()) return zv::Utf8ToUtf16(value->get_ref<const std::string&>());
  std::u16string text;
  if (IsVerbatim(*value) && DecodeUnits(value->at(kUtf16).get_ref<const std::string&>(), &text)) {
    return text;
  }
  m_impl->Fault(name, *value, "a text");
  return defaultValue;
}

void CZVJsonSerializer::WriteInt(std::u16string key, int value) {
  m_impl->InnermostForWriting()->Value(zv::Utf16ToUtf8(key)) = value;
}

void CZVJsonSerializer::WriteString(std::u16string key, std::u16string value, int flag) {
  Json& slot = m_impl->InnermostForWriting()->Value(zv::Utf16ToUtf8(key));
  if (flag != 0) {
    slot = Json::object();
    slot[kUtf16] = EncodeUnits(value);
  } else {
    slot = zv::Utf16ToUtf8(value);
  }
}
