#include "platform/ZVGuid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

namespace zv {

std::u16string NewGuidText() {
  uint8_t bytes[16];
  size_t got = 0;
  while (got < sizeof(bytes)) {
    ssize_t n = getrandom(bytes + got, sizeof(bytes) - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::u16string();
    }
    got += static_cast<size_t>(n);
  }
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant

  static const char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string text;
  text.reserve(38);
  text.push_back(u'{');
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back(u'-');
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 0x0f]);
  }
  text.push_back(u'}');
  return text;
}

}  // namespace zv
