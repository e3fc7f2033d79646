// Fuzzes the typed value's character sets: UTF-8, UTF-16 and the single-byte
// decoders and encoders, and the value's saving and loading. The first two
// bytes choose the set of the text and the set to convert into, the third the
// data type; the rest is the text.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/ZVCharset.h"
#include "core/ZVTypes.h"
#include "core/ZVVariant.h"
#include "fuzz/ZVFuzzTarget.h"
#include "zvdump/planfile/ZVJsonSerializer.h"

namespace {

// Every code the value knows, and a few it reads as code 2.
int CharsetCode(std::uint8_t selector) {
  static const int kCodes[] = {1, 1000, 0, 26, -1, 999, 1001};
  if (selector < 24) return 2 + selector;
  return kCodes[selector % (sizeof(kCodes) / sizeof(kCodes[0]))];
}

// Converts into a buffer of exactly ConvertedCapacity bytes, so that the
// sanitizer sees any write beyond what the caller was told to allow.
std::vector<std::uint8_t> ConvertExactly(const void* text, int from, int to) {
  const std::size_t length = zv::TextLength(text, from);
  std::vector<std::uint8_t> out(zv::ConvertedCapacity(length, to));
  zv::ConvertCharsetInto(text, length, from, to, out.data());
  return out;
}

std::u16string Units(const std::uint8_t* data, std::size_t size) {
  std::u16string units(size / 2, u'\0');
  std::memcpy(units.data(), data, units.size() * 2);
  return units;
}

std::u16string Text16(const std::uint8_t* zeroTerminated) {
  return reinterpret_cast<const char16_t*>(zeroTerminated);
}

// The value saved into a store and loaded back.
CZVVariant SavedAndLoaded(const CZVVariant& value) {
  CZVJsonSerializer store;
  store.OpenSection(u"Value", 1);
  value.Serialize(&store);
  store.CloseSection();
  CZVVariant loaded;
  store.OpenSection(u"Value", 0);
  loaded.UnSerialize(&store);
  store.CloseSection();
  return loaded;
}

std::u16string WideText(const CZVVariant& value) {
  const char16_t* text = value.GetWideString();
  return text != nullptr ? text : u"<null>";
}

}  // namespace

ZV_FUZZ_TARGET(charset) {
  if (size < 3) return 0;
  const int from = CharsetCode(data[0]);
  const int to = CharsetCode(data[1]);
  const DataTypes type = 1 + data[2] % 5;  // raw bytes, text, number, boolean, date
  data += 3;
  size -= 3;

  CZVVariant value;
  if (from == zv::kCharsetUtf16) {
    const std::u16string units = Units(data, size);
    value.SetWideString(units.c_str(), type);
    ConvertExactly(units.c_str(), from, to);
  } else {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    value.SetString(bytes.c_str(), from, type);
    ConvertExactly(bytes.c_str(), from, to);
  }
  value.GetWideString();
  value.GetString(to);
  value.GetString(from);
  value.GetLength();
  const CZVVariant copy(value);
  if (type != zv::kDataTypeNumber) {  // a number that reads as NaN equals no number
    zvfuzz::Check(copy == value && value == copy, "a copy of a value equals it");
  }

  // Saving loses nothing: the same type and text, and raw bytes unchanged.
  const CZVVariant loaded = SavedAndLoaded(value);
  zvfuzz::Check(loaded.GetType() == value.GetType() && WideText(loaded) == WideText(value),
                "a saved value loads back with its type and text");
  if (type == zv::kDataTypeBinary) {
    zvfuzz::Check(loaded.GetLength() == value.GetLength() &&
                      std::memcmp(loaded.GetData(), value.GetData(),
                                  static_cast<std::size_t>(value.GetLength())) == 0,
                  "saved raw bytes load back unchanged");
  }

  // UTF-16 without a lone surrogate comes back unchanged from UTF-8.
  const std::u16string units = Units(data, size);
  bool paired = true;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u == 0) {
      paired = false;
    } else if (u >= 0xd800 && u <= 0xdbff && i + 1 < units.size() && units[i + 1] >= 0xdc00 &&
               units[i + 1] <= 0xdfff) {
      ++i;
    } else if (u >= 0xd800 && u <= 0xdfff) {
      paired = false;
    }
  }
  if (paired) {
    const std::vector<std::uint8_t> utf8 = ConvertExactly(units.c_str(), zv::kCharsetUtf16, 1);
    const std::vector<std::uint8_t> back = ConvertExactly(utf8.data(), 1, zv::kCharsetUtf16);
    zvfuzz::Check(Text16(back.data()) == units, "UTF-16 survives a trip through UTF-8");
  }
  return 0;
}
