// The typed value of a cell or a default: bytes in a character set (or raw
// bytes), a data type and a NULL state; numbers and dates are held as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/ZVCharset.h"
#include "core/ZVSerializer.h"
#include "core/ZVTypes.h"
#include "platform/ZVDateTime.h"
#include "platform/ZVExport.h"

/// Charset codes: 1 UTF-8, 1000 UTF-16 (machine order), 2 to 25 the single-byte
/// sets, any other code read as 2. Setters return 1, or 0 when memory runs out,
/// which leaves the value NULL. Pointers returned by GetData, GetWideString
/// and GetString belong to the value; they stay good until it is changed,
/// destroyed or asked for a conversion into another charset.
class ZV_EXPORT CZVVariant {
 public:
  /// NULL, type -1, charset 2.
  CZVVariant();
  /// A copy of `other`'s bytes, charset, type and NULL state.
  CZVVariant(const CZVVariant& other);
  /// Leaves `other` NULL with type -1.
  CZVVariant(CZVVariant&& other) noexcept;
  /// A value of `type` set as the setter of the same argument sets it (SetData,
  /// SetString, SetWideString, SetChar ... SetDouble, SetDateTime).
  ///@{
  CZVVariant(const void* data, int length, DataTypes type);
  CZVVariant(const char* text, int charset, DataTypes type);
  CZVVariant(const char16_t* text, DataTypes type);
  CZVVariant(signed char value, DataTypes type);
  CZVVariant(short value, DataTypes type);
  CZVVariant(int value, DataTypes type);
  CZVVariant(long value, DataTypes type);
  CZVVariant(float value, DataTypes type);
  CZVVariant(double value, DataTypes type);
  CZVVariant(const CZVDateTime& value, DataTypes type);
  ///@}
  ~CZVVariant();

  /// Copies the bytes, length, charset and type; the converted copy is not kept.
  /// Reuses this value's buffer when the copy fits it.
  CZVVariant& operator=(const CZVVariant& other);
  /// Takes `other`'s value and leaves it NULL with type -1.
  CZVVariant& operator=(CZVVariant&& other) noexcept;

  /// A copy of `length` bytes in charset 7, followed by two zero bytes; null
  /// data (or a negative length, which gives 0) makes the value NULL.
  int SetData(const void* data, int length, DataTypes type);
  /// A copy of zero-terminated 8-bit or UTF-8 text in `charset`; null gives NULL.
  int SetString(const char* text, int charset, DataTypes type);
  /// A copy of zero-terminated UTF-16 text in charset 1000; null gives NULL.
  int SetWideString(const char16_t* text, DataTypes type);
  /// Numbers become their decimal text in charset 7: "%d", "%hd", "%d", "%ld",
  /// and "%f" (six digits after a point, whatever the locale) for both floats
  /// when that text reads back as the same number (a float as a float), else
  /// the shortest text that does.
  ///@{
  int SetChar(signed char value, DataTypes type);
  int SetShort(short value, DataTypes type);
  int SetInt(int value, DataTypes type);
  int SetLong(long value, DataTypes type);
  int SetFloat(float value, DataTypes type);
  int SetDouble(double value, DataTypes type);
  ///@}
  /// Valid: "%Y-%m-%d %H:%M:%S"; invalid: "Invalid DateTime"; null: the empty
  /// text (not NULL). Charset 7.
  int SetDateTime(const CZVDateTime& value, DataTypes type);
  /// Changes the type only.
  void SetType(DataTypes type);

  /// Inline: the row writer reads them for every cell of every row.
  int IsNULL() const { return m_null ? 1 : 0; }
  /// The value's type (zv::kDataType...; -1 for none).
  DataTypes GetType() const { return m_type; }
  /// The charset code the data is stored in, as it was given.
  int GetCharset() const { return m_charset; }
  /// Bytes of the value without the terminator (twice the units for UTF-16).
  int GetLength() const { return m_length; }
  /// The stored bytes, zero-terminated; null when NULL.
  const std::uint8_t* GetData() const { return m_null ? nullptr : m_data.get(); }
  /// The stored bytes as GetData gives them, with their length put in `length`
  /// (when not null).
  const std::uint8_t* GetData(int* length) const {
    if (length != nullptr) *length = m_length;
    return GetData();
  }
  /// The value as zero-terminated UTF-16 text: the data itself in charset 1000,
  /// else a converted copy kept by the value; null when NULL (or out of memory).
  const char16_t* GetWideString() const;
  /// The same for any charset code.
  const char* GetString(int charset) const;
  /// The text read by the C library's integer rule (leading blanks, optional
  /// sign, digits; none give 0; beyond the range the limit in that direction)
  /// as an int or a long; GetChar and GetShort keep the low 8 or 16 bits of
  /// the int. NULL gives 0.
  ///@{
  signed char GetChar() const;
  short GetShort() const;
  int GetInt() const;
  long GetLong() const;
  ///@}
  /// The text read as a floating-point number, point as separator; NULL gives 0.
  ///@{
  float GetFloat() const;
  double GetDouble() const;
  ///@}
  /// NULL gives a null date-time; text that is no date-time an invalid one.
  CZVDateTime GetDateTime() const;

  /// Equal: both NULL; or the same type and, for numbers, the same number, for
  /// text, booleans and dates the same characters whatever the two charsets
  /// (see zv::SameText), for other types the same stored bytes. Symmetric.
  int operator==(const CZVVariant& other) const;
  /// The negation of ==.
  int operator!=(const CZVVariant& other) const;

  /// "IsNULL", "Type" and, unless NULL, the UTF-16 text as "Value", in the
  /// section the caller has opened. When that text would not give the stored
  /// bytes back (raw bytes, bytes without a character, bad UTF-8, a surrogate
  /// without its pair), also the exact form: "Charset" (the code) and "Bytes"
  /// (two hex digits a byte).
  void Serialize(CZVSerializer* store) const;
  /// Reads the keys Serialize writes: type 0 gives NULL with type -1, a saved
  /// NULL gives NULL (the type stays), saved bytes give those bytes in their
  /// charset, else the text "Value" in UTF-16 with its type.
  void UnSerialize(CZVSerializer* store);

  /// A new zero-terminated copy of `text` in charset `to` (see zv::ConvertCharset).
  static std::unique_ptr<std::uint8_t[]> ConvertCharset(const void* text, int from, int to);
  /// The 256 code points of a single-byte set (code 2's for other codes).
  static const char16_t* GetCharsetTable(int code);
  /// The 65,536-byte table from UTF-16 unit to byte; one of five cached tables.
  static const std::uint8_t* GetReverseTable(int code);

 private:
  /// Makes the value NULL; both buffers keep their capacity for the next value.
  void MakeNull();
  /// Stores a copy of `length` bytes, zero bytes up to an even offset and two
  /// more, in `charset`; null `bytes` gives NULL. The buffer is reused when the
  /// copy fits it. Returns 1, or 0 when memory runs out.
  int Store(const void* bytes, std::size_t length, int charset, DataTypes type);
  int StoreAscii(const char* text, std::size_t length, DataTypes type);
  /// True when the saved UTF-16 text alone restores the value: it is UTF-16
  /// already, or it is a text kind whose bytes come back from its text.
  bool TextKeepsBytes() const;
  /// True when the text has a character before any "E" or "e" at its start.
  bool HasNumberText() const;

  /// The value's bytes and their terminator while m_null is false. Owned; its
  /// capacity outlives the value it held, so that setting a value again, or
  /// assigning one, allocates only for a larger value.
  std::unique_ptr<std::uint8_t[]> m_data;
  int m_length = 0;
  int m_charset = zv::kCharsetLatin1;
  /// The value in m_convertedCharset, made on demand from m_data and valid
  /// while m_hasConverted is set. Owned, and reused like m_data.
  mutable std::unique_ptr<std::uint8_t[]> m_converted;
  mutable int m_convertedCharset = zv::kCharsetLatin1;
  DataTypes m_type = zv::kDataTypeNone;
  std::size_t m_dataCapacity = 0;
  mutable std::size_t m_convertedCapacity = 0;
  bool m_null = true;
  mutable bool m_hasConverted = false;
};
