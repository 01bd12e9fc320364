// Message boxes of a headless process: a host may hook in a real dialog.
#pragma once

namespace zk::platform {

// Box types and answers with the values Windows gives them.
inline constexpr unsigned mb_ok = 0x0;
inline constexpr unsigned mb_okcancel = 0x1;
inline constexpr unsigned mb_yesnocancel = 0x3;
inline constexpr unsigned mb_yesno = 0x4;
inline constexpr unsigned mb_typemask = 0xF;
inline constexpr unsigned mb_iconerror = 0x10;
inline constexpr unsigned mb_iconwarning = 0x30;
inline constexpr unsigned mb_iconinformation = 0x40;
inline constexpr unsigned mb_systemmodal = 0x1000;

inline constexpr int id_ok = 1;
inline constexpr int id_cancel = 2;
inline constexpr int id_yes = 6;
inline constexpr int id_no = 7;

using message_box_hook = int (*)(const char* text, const char* caption, unsigned type);

// Installs a hook (nullptr: the default); returns the hook installed before.
message_box_hook set_message_box_hook(message_box_hook hook);

// Shows a box through the hook. Without one it writes "caption: text" to stderr and
// answers as the batch modes do: id_yes for yes/no boxes, id_ok otherwise.
int message_box(const char* text, const char* caption, unsigned type);

}  // namespace zk::platform
