#include "platform/ZVGuid.h"

#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace zv {
namespace {

// Random bytes from the kernel, read many GUIDs' worth at a time. Each thread
// has its own; a forked child reads its own bytes rather than repeating the
// parent's.
class RandomPool {
 public:
  // Fills `out` with `count` bytes not handed out before; false when the
  // kernel gives none.
  bool Take(uint8_t* out, size_t count) {
    if (count > sizeof(m_bytes)) return false;
    const pid_t pid = getpid();
    if (pid != m_pid || m_used + count > m_size) {
      if (!Refill()) return false;
      m_pid = pid;
    }
    std::memcpy(out, m_bytes + m_used, count);
    // Bytes handed out are not kept.
    std::memset(m_bytes + m_used, 0, count);
    m_used += count;
    return true;
  }

 private:
  bool Refill() {
    m_used = 0;
    m_size = 0;
    while (m_size < sizeof(m_bytes)) {
      const ssize_t n = getrandom(m_bytes + m_size, sizeof(m_bytes) - m_size, 0);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      m_size += static_cast<size_t>(n);
    }
    return true;
  }

  uint8_t m_bytes[512] = {};
  size_t m_size = 0;
  size_t m_used = 0;
  pid_t m_pid = 0;
};

}  // namespace

std::u16string NewGuidText() {
  thread_local RandomPool pool;
  uint8_t bytes[16];
  if (!pool.Take(bytes, sizeof(bytes))) return std::u16string();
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
