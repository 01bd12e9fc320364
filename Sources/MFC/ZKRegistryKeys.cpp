// Settings of the installation under company_name / program key. In place of the
// system registry they are kept in an INI-style file per program key:
// $XDG_CONFIG_HOME (default ~/.config) / <company_name> / <program key>.ini, one value a
// line, "name=dword:<decimal>" or "name=sz:<text>". The status codes are the operating
// system's: 0 success, 2 not found, 13 invalid data, 5 the file cannot be written.
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include <sys/stat.h>

#include "MFC/ZKModuleStateData.h"

namespace {

constexpr LONG kSuccess = 0;
constexpr LONG kNotFound = 2;
constexpr LONG kAccessDenied = 5;
constexpr LONG kInvalidData = 13;

std::string settings_folder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config != nullptr && config[0] != '\0') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home != nullptr ? home : ".") + "/.config";
  }
  return folder + "/" + ZKModuleStateData::company_name.GetString();
}

std::string settings_file(const char* sub_key) {
  const char* key = sub_key != nullptr ? sub_key : ZKModuleStateData::default_program_key_name.GetString();
  return settings_folder() + "/" + key + ".ini";
}

// name -> "dword:..." or "sz:..."; false when the file does not exist.
bool read_values(const std::string& file, std::map<std::string, std::string>& values) {
  std::ifstream in(file);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return true;
}

LONG write_value(const char* value_name, const std::string& stored, const char* sub_key) {
  if (value_name == nullptr) return kInvalidData;
  const std::string file = settings_file(sub_key);
  std::map<std::string, std::string> values;
  read_values(file, values);
  values[value_name] = stored;
  const std::string folder = settings_folder();
  ::mkdir(folder.substr(0, folder.rfind('/')).c_str(), 0777);
  ::mkdir(folder.c_str(), 0777);
  std::ofstream out(file, std::ios::trunc);
  if (!out) return kAccessDenied;
  for (const auto& [name, value] : values) out << name << '=' << value << '\n';
  return out ? kSuccess : kAccessDenied;
}

LONG read_value(const char* value_name, const char* sub_key, std::string& stored) {
  std::map<std::string, std::string> values;
  if (value_name == nullptr || !read_values(settings_file(sub_key), values)) return kNotFound;
  const auto it = values.find(value_name);
  if (it == values.end()) return kNotFound;
  stored = it->second;
  return kSuccess;
}

}  // namespace

LONG ZKModuleStateData::get_zelto_registry_key(const char* value_name, DWORD& value, const char* sub_key) {
  value = 0;
  std::string stored;
  if (const LONG status = read_value(value_name, sub_key, stored); status != kSuccess) return status;
  if (stored.rfind("dword:", 0) != 0) return kInvalidData;
  char* end = nullptr;
  const unsigned long long number = std::strtoull(stored.c_str() + 6, &end, 10);
  if (end == stored.c_str() + 6 || *end != '\0' || number > 0xFFFFFFFFull) return kInvalidData;
  value = static_cast<DWORD>(number);
  return kSuccess;
}

LONG ZKModuleStateData::get_zelto_registry_key(const char* value_name, CString& value, const char* sub_key) {
  value.Empty();
  std::string stored;
  if (const LONG status = read_value(value_name, sub_key, stored); status != kSuccess) return status;
  if (stored.rfind("sz:", 0) != 0) return kInvalidData;
  value = stored.c_str() + 3;
  return kSuccess;
}

LONG ZKModuleStateData::set_zelto_registry_key(const char* value_name, const char* value, const char* sub_key) {
  if (value == nullptr) return kInvalidData;
  const std::string text(value);
  if (text.find('\n') != std::string::npos) return kInvalidData;
  return write_value(value_name, "sz:" + text, sub_key);
}

LONG ZKModuleStateData::set_zelto_registry_key(const char* value_name, DWORD value, const char* sub_key) {
  return write_value(value_name, "dword:" + std::to_string(value), sub_key);
}
