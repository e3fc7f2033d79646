// The pieces that the literal tests make random well-formed UTF-8 texts of:
// letters, every character a quoted literal escapes, and sequences of each
// length, some at the edges of their ranges.
#pragma once

namespace zvtest {

inline constexpr const char* kWellFormedPieces[] = {
    "a",
    "Z",
    "'",
    "\\",
    "\"",
    "\n",
    "\r",
    "\x1a",
    "\x7f",
    "\xc3\xa9",
    "\xe4\xb8\xad",
    "\xef\xbf\xbd",
    "\xf0\x9f\x98\x80",
    "\xf4\x8f\xbf\xbf",
    "\xc2\x80",
    "\xed\x9f\xbf",
};

}  // namespace zvtest
