// Random GUIDs in the Windows byte layout.
#include "Platform/Guid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace zk::platform {
namespace {

void fill_random(unsigned char* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = getrandom(bytes + done, count - done, 0);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      // No kernel source (very old kernel or seccomp): fall back to the library's device.
      std::random_device device;
      for (; done < count; ++done) bytes[done] = static_cast<unsigned char>(device());
    }
  }
}

}  // namespace

guid create_guid() {
  guid g{};
  fill_random(g.data(), g.size());
  g[7] = static_cast<unsigned char>((g[7] & 0x0f) | 0x40);  // version 4: high nibble of Data3
  g[8] = static_cast<unsigned char>((g[8] & 0x3f) | 0x80);  // variant 10: top bits of Data4[0]
  return g;
}

std::string guid_text(const guid& g) {
  char text[39];
  std::snprintf(text, sizeof text,
                "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                g[3], g[2], g[1], g[0], g[5], g[4], g[7], g[6], g[8], g[9], g[10], g[11], g[12],
                g[13], g[14], g[15]);
  return text;
}

}  // namespace zk::platform
