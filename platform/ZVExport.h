// Visibility macro: the library is built with hidden visibility, and exactly the
// classes and functions that a host may call carry ZV_EXPORT.
#pragma once

#define ZV_EXPORT __attribute__((visibility("default")))
