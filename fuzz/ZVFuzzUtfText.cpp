// Fuzzes the wide-string helpers and the output code page: UTF-8 read into
// UTF-16 and back, UTF-16 units (the input taken two bytes a unit) written in
// UTF-8 and Windows-1252, and the C-library-style number readers.
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/ZVFuzzTarget.h"
#include "platform/ZVCodePage.h"
#include "platform/ZVString.h"

namespace {

bool IsHigh(char16_t u) {
  return u >= 0xd800 && u <= 0xdbff;
}
bool IsLow(char16_t u) {
  return u >= 0xdc00 && u <= 0xdfff;
}

// `units` with every surrogate that is not part of a pair replaced.
std::u16string WithLoneSurrogates(const std::u16string& units, char16_t replacement,
                                  std::size_t* characters) {
  std::u16string out;
  *characters = 0;
  for (std::size_t i = 0; i < units.size(); ++i, ++*characters) {
    if (IsHigh(units[i]) && i + 1 < units.size() && IsLow(units[i + 1])) {
      out += units[i];
      out += units[++i];
    } else {
      out += IsHigh(units[i]) || IsLow(units[i]) ? replacement : units[i];
    }
  }
  return out;
}

}  // namespace

ZV_FUZZ_TARGET(utf_text) {
  const std::string_view bytes = zvfuzz::Bytes(data, size);
  const std::u16string wide = zv::Utf8ToUtf16(bytes);
  const std::string narrow = zv::Utf16ToUtf8(wide);
  zvfuzz::Check(zv::Utf8ToUtf16(narrow) == wide, "UTF-8 read twice gives the same text");
  if (wide.find(u'\xfffd') == std::u16string::npos) {
    zvfuzz::Check(narrow == bytes, "well-formed UTF-8 comes back byte for byte");
  }

  std::u16string units(size / 2, u'\0');
  std::memcpy(units.data(), data, units.size() * 2);
  std::size_t characters = 0;
  zvfuzz::Check(
      zv::Utf8ToUtf16(zv::Utf16ToUtf8(units)) == WithLoneSurrogates(units, u'\xfffd', &characters),
      "UTF-16 comes back from UTF-8, lone surrogates as U+FFFD");

  std::string out = "kept";
  zv::AppendAnsiText(out, units, zv::AnsiCodePage::kUtf8);
  zvfuzz::Check(out.compare(0, 4, "kept") == 0, "appending keeps what was there");
  zvfuzz::Check(zv::Utf8ToUtf16(std::string_view(out).substr(4)) ==
                    WithLoneSurrogates(units, u'?', &characters),
                "the UTF-8 code page loses nothing but lone surrogates");
  std::string single;
  zv::AppendAnsiText(single, units, zv::AnsiCodePage::kWindows1252);
  zvfuzz::Check(single.size() >= characters && single.size() <= units.size(),
                "Windows-1252 gives a byte a character");

  zv::ParseLong(wide);
  zv::ParseInt(wide);
  zv::ParseDouble(wide);
  zv::ParseLong(bytes);
  zv::ParseDouble(bytes);
  zv::ToUpper(units);
  zv::ToLower(units);
  return 0;
}
