// Storing, reading, comparing and persisting typed values.
#include "core/ZVVariant.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "platform/ZVString.h"

namespace {

const char kInvalidDateTimeText[] = "Invalid DateTime";

// True when zero-terminated `text` holds a surrogate that is not half of a
// pair: a store that keeps its strings as UTF-8 has no form for it.
bool HasUnpairedSurrogate(const char16_t* text) {
  for (; *text != 0; ++text) {
    if (*text >= 0xd800 && *text <= 0xdbff && text[1] >= 0xdc00 && text[1] <= 0xdfff) {
      ++text;
    } else if (*text >= 0xd800 && *text <= 0xdfff) {
      return true;
    }
  }
  return false;
}

// The lossless form of a value whose text alone would not give its bytes back.
constexpr char16_t kCharsetKey[] = u"Charset";
constexpr char16_t kBytesKey[] = u"Bytes";
constexpr int kNoCharsetSaved = INT_MIN;

// A buffer is filled again when the new contents fit it, unless they would
// leave most of a large buffer idle: one huge cell does not pin its memory
// to a value that goes on holding small ones.
constexpr std::size_t kAlwaysKeptCapacity = 4096;

bool Reusable(std::size_t capacity, std::size_t size) {
  return size <= capacity && (capacity <= kAlwaysKeptCapacity || size > capacity / 4);
}

// Allocations are rounded up so that values that grow a little reuse theirs.
std::size_t RoundedCapacity(std::size_t size) {
  return (size + 15) & ~static_cast<std::size_t>(15);
}

// Makes `buffer` hold at least `size` bytes, keeping it when Reusable; the old
// contents are lost only once the new buffer exists. False when memory runs out
// (the buffer is then as it was).
bool Provide(std::unique_ptr<std::uint8_t[]>& buffer, std::size_t& capacity, std::size_t size) {
  if (buffer && Reusable(capacity, size)) return true;
  const std::size_t rounded = RoundedCapacity(size);
  std::unique_ptr<std::uint8_t[]> fresh(new (std::nothrow) std::uint8_t[rounded]);
  if (!fresh) return false;
  buffer = std::move(fresh);
  capacity = rounded;
  return true;
}

// Longest "%f" text of a double: 309 digits, point, six digits, sign.
constexpr std::size_t kNumberTextSize = 320;

// The "%f" text of `value` (without the locale) when it reads back as the
// same `Number`; else the shortest text that does, so no digit is lost.
// Returns the end of the text.
template <typename Number>
char* WriteNumberText(Number value, char* text) {
  char* end = text + kNumberTextSize;
  char* fixed =
      std::to_chars(text, end, static_cast<double>(value), std::chars_format::fixed, 6).ptr;
  if (!std::isfinite(value)) return fixed;
  Number back{};
  std::from_chars(text, fixed, back);
  if (back == value) return fixed;
  return std::to_chars(text, end, value).ptr;
}

}  // namespace

CZVVariant::CZVVariant() = default;

CZVVariant::CZVVariant(const CZVVariant& other) {
  Store(other.GetData(), static_cast<std::size_t>(other.m_length), other.m_charset, other.m_type);
}

CZVVariant::CZVVariant(CZVVariant&& other) noexcept {
  *this = std::move(other);
}

CZVVariant::CZVVariant(const void* data, int length, DataTypes type) {
  SetData(data, length, type);
}
CZVVariant::CZVVariant(const char* text, int charset, DataTypes type) {
  SetString(text, charset, type);
}
CZVVariant::CZVVariant(const char16_t* text, DataTypes type) {
  SetWideString(text, type);
}
CZVVariant::CZVVariant(signed char value, DataTypes type) {
  SetChar(value, type);
}
CZVVariant::CZVVariant(short value, DataTypes type) {
  SetShort(value, type);
}
CZVVariant::CZVVariant(int value, DataTypes type) {
  SetInt(value, type);
}
CZVVariant::CZVVariant(long value, DataTypes type) {
  SetLong(value, type);
}
CZVVariant::CZVVariant(float value, DataTypes type) {
  SetFloat(value, type);
}
CZVVariant::CZVVariant(double value, DataTypes type) {
  SetDouble(value, type);
}
CZVVariant::CZVVariant(const CZVDateTime& value, DataTypes type) {
  SetDateTime(value, type);
}

CZVVariant::~CZVVariant() = default;

CZVVariant& CZVVariant::operator=(const CZVVariant& other) {
  if (this != &other) {
    Store(other.GetData(), static_cast<std::size_t>(other.m_length), other.m_charset, other.m_type);
  }
  return *this;
}

CZVVariant& CZVVariant::operator=(CZVVariant&& other) noexcept {
  if (this != &other) {
    m_data = std::move(other.m_data);
    m_length = other.m_length;
    m_charset = other.m_charset;
    m_converted = std::move(other.m_converted);
    m_convertedCharset = other.m_convertedCharset;
    m_type = other.m_type;
    m_dataCapacity = other.m_dataCapacity;
    m_convertedCapacity = other.m_convertedCapacity;
    m_null = other.m_null;
    m_hasConverted = other.m_hasConverted;
    other.m_dataCapacity = 0;
    other.m_convertedCapacity = 0;
    other.MakeNull();
    other.m_type = zv::kDataTypeNone;
  }
  return *this;
}

void CZVVariant::MakeNull() {
  m_null = true;
  m_hasConverted = false;
  m_length = 0;
}

int CZVVariant::Store(const void* bytes, std::size_t length, int charset, DataTypes type) {
  // The converted copy goes with the old value, but its buffer stays: the new
  // value may be read from it, and the next conversion fills it again.
  m_hasConverted = false;
  m_charset = charset;
  m_type = type;
  if (bytes == nullptr) {
    MakeNull();
    return 1;
  }
  if (length > static_cast<std::size_t>(INT_MAX) - 4) {
    MakeNull();
    return 0;
  }
  // Zero bytes up to the next even offset and two more, so that both an 8-bit
  // and a UTF-16 read of the data end inside it.
  const std::size_t size = length + 2 + (length & 1);
  if (m_data && Reusable(m_dataCapacity, size)) {
    // The bytes may be this value's own (a value set from its own data).
    if (length != 0) std::memmove(m_data.get(), bytes, length);
  } else {
    // A new buffer is filled before the old one goes, for the same reason.
    std::unique_ptr<std::uint8_t[]> fresh(new (std::nothrow) std::uint8_t[RoundedCapacity(size)]);
    if (!fresh) {
      MakeNull();
      return 0;
    }
    if (length != 0) std::memcpy(fresh.get(), bytes, length);
    m_data = std::move(fresh);
    m_dataCapacity = RoundedCapacity(size);
  }
  std::uint8_t* end = m_data.get() + length;
  end[0] = 0;
  end[1] = 0;
  if (length & 1) end[2] = 0;
  m_null = false;
  m_length = static_cast<int>(length);
  return 1;
}

int CZVVariant::StoreAscii(const char* text, std::size_t length, DataTypes type) {
  return Store(text, length, zv::kCharsetAscii, type);
}

int CZVVariant::SetData(const void* data, int length, DataTypes type) {
  if (data != nullptr && length < 0) {
    Store(nullptr, 0, zv::kCharsetAscii, type);
    return 0;
  }
  return Store(data, data != nullptr ? static_cast<std::size_t>(length) : 0, zv::kCharsetAscii,
               type);
}

int CZVVariant::SetString(const char* text, int charset, DataTypes type) {
  return Store(text, text != nullptr ? std::strlen(text) : 0, charset, type);
}

int CZVVariant::SetWideString(const char16_t* text, DataTypes type) {
  const std::size_t units = text != nullptr ? std::char_traits<char16_t>::length(text) : 0;
  return Store(text, units * sizeof(char16_t), zv::kCharsetUtf16, type);
}

int CZVVariant::SetChar(signed char value, DataTypes type) {
  return SetInt(value, type);
}

int CZVVariant::SetShort(short value, DataTypes type) {
  return SetInt(value, type);
}

int CZVVariant::SetInt(int value, DataTypes type) {
  return SetLong(value, type);
}

int CZVVariant::SetLong(long value, DataTypes type) {
  char text[kNumberTextSize];
  const auto result = std::to_chars(text, text + sizeof(text), value);
  return StoreAscii(text, static_cast<std::size_t>(result.ptr - text), type);
}

int CZVVariant::SetFloat(float value, DataTypes type) {
  char text[kNumberTextSize];
  return StoreAscii(text, static_cast<std::size_t>(WriteNumberText(value, text) - text), type);
}

int CZVVariant::SetDouble(double value, DataTypes type) {
  char text[kNumberTextSize];
  return StoreAscii(text, static_cast<std::size_t>(WriteNumberText(value, text) - text), type);
}

int CZVVariant::SetDateTime(const CZVDateTime& value, DataTypes type) {
  switch (value.GetStatus()) {
    case CZVDateTime::kValid: {
      const std::string text = value.Format();
      return StoreAscii(text.data(), text.size(), type);
    }
    case CZVDateTime::kInvalid:
      return StoreAscii(kInvalidDateTimeText, sizeof(kInvalidDateTimeText) - 1, type);
    case CZVDateTime::kNull:
      break;
  }
  return StoreAscii("", 0, type);
}

void CZVVariant::SetType(DataTypes type) {
  m_type = type;
}

const char16_t* CZVVariant::GetWideString() const {
  return reinterpret_cast<const char16_t*>(GetString(zv::kCharsetUtf16));
}

const char* CZVVariant::GetString(int charset) const {
  if (m_null) return nullptr;
  if (charset == m_charset) return reinterpret_cast<const char*>(m_data.get());
  if (!m_hasConverted || m_convertedCharset != charset) {
    m_hasConverted = false;
    const std::size_t length = zv::TextLength(m_data.get(), m_charset);
    if (!Provide(m_converted, m_convertedCapacity, zv::ConvertedCapacity(length, charset))) {
      return nullptr;
    }
    zv::ConvertCharsetInto(m_data.get(), length, m_charset, charset, m_converted.get());
    m_convertedCharset = charset;
    m_hasConverted = true;
  }
  return reinterpret_cast<const char*>(m_converted.get());
}

signed char CZVVariant::GetChar() const {
  return static_cast<signed char>(GetInt());
}

short CZVVariant::GetShort() const {
  return static_cast<short>(GetInt());
}

int CZVVariant::GetInt() const {
  // Read as an int (saturating at its own limits), not as a long cut short.
  const long value = GetLong();
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

long CZVVariant::GetLong() const {
  if (m_null) return 0;
  if (m_charset == zv::kCharsetUtf16) {
    return zv::ParseLong(std::u16string_view(reinterpret_cast<const char16_t*>(m_data.get()),
                                             static_cast<std::size_t>(m_length) / 2));
  }
  return zv::ParseLong(std::string_view(reinterpret_cast<const char*>(m_data.get()),
                                        static_cast<std::size_t>(m_length)));
}

float CZVVariant::GetFloat() const {
  return static_cast<float>(GetDouble());
}

double CZVVariant::GetDouble() const {
  if (m_null) return 0;
  if (m_charset == zv::kCharsetUtf16) {
    return zv::ParseDouble(std::u16string_view(reinterpret_cast<const char16_t*>(m_data.get()),
                                               static_cast<std::size_t>(m_length) / 2));
  }
  return zv::ParseDouble(std::string_view(reinterpret_cast<const char*>(m_data.get()),
                                          static_cast<std::size_t>(m_length)));
}

CZVDateTime CZVVariant::GetDateTime() const {
  if (m_null) return CZVDateTime();
  const char16_t* text = GetWideString();
  if (text == nullptr) return CZVDateTime::Invalid();
  return CZVDateTime::Parse(text);
}

bool CZVVariant::HasNumberText() const {
  if (m_length == 0) return false;
  const unsigned first = m_charset == zv::kCharsetUtf16
                             ? reinterpret_cast<const char16_t*>(m_data.get())[0]
                             : m_data[0];
  return first != 'E' && first != 'e';
}

int CZVVariant::operator==(const CZVVariant& other) const {
  if (m_null || other.m_null) return m_null && other.m_null ? 1 : 0;
  if (m_type != other.m_type) return 0;
  if (m_type == zv::kDataTypeNumber && (HasNumberText() || other.HasNumberText())) {
    return GetDouble() == other.GetDouble() ? 1 : 0;
  }
  if (m_type >= zv::kDataTypeText && m_type <= zv::kDataTypeDateTime) {
    // The texts themselves, not one of them squeezed into the other's charset
    // (where "?" would match every character the charset lacks).
    return zv::SameText(m_data.get(), m_charset, other.m_data.get(), other.m_charset) ? 1 : 0;
  }
  return m_length == other.m_length && std::memcmp(m_data.get(), other.m_data.get(),
                                                   static_cast<std::size_t>(m_length)) == 0
             ? 1
             : 0;
}

int CZVVariant::operator!=(const CZVVariant& other) const {
  return *this == other ? 0 : 1;
}

bool CZVVariant::TextKeepsBytes() const {
  const char16_t* text = GetWideString();
  if (text == nullptr || HasUnpairedSurrogate(text)) return false;
  if (m_charset == zv::kCharsetUtf16) return true;
  // Raw bytes (and values of no text kind) are read as bytes: a UTF-16 copy
  // of them is other bytes, even where it has the same characters.
  if (m_type < zv::kDataTypeText || m_type > zv::kDataTypeDateTime) return false;
  const std::unique_ptr<std::uint8_t[]> back =
      zv::ConvertCharset(text, zv::kCharsetUtf16, m_charset);
  return back && zv::TextLength(back.get(), m_charset) == static_cast<std::size_t>(m_length) &&
         std::memcmp(back.get(), m_data.get(), static_cast<std::size_t>(m_length)) == 0;
}

void CZVVariant::Serialize(CZVSerializer* store) const {
  store->WriteInt(u"IsNULL", IsNULL());
  store->WriteInt(u"Type", m_type);
  if (m_null) return;
  const char16_t* text = GetWideString();
  store->WriteString(u"Value", text != nullptr ? text : u"", 0);
  if (!TextKeepsBytes()) {
    store->WriteInt(kCharsetKey, m_charset);
    store->WriteString(kBytesKey, zv::ToHex(m_data.get(), static_cast<std::size_t>(m_length)), 0);
  }
}

void CZVVariant::UnSerialize(CZVSerializer* store) {
  const int isNull = store->ReadInt(u"IsNULL", 0);
  const DataTypes type = store->ReadInt(u"Type", zv::kDataTypeNone);
  if (type == 0) {
    MakeNull();
    m_type = zv::kDataTypeNone;
  } else if (isNull == 0) {
    // The exact bytes when they were saved; a store without them, or with
    // bytes that do not read as such, gives the text as older saves did.
    const int charset = store->ReadInt(kCharsetKey, kNoCharsetSaved);
    std::string bytes;
    if (charset != kNoCharsetSaved && zv::ReadHex(store->ReadString(kBytesKey, u"", 0), bytes)) {
      Store(bytes.data(), bytes.size(), charset, type);
      return;
    }
    const std::u16string text = store->ReadString(u"Value", u"", 0);
    SetWideString(text.c_str(), type);
  } else {
    // A saved NULL stays NULL even when this value held something before.
    MakeNull();
  }
}

std::unique_ptr<std::uint8_t[]> CZVVariant::ConvertCharset(const void* text, int from, int to) {
  return zv::ConvertCharset(text, from, to);
}

const char16_t* CZVVariant::GetCharsetTable(int code) {
  return zv::CharsetTable(code);
}

const std::uint8_t* CZVVariant::GetReverseTable(int code) {
  return zv::ReverseCharsetTable(code);
}
