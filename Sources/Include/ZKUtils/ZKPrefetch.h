#pragma once
// Bringing data into the cache ahead of its use: the model's objects lie apart in
// memory, and a long building's analyses side by side wait on their misses far more than
// on their arithmetic.
#include <cstddef>

// Every line of [p, p + bytes) is asked for; nothing is read or waited for.
inline void zk_prefetch_bytes(const void* p, std::size_t bytes) {
  const char* c = static_cast<const char*>(p);
  for (std::size_t at = 0; at < bytes; at += 64) __builtin_prefetch(c + at);
}
