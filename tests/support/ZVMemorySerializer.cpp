// The in-memory settings store: a tree of sections kept in writing order.
#include "support/ZVMemorySerializer.h"

#include <algorithm>
#include <cstdio>

#include "platform/ZVString.h"

// One node of the tree. Lookups are linear, which keeps both lists in writing order for Dump.
struct CZVMemorySerializer::Section {
  // `isInt` tells which of `number` and `text` counts; the writers reset the other one, so a key
  // can change its kind.
  struct Value {
    std::u16string key;
    bool isInt = false;
    int number = 0;
    std::u16string text;
    int flag = 0;
  };
  struct Child {
    std::u16string name;
    // Held by pointer so that a section keeps its address when `children` grows or loses an entry;
    // the open frames store such addresses.
    std::unique_ptr<Section> section;
  };

  std::vector<Value> values;
  std::vector<Child> children;

  // The pointer leads into the vector, so it holds only until the next value is added.
  Value* FindValue(const std::u16string& key) {
    for (Value& v : values) {
      if (v.key == key) return &v;
    }
    return nullptr;
  }
  // A key written again keeps its first place; only a new key goes to the end.
  Value& ValueForWriting(const std::u16string& key) {
    if (Value* v = FindValue(key)) return *v;
    Value& v = values.emplace_back();
    v.key = key;
    return v;
  }
  std::vector<Child>::iterator FindChild(const std::u16string& name) {
    return std::find_if(children.begin(), children.end(),
                        [&name](const Child& c) { return c.name == name; });
  }
  Section* AddChild(const std::u16string& name) {
    children.push_back(Child{name, std::make_unique<Section>()});
    return children.back().section.get();
  }
};

namespace {

// Characters of a dumped string written as a backslash and a letter; other
// control characters become \xHH.
const struct {
  char character;
  const char* written;
} kDumpEscapes[] = {
    {'\\', "\\\\"}, {'"', "\\\""}, {'\r', "\\r"}, {'\n', "\\n"}, {'\t', "\\t"},
};

void AppendEscaped(std::string& out, const std::u16string& text) {
  out.push_back('"');
  for (char c : zv::Utf16ToUtf8(text)) {
    // Where char is signed, a byte such as 0xC3 is negative and would pass the test for control
    // characters below. As unsigned it is 195, and UTF-8 sequences are copied unchanged.
    const auto u = static_cast<unsigned char>(c);
    const char* escape = nullptr;
    for (const auto& e : kDumpEscapes) {
      if (e.character == c) escape = e.written;
    }
    if (escape != nullptr) {
      out += escape;
    } else if (u < 0x20 || u == 0x7f) {
      // Backslash, x, two digits and the closing zero.
      char hex[5];
      std::snprintf(hex, sizeof(hex), "\\x%02x", u);
      out += hex;
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

}  // namespace

CZVMemorySerializer::CZVMemorySerializer() : m_root(std::make_unique<Section>()) {}

// Defined here because unique_ptr can delete a Section only where the type is complete.
CZVMemorySerializer::~CZVMemorySerializer() = default;

// With nothing open this is the root. Null means that the innermost section was opened for reading
// and does not exist.
CZVMemorySerializer::Section* CZVMemorySerializer::Innermost() const {
  return m_open.empty() ? m_root.get() : m_open.back().section;
}

// Walks from the root inwards and makes each missing section under the one before it. After
// OpenSection("A", 0) and OpenSection("B", 0) on an empty store, the first write makes A, then B
// inside it.
CZVMemorySerializer::Section* CZVMemorySerializer::InnermostForWriting() {
  Section* parent = m_root.get();
  // By reference, so a section made here stays in its frame and the next write finds it.
  for (Frame& frame : m_open) {
    if (frame.section == nullptr) frame.section = parent->AddChild(frame.name);
    parent = frame.section;
  }
  return parent;
}

// The result points to a member that the next call refills, so the caller must neither delete it
// nor keep it across calls.
std::vector<std::u16string>* CZVMemorySerializer::GetSubSections() {
  m_subSections.clear();
  if (Section* section = Innermost()) {
    for (const auto& child : section->children) m_subSections.push_back(child.name);
  }
  return &m_subSections;
}

int CZVMemorySerializer::ExistSection(std::u16string name) {
  Section* section = Innermost();
  return section != nullptr && section->FindChild(name) != section->children.end() ? 1 : 0;
}

void CZVMemorySerializer::OpenSection(std::u16string name, int flag) {
  if (flag != 0) {
    Section* parent = InnermostForWriting();
    // Erasing drops the whole subtree. No open frame can point into it, since the frames lead only
    // as far as `parent`.
    auto old = parent->FindChild(name);
    if (old != parent->children.end()) parent->children.erase(old);
    m_open.push_back(Frame{parent->AddChild(name), name});
    return;
  }
  Section* parent = Innermost();
  Section* section = nullptr;
  if (parent != nullptr) {
    auto found = parent->FindChild(name);
    if (found != parent->children.end()) section = found->section.get();
  }
  // A frame is pushed even when nothing was found, so that each open is matched by one
  // CloseSection.
  m_open.push_back(Frame{section, std::move(name)});
}

void CZVMemorySerializer::CloseSection() {
  if (!m_open.empty()) m_open.pop_back();
}

// A missing section, a missing key and a key that holds a string all give the default.
int CZVMemorySerializer::ReadInt(std::u16string key, int defaultValue) {
  Section* section = Innermost();
  const Section::Value* v = section != nullptr ? section->FindValue(key) : nullptr;
  return v != nullptr && v->isInt ? v->number : defaultValue;
}

std::u16string CZVMemorySerializer::ReadString(std::u16string key, std::u16string defaultValue,
                                               int /*flag*/) {
  Section* section = Innermost();
  const Section::Value* v = section != nullptr ? section->FindValue(key) : nullptr;
  return v != nullptr && !v->isInt ? v->text : defaultValue;
}

void CZVMemorySerializer::WriteInt(std::u16string key, int value) {
  Section::Value& v = InnermostForWriting()->ValueForWriting(key);
  v.isInt = true;
  v.number = value;
  v.text.clear();
  v.flag = 0;
}

void CZVMemorySerializer::WriteString(std::u16string key, std::u16string value, int flag) {
  Section::Value& v = InnermostForWriting()->ValueForWriting(key);
  v.isInt = false;
  v.number = 0;
  v.text = std::move(value);
  v.flag = flag;
}

int CZVMemorySerializer::GetOpenDepth() const {
  return static_cast<int>(m_open.size());
}

std::string CZVMemorySerializer::Dump() const {
  std::string out;
  // A local struct, because the printing calls itself; the levels append to the same string.
  struct Printer {
    std::string& out;
    void Print(const Section& section, int depth) {
      const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
      for (const auto& v : section.values) {
        out += indent + zv::Utf16ToUtf8(v.key) + " = ";
        if (v.isInt) {
          out += std::to_string(v.number);
        } else {
          if (v.flag != 0) out += "verbatim ";
          AppendEscaped(out, v.text);
        }
        out += '\n';
      }
      for (const auto& child : section.children) {
        out += indent + "[" + zv::Utf16ToUtf8(child.name) + "]\n";
        Print(*child.section, depth + 1);
      }
    }
  };
  Printer{out}.Print(*m_root, 0);
  return out;
}
