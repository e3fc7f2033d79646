#include "platform/ZVGuid.h"

#include <pthread.h>
#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace zv {
namespace {

// Moves in a forked child, so that the pools read before the fork are not
// used there. Cheaper than asking for the process id at every GUID.
std::atomic<uint64_t> g_forks{0};

void NoteFork() {
  g_forks.fetch_add(1, std::memory_order_relaxed);
}

// The count of forks so far, the handler that moves it registered once.
uint64_t Forks() {
  static const bool registered = pthread_atfork(nullptr, nullptr, NoteFork) == 0;
  // Without the handler every GUID reads its bytes anew.
  return registered ? g_forks.load(std::memory_order_relaxed) : UINT64_MAX;
}

// Random bytes from the kernel, read many GUIDs' worth at a time. Each thread
// has its own; a forked child reads its own bytes rather than repeating the
// parent's.
class RandomPool {
 public:
  // Fills `out` with `count` bytes not handed out before; false when the
  // kernel gives none.
  bool Take(uint8_t* out, size_t count) {
    if (count > sizeof(m_bytes)) return false;
    const uint64_t forks = Forks();
    if (forks != m_forks || forks == UINT64_MAX || m_used + count > m_size) {
      if (!Refill()) return false;
      m_forks = forks;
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
  uint64_t m_forks = 0;
};

}  // namespace

std::u16string NewGuidText() {
  thread_local RandomPool pool;
  uint8_t bytes[16];
  if (!pool.Take(bytes, sizeof(bytes))) return std::u16string();
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant

  static const char16_t kHex[] = u"0123456789ABCDEF";
  // Every description has one: the text is filled in place, not grown.
  std::u16string text(38, u'-');
  char16_t* out = text.data();
  *out++ = u'{';
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) ++out;  // past a dash
    *out++ = kHex[bytes[i] >> 4];
    *out++ = kHex[bytes[i] & 0x0f];
  }
  *out = u'}';
  return text;
}

}  // namespace zv
