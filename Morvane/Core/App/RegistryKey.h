// The program's settings store in the manner of the registry of the current user: keys
// by path ("Software\HalvryVovovavoda\Morvane\"), typed values (text, 32-bit number,
// bytes). Here the store is one INI file, $XDG_CONFIG_HOME/Morvane/settings.ini (default
// ~/.config), a section per key path and a line per value ("name=sz:text",
// "name=dword:2057", "name=binary:40000000"). Every operation returns the operating
// system's status code: 0 success, 2 not found, 5 access denied, 13 invalid data,
// 234 more data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr long MV_ERROR_SUCCESS = 0, MV_ERROR_FILE_NOT_FOUND = 2, MV_ERROR_ACCESS_DENIED = 5,
                      MV_ERROR_INVALID_HANDLE = 6, MV_ERROR_INVALID_DATA = 13, MV_ERROR_MORE_DATA = 234;
inline constexpr uint32_t MV_KEY_READ = 0x20019, MV_KEY_WRITE = 0x20006;
inline constexpr uint32_t MV_KEY_WOW64_64KEY = 0x0100, MV_KEY_WOW64_32KEY = 0x0200;
inline constexpr uint32_t MV_REG_SZ = 1, MV_REG_EXPAND_SZ = 2, MV_REG_BINARY = 3, MV_REG_DWORD = 4;

// The root keys; only the current user's is kept.
enum Mv_RegistryRoot { MV_HKEY_CURRENT_USER = 1, MV_HKEY_LOCAL_MACHINE = 2 };

// The program key and the class library's profile below it.
inline constexpr const char* mv_program_key_path = "Software\\HalvryVovovavoda\\Morvane\\";
inline constexpr const char* mv_workspace_key_path = "Software\\HalvryVovovavoda\\Morvane\\DesktopLayout\\Morvane\\Workspace";

// The file that holds the store.
std::string mv_settings_file();

class Mv_RegistryKey {
 public:
  Mv_RegistryKey() = default;
  ~Mv_RegistryKey() { close(); }
  Mv_RegistryKey(const Mv_RegistryKey&) = delete;
  Mv_RegistryKey& operator=(const Mv_RegistryKey&) = delete;

  long open_path(const std::string& key_path, uint32_t access, Mv_RegistryRoot key_root, int create);
  long read_dword(const char* value_name, uint32_t& value);
  long read_string(const char* value_name, std::string& value);
  long read_binary(const char* value_name, std::vector<unsigned char>& value);
  long write_string(const char* value_name, const char* value);
  long write_dword(const char* value_name, uint32_t value);
  long write_binary(const char* value_name, const std::vector<unsigned char>& value);
  long delete_subkey(const char* subkey);
  void close() { handle.reset(); }
  bool is_open() const { return handle.has_value(); }

  std::optional<std::string> handle;  // the open key's normalised path
  uint32_t view_flags = 0;
  void* transaction = nullptr;  // never set: plain operations only
  std::string path;
  Mv_RegistryRoot root = MV_HKEY_CURRENT_USER;

 private:
  long write_value(const char* value_name, uint32_t type, const std::string& data);
  long read_value(const char* value_name, uint32_t& type, std::string& data);
};

// ---- the program key's values (read with their defaults, written back when missing) ----

// The code annex of new projects: "Austria" when missing.
std::string read_program_country();
// "MorvaneLanguage", else the installer's language, else 2057.
int read_program_language();
// "MorvaneUserMode", else "InstallerUserMode", else 1.
int read_program_user_mode();
// The language id for an "InstallerLanguage" text ("1043" gives 19; unknown texts 2057).
int installer_language_id(const std::string& text);
// The frame's workspace at its creation: the two toolbars' saved layouts are dropped,
// the look is 214 and a missing window placement gets its defaults.
void prepare_desktop_layout();

// The main window's placement as the class library keeps it in the workspace's
// "WindowPlacement" key: flags, show command and the normal rectangle (left, top,
// right, bottom) in screen pixels.
struct Mv_WindowPlacement {
  uint32_t flags = 0;
  uint32_t show_command = 1;
  int32_t rect[4] = {64, 64, 480, 592};
};
// false when a value is missing or not of its type and size; the placement then keeps
// what it held.
bool read_window_placement(Mv_WindowPlacement& placement);
void store_window_placement(const Mv_WindowPlacement& placement);
// The profile text "WindowPos" of the section "Settings" read into a placement: ten
// numbers (flags, show command, minimum and maximum position, normal rectangle). false
// when it is missing or does not hold all ten.
bool read_profile_window_pos(Mv_WindowPlacement& placement);
