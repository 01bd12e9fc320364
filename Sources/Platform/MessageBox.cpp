// Message boxes without a window system: a hook, or a line on stderr with the batch answer.
#include "Platform/MessageBox.h"

#include <atomic>
#include <cstdio>

namespace zk::platform {
namespace {

std::atomic<message_box_hook> current_hook{nullptr};

int headless_message_box(const char* text, const char* caption, unsigned type) {
  if (caption && *caption)
    std::fprintf(stderr, "%s: %s\n", caption, text ? text : "");
  else
    std::fprintf(stderr, "%s\n", text ? text : "");
  std::fflush(stderr);
  unsigned buttons = type & mb_typemask;
  return buttons == mb_yesno || buttons == mb_yesnocancel ? id_yes : id_ok;
}

}  // namespace

message_box_hook set_message_box_hook(message_box_hook hook) { return current_hook.exchange(hook); }

int message_box(const char* text, const char* caption, unsigned type) {
  message_box_hook hook = current_hook.load();
  return hook ? hook(text, caption, type) : headless_message_box(text, caption, type);
}

}  // namespace zk::platform
