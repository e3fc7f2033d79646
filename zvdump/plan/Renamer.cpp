// Mending names character by character, and numbered suffixes for names
// that meet.
#include "zvdump/plan/Renamer.h"

#include <cstdint>
#include <cstdio>

#include "zvdump/plan/MySqlLimits.h"
#include "zvdump/plan/NameCheck.h"
#include "zvdump/text/Utf8Text.h"

namespace zvdump {
namespace {

// The length of the UTF-8 sequence at the start of `text` and its code point,
// or 0 when it is not one valid sequence.
int DecodeOne(std::string_view text, char32_t& point) {
  // A single byte is valid UTF-8 on its own only when it is ASCII, so this settles the common
  // case. The text must not be empty.
  const Utf8Scan scan = ScanUtf8(text.substr(0, 1));
  if (scan.valid) {
    point = static_cast<unsigned char>(text[0]);
    return 1;
  }
  const auto lead = static_cast<unsigned char>(text[0]);
  // The lead byte tells the length: 0xe2 announces three bytes, while a continuation byte such as
  // 0x82 gives 0. The range test is coarse; the scan of the whole sequence refuses the leads and
  // continuations that are wrong.
  const int length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
  if (length == 0 || text.size() < static_cast<size_t>(length)) return 0;
  const Utf8Scan whole = ScanUtf8(text.substr(0, length));
  if (!whole.valid || whole.chars != 1) return 0;
  // With exactly one character in the sequence, the largest code point is that character's own.
  point = whole.maxCodePoint;
  return length;
}

uint32_t HashOf(std::string_view text) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  return hash;
}

}  // namespace

// Works in three steps: replace character by character, trim or fall back, then cut. PlanNames
// relies on an acceptable name coming back unchanged, since it compares the result with the input
// to tell sound names.
std::string MendName(std::string_view name, std::string_view fallback, const NameRules& rules) {
  std::string mended;
  for (size_t at = 0; at < name.size();) {
    char32_t point = 0;
    const int length = DecodeOne(name.substr(at), point);
    if (length == 0) {
      mended += '_';
      // Only one byte is skipped, so a valid character right after a bad byte survives: a, 0xff, b
      // gives a_b.
      ++at;
      continue;
    }
    const std::string_view character = name.substr(at, static_cast<size_t>(length));
    at += static_cast<size_t>(length);
    const bool refused =
        point == 0 || point > 0xffff ||
        (point < 0x80 && rules.refusedChars.find(static_cast<char>(point)) != std::string::npos) ||
        (point >= 0x80 && rules.fitsScript && !rules.fitsScript(character));
    if (refused) {
      mended += '_';
    } else {
      mended += character;
    }
  }
  while (!mended.empty() && IsTrailingSpace(mended.back())) mended.pop_back();
  if (mended.empty()) mended = std::string(fallback);
  const auto tooLong = [&](const std::string& text) {
    return ScanUtf8(text).chars > kMaxNameChars ||
           (rules.fileName && FileNameBytes(text) > kMaxFileNameBytes);
  };
  if (tooLong(mended)) {
    char tail[16];
    // The hash is taken of the original name, not the mended one, so names that differ only in
    // replaced characters or behind the cut still get different tails, barring a collision of 24
    // bits.
    std::snprintf(tail, sizeof tail, "_%06x", HashOf(name) & 0xffffffu);
    std::string cut;
    // The tail takes 7 characters, so 57 of the 64 are kept at first. Only a file name that is
    // still too long in bytes makes the loop go on shortening.
    for (int64_t keep = kMaxNameChars - 7; keep >= 0; --keep) {
      cut = std::string(PrefixChars(mended, keep));
      while (!cut.empty() && IsTrailingSpace(cut.back())) cut.pop_back();
      if (!tooLong(cut + tail)) break;
    }
    mended = cut + tail;
  }
  return mended;
}

// Lower-cased names are stored, so Users and users are one entry and the second is refused.
// PRIMARY counts as taken from the start.
bool NameSpace::Take(const std::string& name) {
  if (EqualsNoCaseUtf8(name, "PRIMARY")) return false;
  return m_used.insert(LowerUtf8(name)).second;
}

std::string NameSpace::Claim(const std::string& name, bool fileName) {
  for (int n = 1;; ++n) {
    const std::string suffix = n == 1 ? "" : "_" + std::to_string(n);
    std::string candidate;
    // The suffix is paid for out of the 64 characters: a name of 64 keeps 62 of them before _2. A
    // new number gives a new candidate, so the search ends once the taken names are passed.
    for (int64_t keep = kMaxNameChars - static_cast<int64_t>(suffix.size()); keep >= 0; --keep) {
      candidate = std::string(PrefixChars(name, keep));
      while (!candidate.empty() && IsTrailingSpace(candidate.back())) candidate.pop_back();
      if (!fileName || FileNameBytes(candidate + suffix) <= kMaxFileNameBytes) break;
    }
    if (candidate.empty()) candidate = "key";
    candidate += suffix;
    if (Take(candidate)) return candidate;
  }
}

// Two passes: sound names are taken first, so that a mended name cannot displace one. With ':'
// refused, the list a:b, a_b leaves the second as it is and turns the first into a_b_2.
std::vector<std::string> PlanNames(const std::vector<std::string>& names, const std::string& stem,
                                   const NameRules& rules, bool strict, NameSpace& space,
                                   std::vector<std::string>& whys) {
  std::vector<std::string> planned(names.size());
  whys.assign(names.size(), "");
  std::vector<bool> done(names.size(), false);
  for (size_t i = 0; i < names.size(); ++i) {
    const bool sound = !names[i].empty() && MendName(names[i], "", rules) == names[i];
    if (strict || (sound && space.Take(names[i]))) {
      // Under strict the answer of Take is ignored and clashes are left standing; CheckNames
      // reports them as errors later.
      if (strict) space.Take(names[i]);
      planned[i] = names[i];
      done[i] = true;
    }
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (done[i]) continue;
    const std::string& name = names[i];
    const std::string mended = MendName(name, stem + std::to_string(i + 1), rules);
    planned[i] = space.Claim(mended, rules.fileName);
    const NameFault fault = CheckName(name, rules.fitsScript, rules.fileName);
    std::string why;
    if (fault != NameFault::kNone) {
      why = DescribeNameFault(fault);
    } else if (mended != name) {
      why = "holds one of the characters | ' \" \\ : / * < >, which the driver refuses";
    } else {
      why = "meets another name once case is ignored, as MySQL compares names";
    }
    whys[i] = "renamed from '" + name + "': the name " + why;
  }
  return planned;
}

}  // namespace zvdump
