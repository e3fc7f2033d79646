// The plan file store: sections as JSON objects, checked whole on loading and
// written through a temporary file on saving.
#include "zvdump/planfile/ZVJsonSerializer.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/ZVString.h"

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

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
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

// Writes `text` to a fresh private file beside `path` and renames it over
// `path`; the folder is flushed too so that the rename itself is kept.
void WriteAtomically(const std::string& path, const std::string& text) {
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) Fail(path, "cannot create a file beside the plan file: " + ErrnoText());
  const bool written =
      ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
  const std::string why = written ? std::string() : ErrnoText();
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = !why.empty() ? why : ErrnoText();
    ::unlink(temporary.c_str());
    Fail(path, "cannot write the plan file: " + reason);
  }
  const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

}  // namespace

struct CZVJsonSerializer::Impl {
  struct Frame {
    Json* section;     // null while the section is only being read
    std::string name;  // made under the frame below at the first write
  };

  // A section's members change only while it is the innermost open section,
  // so the pointers of the open frames stay good.
  Json root = Json::object();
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

  Json* Innermost() { return open.empty() ? &root : open.back().section; }

  Json* InnermostForWriting() {
    Json* parent = &root;
    for (Frame& frame : open) {
      if (frame.section == nullptr) frame.section = &(*parent)[kSections][frame.name];
      if (!frame.section->is_object()) *frame.section = Json::object();
      parent = frame.section;
    }
    return parent;
  }

  // The member `name` of the object `group` ("values" or "sections") of a
  // section; null when either is missing.
  static Json* Find(Json* section, const char* group, const std::string& name) {
    if (section == nullptr) return nullptr;
    auto members = section->find(group);
    if (members == section->end()) return nullptr;
    auto found = members->find(name);
    return found == members->end() ? nullptr : &*found;
  }
};

CZVJsonSerializer::CZVJsonSerializer() : m_impl(std::make_unique<Impl>()) {}

CZVJsonSerializer::~CZVJsonSerializer() = default;

void CZVJsonSerializer::Load(const std::string& path) {
  const std::string text = ReadWholeFile(path);
  Json document;
  try {
    document = Json::parse(text);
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

  Json loaded = std::move(*settings);
  m_impl->root = std::move(loaded);
  m_impl->open.clear();
  m_impl->faults.clear();
}

namespace {

std::string DocumentText(const Json& settings, const std::string& path) {
  Json document = Json::object();
  document["planFormat"] = kPlanFormat;
  document["settings"] = settings;
  try {
    return document.dump(2) + "\n";
  } catch (const Json::exception& e) {
    Fail(path, std::string("cannot write the plan file: ") + e.what());
  }
}

}  // namespace

void CZVJsonSerializer::Save(const std::string& path) const {
  WriteAtomically(path, DocumentText(m_impl->root, path));
}

void CZVJsonSerializer::WriteTo(int fd, const std::string& name) const {
  if (!WriteAll(fd, DocumentText(m_impl->root, name))) {
    Fail(name, "cannot write the plan file: " + ErrnoText());
  }
}

std::vector<std::u16string>* CZVJsonSerializer::GetSubSections() {
  m_impl->subSections.clear();
  Json* section = m_impl->Innermost();
  if (section != nullptr) {
    auto sections = section->find(kSections);
    if (sections != section->end()) {
      for (const auto& [name, child] : sections->items()) {
        m_impl->subSections.push_back(zv::Utf8ToUtf16(name));
      }
    }
  }
  return &m_impl->subSections;
}

int CZVJsonSerializer::ExistSection(std::u16string name) {
  return Impl::Find(m_impl->Innermost(), kSections, zv::Utf16ToUtf8(name)) != nullptr ? 1 : 0;
}

void CZVJsonSerializer::OpenSection(std::u16string name, int flag) {
  std::string key = zv::Utf16ToUtf8(name);
  if (flag != 0) {
    Json& sections = (*m_impl->InnermostForWriting())[kSections];
    if (!sections.is_object()) sections = Json::object();
    sections.erase(key);
    Json* section = &(sections[key] = Json::object());
    m_impl->open.push_back(Impl::Frame{section, std::move(key)});
    return;
  }
  Json* section = Impl::Find(m_impl->Innermost(), kSections, key);
  m_impl->open.push_back(Impl::Frame{section, std::move(key)});
}

void CZVJsonSerializer::CloseSection() {
  if (!m_impl->open.empty()) m_impl->open.pop_back();
}

int CZVJsonSerializer::ReadInt(std::u16string key, int defaultValue) {
  const std::string name = zv::Utf16ToUtf8(key);
  const Json* value = Impl::Find(m_impl->Innermost(), kValues, name);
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
  const Json* value = Impl::Find(m_impl->Innermost(), kValues, name);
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
  (*m_impl->InnermostForWriting())[kValues][zv::Utf16ToUtf8(key)] = value;
}

void CZVJsonSerializer::WriteString(std::u16string key, std::u16string value, int flag) {
  Json& slot = (*m_impl->InnermostForWriting())[kValues][zv::Utf16ToUtf8(key)];
  if (flag != 0) {
    slot = Json::object();
    slot[kUtf16] = EncodeUnits(value);
  } else {
    slot = zv::Utf16ToUtf8(value);
  }
}
