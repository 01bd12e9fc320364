/*
 * Provides registry-style keys and values on top of one text settings file. Nothing is cached: an
 * operation loads the whole file into a list of sections, works on it and, if it changed
 * something, writes the whole file back. The typed readers and writers go through read_value() and
 * write_value(), which first open the key path and create it if needed. Key and value names
 * compare without regard to case. The functions at the end use these methods for the program's
 * country, language, user mode and window layout, with defaults where a value is missing.
 */
#include "App/RegistryKey.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Project/AtomicFile.h"

namespace {

struct Value {
  std::string name;
  uint32_t type;
  std::string data;  // text, decimal number or hexadecimal bytes
};

struct Section {
  std::string key;  // normalised path
  std::vector<Value> values;
};

using Store = std::vector<Section>;

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool same(const std::string& a, const std::string& b) { return lower(a) == lower(b); }

// Empty parts are dropped, so leading, doubled or trailing backslashes do not matter. The
// backslash added to the path makes the loop store the last part too.
std::vector<std::string> components(const std::string& key_path) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : key_path + "\\") {
    if (c != '\\') {
      part += c;
    } else if (!part.empty()) {
      parts.push_back(part);
      part.clear();
    }
  }
  return parts;
}

// Joins the first count parts, which lets open_path() walk through the parents of a key.
std::string join(const std::vector<std::string>& parts, std::size_t count) {
  std::string key;
  for (std::size_t i = 0; i < count; ++i) key += (i == 0 ? "" : "\\") + parts[i];
  return key;
}

const char* type_tag(uint32_t type) {
  switch (type) {
    case MV_REG_SZ: return "sz";
    case MV_REG_EXPAND_SZ: return "expand_sz";
    case MV_REG_BINARY: return "binary";
    default: return "dword";
  }
}

// Keeps a value on a single line of the file; unescape() reverses it. The backslash must be
// escaped as well, or a text holding a real backslash and 'n' would come back as a line end.
std::string escape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char c = text[++i];
      out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A missing file gives an empty store, the same as a first start.
Store load() {
  Store store;
  std::ifstream in(mv_settings_file());
  std::string line;
  while (std::getline(in, line)) {
    // Comments and blank lines do not enter the store, so the next save writes the file without
    // them. The check for an empty line also makes front() and back() below valid.
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      const std::vector<std::string> parts = components(line.substr(1, line.size() - 2));
      store.push_back({join(parts, parts.size()), {}});
      continue;
    }
    const std::size_t eq = line.find('=');
    // Looks for the colon behind the '=': "MorvaneCountry=sz:Austria" splits into name, type and
    // data, and further colons stay in the data.
    const std::size_t colon = eq == std::string::npos ? eq : line.find(':', eq);
    // Value lines before the first section header belong to no key and are skipped.
    if (store.empty() || colon == std::string::npos) continue;
    const std::string tag = line.substr(eq + 1, colon - eq - 1);
    uint32_t type = tag == "sz" ? MV_REG_SZ : tag == "expand_sz" ? MV_REG_EXPAND_SZ : tag == "binary" ? MV_REG_BINARY
                  : tag == "dword" ? MV_REG_DWORD : 0;
    if (type == 0) continue;
    store.back().values.push_back({line.substr(0, eq), type, unescape(line.substr(colon + 1))});
  }
  return store;
}

bool has_subkeys(const Store& store, const std::string& key) {
  // The closing backslash keeps "Software\Mor" from counting as a parent of "Software\Morvane",
  // and a key from counting as its own subkey.
  const std::string prefix = lower(key) + "\\";
  return std::any_of(store.begin(), store.end(),
                     [&](const Section& s) { return lower(s.key).compare(0, prefix.size(), prefix) == 0; });
}

long save(const Store& store) {
  const std::string file = mv_settings_file();
  // Both folder levels are made below, parent first. Their results are not checked, since mkdir
  // also fails for a folder that exists; a real problem shows when the file is written.
  const std::string folder = file.substr(0, file.rfind('/'));
  ::mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0700);
  ::mkdir(folder.c_str(), 0700);
  // Replaced as a whole, so that a failed or killed write loses nothing.
  std::ostringstream out;
  for (const Section& section : store) {
    // A key without values that has subkeys is implied by them.
    if (section.values.empty() && has_subkeys(store, section.key)) continue;
    out << '[' << section.key << "]\n";
    for (const Value& value : section.values)
      out << value.name << '=' << type_tag(value.type) << ':' << escape(value.data) << '\n';
  }
  if (!mv_write_file_atomically(file, out.str())) return MV_ERROR_ACCESS_DENIED;
  return MV_ERROR_SUCCESS;
}

// The pointer leads into the store's vector and is invalid once a section is added or removed.
Section* find_section(Store& store, const std::string& key) {
  for (Section& section : store)
    if (same(section.key, key)) return &section;
  return nullptr;
}


// "Software" stands below the root as in every user's registry.
bool key_exists(Store& store, const std::string& key) {
  // A key also exists when just its subkeys have sections, because save() leaves out empty
  // parents.
  return same(key, "Software") || find_section(store, key) != nullptr || has_subkeys(store, key);
}

Value* find_value(Section* section, const char* name) {
  if (section == nullptr) return nullptr;
  for (Value& value : section->values)
    if (same(value.name, name)) return &value;
  return nullptr;
}

std::size_t code_points(const std::string& text) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter counts
  // once.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::string mv_settings_file() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  // A relative or empty XDG_CONFIG_HOME is ignored in favour of .config in the home folder, or in
  // the current folder when HOME is not set.
  if (config != nullptr && config[0] == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home != nullptr ? home : ".") + "/.config";
  }
  return folder + "/Morvane/settings.ini";
}

// Checks the path from the top: for "Software\A\B" first "Software", then "Software\A", then the
// whole. With create set, the missing levels are added and saved together.
long Mv_RegistryKey::open_path(const std::string& key_path, uint32_t access, Mv_RegistryRoot key_root, int create) {
  if (key_root != MV_HKEY_CURRENT_USER) return MV_ERROR_INVALID_HANDLE;
  Store store = load();
  const std::vector<std::string> parts = components(key_path);
  bool created = false;
  for (std::size_t i = 1; i <= parts.size(); ++i) {
    const std::string key = join(parts, i);
    if (key_exists(store, key)) continue;
    // The first component is never created.
    if (i == 1 || create == 0) return MV_ERROR_FILE_NOT_FOUND;
    store.push_back({key, {}});
    created = true;
  }
  if (created) {
    // Returns before the members are touched, so a failed save leaves the object as it was.
    if (const long status = save(store); status != MV_ERROR_SUCCESS) return status;
  }
  close();
  handle = join(parts, parts.size());
  // The view flags are remembered but do not affect which section is used.
  view_flags = access & (MV_KEY_WOW64_32KEY | MV_KEY_WOW64_64KEY);
  path = key_path;
  return MV_ERROR_SUCCESS;
}

long Mv_RegistryKey::read_value(const char* value_name, uint32_t& type, std::string& data) {
  // Opens with create set, so even a read adds the missing key to the file before it reports that
  // the value is not found.
  if (const long status = open_path(path, MV_KEY_READ, root, 1); status != MV_ERROR_SUCCESS) return status;
  Store store = load();
  // A null name stands for the value with the empty name.
  const Value* value = find_value(find_section(store, *handle), value_name != nullptr ? value_name : "");
  if (value == nullptr) return MV_ERROR_FILE_NOT_FOUND;
  type = value->type;
  data = value->data;
  return MV_ERROR_SUCCESS;
}

long Mv_RegistryKey::write_value(const char* value_name, uint32_t type, const std::string& data) {
  if (const long status = open_path(path, MV_KEY_WRITE, root, 1); status != MV_ERROR_SUCCESS) return status;
  Store store = load();
  Section* section = find_section(store, *handle);
  // A key that exists through its subkeys alone, or the built-in "Software", has no section yet.
  if (section == nullptr) {
    store.push_back({*handle, {}});
    section = &store.back();
  }
  const std::string name = value_name != nullptr ? value_name : "";
  if (Value* value = find_value(section, name.c_str())) {
    // The type is replaced along with the data, so a value can change from text to number.
    value->type = type;
    value->data = data;
  } else {
    section->values.push_back({name, type, data});
  }
  return save(store);
}

long Mv_RegistryKey::read_dword(const char* value_name, uint32_t& value) {
  uint32_t type = 0;
  std::string data;
  if (const long status = read_value(value_name, type, data); status != MV_ERROR_SUCCESS) return status;
  if (type != MV_REG_DWORD) return MV_ERROR_INVALID_DATA;
  char* end = nullptr;
  const unsigned long number = std::strtoul(data.c_str(), &end, 10);
  // Refuses empty data, trailing characters such as in "12x", and numbers above 32 bits; value is
  // then left unchanged.
  if (data.empty() || *end != '\0' || number > 0xFFFFFFFFul) return MV_ERROR_INVALID_DATA;
  value = static_cast<uint32_t>(number);
  return MV_ERROR_SUCCESS;
}

long Mv_RegistryKey::read_string(const char* value_name, std::string& value) {
  uint32_t type = 0;
  std::string data;
  if (const long status = read_value(value_name, type, data); status != MV_ERROR_SUCCESS) return status;
  if (type != MV_REG_SZ && type != MV_REG_EXPAND_SZ) return MV_ERROR_INVALID_DATA;
  // A buffer of 1024 characters with the terminating null.
  if (code_points(data) > 1023) return MV_ERROR_MORE_DATA;
  value = data;
  return MV_ERROR_SUCCESS;
}

long Mv_RegistryKey::read_binary(const char* value_name, std::vector<unsigned char>& value) {
  uint32_t type = 0;
  std::string data;
  if (const long status = read_value(value_name, type, data); status != MV_ERROR_SUCCESS) return status;
  // Two hexadecimal digits make a byte, so an odd length cannot be valid. "0aff" gives the bytes
  // 10 and 255.
  if (type != MV_REG_BINARY || data.size() % 2 != 0) return MV_ERROR_INVALID_DATA;
  // Collected apart from value, so a bad pair halfway leaves the caller's data unchanged.
  std::vector<unsigned char> bytes;
  for (std::size_t i = 0; i < data.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = data.substr(i, 2);
    const unsigned long byte = std::strtoul(pair.c_str(), &end, 16);
    if (*end != '\0') return MV_ERROR_INVALID_DATA;
    bytes.push_back(static_cast<unsigned char>(byte));
  }
  value = bytes;
  return MV_ERROR_SUCCESS;
}

long Mv_RegistryKey::write_string(const char* value_name, const char* value) {
  if (value == nullptr) return MV_ERROR_INVALID_DATA;
  return write_value(value_name, MV_REG_SZ, value);
}

long Mv_RegistryKey::write_dword(const char* value_name, uint32_t value) {
  return write_value(value_name, MV_REG_DWORD, std::to_string(value));
}

long Mv_RegistryKey::write_binary(const char* value_name, const std::vector<unsigned char>& value) {
  std::string data;
  // Two digits and the terminating null; %02x keeps the leading zero that read_binary() needs for
  // its pairs.
  char pair[3];
  for (const unsigned char byte : value) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    data += pair;
  }
  return write_value(value_name, MV_REG_BINARY, data);
}

long Mv_RegistryKey::delete_subkey(const char* subkey) {
  // Opens without create: deleting below a missing key reports that and adds nothing.
  if (const long status = open_path(path, MV_KEY_READ, root, 0); status != MV_ERROR_SUCCESS) return status;
  Store store = load();
  const std::vector<std::string> parts = components(subkey != nullptr ? subkey : "");
  // A null or empty name is refused, so the opened key cannot delete itself this way.
  if (parts.empty()) return MV_ERROR_INVALID_DATA;
  const std::string key = *handle + "\\" + join(parts, parts.size());
  if (!key_exists(store, key)) return MV_ERROR_FILE_NOT_FOUND;
  // A key with subkeys of its own is refused, as the system does.
  if (has_subkeys(store, key)) return MV_ERROR_ACCESS_DENIED;
  // Removes all sections of that name, since load() does not merge a key that appears twice in the
  // file.
  store.erase(std::remove_if(store.begin(), store.end(), [&](const Section& s) { return same(s.key, key); }),
              store.end());
  return save(store);
}

// ---- the program key's values ----

int installer_language_id(const std::string& text) {
  // These ids are taken over as they are. Apart from "1043", which becomes 19, any other text
  // gives 2057, and so does an id with extra characters.
  static const char* const same_ids[] = {"1026", "1029", "1031", "1032", "1036", "1038",
                                         "1040", "1048", "1050", "1051", "1060"};
  for (const char* id : same_ids)
    if (text == id) return std::atoi(id);
  if (text == "1043") return 19;
  return 2057;
}

std::string read_program_country() {
  Mv_RegistryKey key;
  key.path = mv_program_key_path;
  std::string country = "Austria";
  const long status = key.read_string("MorvaneCountry", country);
  // The default is stored just when the value is missing. After another error, such as a wrong
  // type, it is returned and the stored value is left alone.
  if (status == MV_ERROR_FILE_NOT_FOUND) {
    country = "Austria";
    key.write_string("MorvaneCountry", country.c_str());
  } else if (status != MV_ERROR_SUCCESS) {
    return "Austria";
  }
  // Changes the returned name; the stored text stays as it is.
  if (country == "Romania CR6+P100") country = "Romania CR6+P100 2006";
  return country;
}

int read_program_language() {
  Mv_RegistryKey key;
  key.path = mv_program_key_path;
  uint32_t language = 2057;
  // This first status is kept for the end, where it decides whether the result is written back;
  // the installer's value is read in between with a status of its own.
  const long status = key.read_dword("MorvaneLanguage", language);
  if (status == MV_ERROR_SUCCESS) return static_cast<int>(language);
  std::string installer;
  language = 2057;
  if (key.read_string("InstallerLanguage", installer) == MV_ERROR_SUCCESS)
    language = static_cast<uint32_t>(installer_language_id(installer));
  // With no "MorvaneLanguage" and an "InstallerLanguage" of "1043", 19 is stored and the next
  // start reads it directly. A stored value of the wrong type is not overwritten.
  if (status == MV_ERROR_FILE_NOT_FOUND) key.write_dword("MorvaneLanguage", language);
  return static_cast<int>(language);
}

// Follows the same steps as the language: the program's own value, then the installer's, then 1,
// and the result is stored when the own value was missing.
int read_program_user_mode() {
  Mv_RegistryKey key;
  key.path = mv_program_key_path;
  uint32_t mode = 1;
  const long status = key.read_dword("MorvaneUserMode", mode);
  if (status == MV_ERROR_SUCCESS) return static_cast<int>(mode);
  mode = 1;
  uint32_t installer = 1;
  if (key.read_dword("InstallerUserMode", installer) == MV_ERROR_SUCCESS) mode = installer;
  if (status == MV_ERROR_FILE_NOT_FOUND) key.write_dword("MorvaneUserMode", mode);
  return static_cast<int>(mode);
}

namespace {

constexpr const char* kPlacementKey = "Software\\HalvryVovovavoda\\Morvane\\DesktopLayout\\Morvane\\Workspace\\WindowPlacement";
constexpr const char* kProfileSettingsKey = "Software\\HalvryVovovavoda\\Morvane\\DesktopLayout\\Morvane\\Settings";

// Writes four 32-bit numbers with the lowest byte first: 800 (0x320) becomes 20 03 00 00. The
// unsigned cast lets negative coordinates keep their bit pattern.
std::vector<unsigned char> rect_bytes(const int32_t rect[4]) {
  std::vector<unsigned char> bytes;
  for (int i = 0; i < 4; ++i)
    for (int b = 0; b < 4; ++b)
      bytes.push_back(static_cast<unsigned char>((static_cast<uint32_t>(rect[i]) >> (8 * b)) & 0xFF));
  return bytes;
}

}  // namespace

bool read_window_placement(Mv_WindowPlacement& placement) {
  Mv_RegistryKey key;
  key.path = kPlacementKey;
  // Filled apart from placement, which is changed once all three values have been read and the
  // rectangle has its 16 bytes.
  Mv_WindowPlacement read;
  std::vector<unsigned char> rect;
  if (key.read_dword("Flags", read.flags) != MV_ERROR_SUCCESS ||
      key.read_dword("ShowCmd", read.show_command) != MV_ERROR_SUCCESS ||
      key.read_binary("MainWindowRect", rect) != MV_ERROR_SUCCESS || rect.size() != 16)
    return false;
  for (int i = 0; i < 4; ++i) {
    uint32_t v = 0;
    // Puts the bytes together in the order rect_bytes() wrote them.
    for (int b = 0; b < 4; ++b) v |= static_cast<uint32_t>(rect[4 * i + b]) << (8 * b);
    read.rect[i] = static_cast<int32_t>(v);
  }
  placement = read;
  return true;
}

void store_window_placement(const Mv_WindowPlacement& placement) {
  Mv_RegistryKey key;
  key.path = kPlacementKey;
  key.write_dword("Flags", placement.flags);
  key.write_binary("MainWindowRect", rect_bytes(placement.rect));
  key.write_dword("ShowCmd", placement.show_command);
}

bool read_profile_window_pos(Mv_WindowPlacement& placement) {
  Mv_RegistryKey key;
  key.path = kProfileSettingsKey;
  std::string text;
  if (key.read_string("WindowPos", text) != MV_ERROR_SUCCESS) return false;
  unsigned flags = 0, show = 0;
  int min_x = 0, min_y = 0, max_x = 0, max_y = 0, rect[4] = {0, 0, 0, 0};
  // All ten numbers must be there. "0,1,-1,-1,-1,-1,10,20,800,600" gives flags 0, show command 1
  // and the rectangle 10, 20, 800, 600; the four in the middle are read just to reach it.
  if (std::sscanf(text.c_str(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", &flags, &show, &min_x, &min_y, &max_x, &max_y,
                  &rect[0], &rect[1], &rect[2], &rect[3]) != 10)
    return false;
  placement.flags = flags;
  placement.show_command = show;
  for (int i = 0; i < 4; ++i) placement.rect[i] = rect[i];
  return true;
}

void prepare_desktop_layout() {
  Mv_RegistryKey workspace;
  workspace.path = mv_workspace_key_path;
  // The result is ignored, as it is normal for these keys not to exist.
  workspace.delete_subkey("MFCToolBar-593980");
  workspace.delete_subkey("MFCToolBar-59392");
  // Written on every call, unlike the placement values below, which are filled in when missing.
  workspace.write_dword("ApplicationLook", 214);
  Mv_RegistryKey placement;
  placement.path = kPlacementKey;
  uint32_t number = 0;
  // Tests for "not found" rather than any failure, so a value that exists but cannot be read as a
  // number is not replaced.
  if (placement.read_dword("Flags", number) == MV_ERROR_FILE_NOT_FOUND) placement.write_dword("Flags", 0);
  std::vector<unsigned char> rect;
  if (placement.read_binary("MainWindowRect", rect) == MV_ERROR_FILE_NOT_FOUND)
    placement.write_binary("MainWindowRect", rect_bytes(Mv_WindowPlacement().rect));
  if (placement.read_dword("ShowCmd", number) == MV_ERROR_FILE_NOT_FOUND) placement.write_dword("ShowCmd", 1);
}
