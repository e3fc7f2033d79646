// How a fuzz target is declared. ZV_FUZZ_TARGET(name) { ... } defines the
// body that runs one input. Built for libFuzzer (ZV_LIBFUZZER), it is the
// program's LLVMFuzzerTestOneInput; otherwise it is registered by name, so
// that the corpus replay test runs every kept input through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

namespace zvfuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

// The targets linked into this program, by name.
inline std::map<std::string, Entry>& Targets() {
  static std::map<std::string, Entry> targets;
  return targets;
}

struct Registration {
  Registration(const char* name, Entry entry) { Targets()[name] = entry; }
};

// Stops the run when a property of the code under test does not hold:
// libFuzzer reports it as a crash and keeps the input.
inline void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz property failed: %s\n", what);
  std::abort();
}

// The input as bytes of text.
inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace zvfuzz

#ifdef ZV_LIBFUZZER
#define ZV_FUZZ_ENTRY(name)                                                           \
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
    return ZVFuzzOne_##name(data, size);                                              \
  }
#else
#define ZV_FUZZ_ENTRY(name) \
  static const zvfuzz::Registration kRegistration_##name(#name, &ZVFuzzOne_##name);
#endif

#define ZV_FUZZ_TARGET(name)                                               \
  static int ZVFuzzOne_##name(const std::uint8_t* data, std::size_t size); \
  ZV_FUZZ_ENTRY(name)                                                      \
  static int ZVFuzzOne_##name(const std::uint8_t* data, std::size_t size)
