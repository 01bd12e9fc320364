// The message routine of the program's own messages and questions.
#pragma once

#include <string>

// Button sets, icons and answers as the platform gives them.
inline constexpr unsigned MV_MB_OK = 0x0, MV_MB_OKCANCEL = 0x1, MV_MB_YESNOCANCEL = 0x3, MV_MB_YESNO = 0x4;
inline constexpr unsigned MV_MB_ICONERROR = 0x10, MV_MB_ICONQUESTION = 0x20, MV_MB_ICONWARNING = 0x30,
                          MV_MB_ICONINFORMATION = 0x40, MV_MB_DEFBUTTON2 = 0x100;
inline constexpr int MV_IDOK = 1, MV_IDCANCEL = 2, MV_IDYES = 6, MV_IDNO = 7;

// Shows text with the flags and returns the button pressed; in either batch mode
// ("/batch_execute", "/execute") it shows nothing and answers Yes (6).
int show_message_box(const std::string& text, unsigned flags);
// The same under a caption of its own (the program's name otherwise).
int show_message_box(const std::string& text, unsigned flags, const char* caption);
