/*
 * Turns string ids into text for the user interface and fills in message placeholders. A load
 * takes the current interface language unless the caller names one, asks the shared table object,
 * and falls back through the English tables. Each language's file is parsed on first use and then
 * stays in memory, so later calls are map searches under the object's mutex. Formatted messages go
 * through the same lookup before their arguments are inserted. The language choice is a variable
 * of this unit that can also be written to the program's registry key.
 */
#include "App/LocalizedStrings.h"

#include <cstdlib>
#include <fstream>

#include "App/RegistryKey.h"
#include "Platform/Process.h"

namespace {

// 0 means that no language has been set; get_interface_language() turns it into 2057 for callers.
int interface_language = 0;

std::string unescape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text has nothing to escape and is copied as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char c = text[++i];
    switch (c) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      // An unknown escape keeps its backslash, so \x comes out as the same two characters.
      default:
        out += '\\';
        out += c;
    }
  }
  return out;
}

}  // namespace

Mv_StringTables::Mv_StringTables(std::string folder) : folder(std::move(folder)) {}

Mv_StringTables& Mv_StringTables::program_tables() {
  // Built on the first call and shared from then on; building it reads no file, as table() does
  // that per language.
  static Mv_StringTables tables(zk::platform::program_folder());
  return tables;
}

// Works on the shared map without locking, so the caller must hold the lock, as find() does. The
// reference stays valid when other languages are added, because std::map does not move its
// entries.
const std::map<unsigned, std::string>& Mv_StringTables::table(int language) {
  auto found = tables.find(language);
  if (found != tables.end()) return found->second;
  // The entry is made before the file is opened. A language without a file therefore keeps an
  // empty table and is not tried again.
  std::map<unsigned, std::string>& entries = tables[language];
  std::ifstream in(folder + "MorvaneStrings_" + std::to_string(language) + ".txt");
  std::string line;
  while (std::getline(in, line)) {
    // getline leaves the '\r' of a CRLF line end, which would otherwise become part of the text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    char* end = nullptr;
    const unsigned long id = std::strtoul(line.c_str(), &end, 10);
    // The number has to end exactly at the first tab: an id written as "12a" is skipped. Further
    // tabs belong to the text, and a repeated id takes the later line.
    if (end != line.c_str() + tab) continue;
    entries[static_cast<unsigned>(id)] = unescape(line.substr(tab + 1));
  }
  return entries;
}

// Leaves text untouched when it returns false, which lets lookup() try one language after another
// with the same string.
bool Mv_StringTables::find(unsigned id, int language, std::string& text) {
  std::lock_guard<std::mutex> guard(lock);
  const auto& entries = table(language);
  const auto found = entries.find(id);
  if (found == entries.end() || found->second.empty()) return false;
  text = found->second;
  return true;
}

std::string Mv_StringTables::lookup(unsigned id, int language) {
  std::string text;
  // find() takes the non-recursive mutex itself on each try, so lookup() must not hold it here.
  if (find(id, language, text)) return text;
  if (find(id, MV_LANGUAGE_ENGLISH_UK, text)) return text;
  if (find(id, MV_LANGUAGE_ENGLISH_US, text)) return text + "(us)";
  return "???";
}

std::string load_localized_string(unsigned id, int language) {
  if (language == 0) language = get_interface_language();
  return Mv_StringTables::program_tables().lookup(id, language);
}

// Makes one pass over the format. Inserted arguments are not scanned again, so a "%1" inside an
// argument stays literal.
std::string format_message_text(const std::string& format, const std::vector<std::string>& args) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A '%' at the very end has no partner and is copied.
    if (format[i] != '%' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    const char c = format[i + 1];
    if (c >= '1' && c <= '9') {
      // Reads at most two digits: "%123" is placeholder 12 followed by the character '3'.
      std::size_t j = i + 1;
      int number = 0;
      while (j < format.size() && j < i + 3 && format[j] >= '0' && format[j] <= '9') number = number * 10 + (format[j++] - '0');
      std::string spec;
      // Takes in a form between exclamation marks, as in "%1!s!". Without a closing '!' the first
      // one is ordinary text after the placeholder.
      if (j < format.size() && format[j] == '!') {
        const std::size_t close = format.find('!', j + 1);
        if (close != std::string::npos) {
          spec = format.substr(j + 1, close - j - 1);
          j = close + 1;
        }
      }
      // A form must end in 's' to be filled, and a width in it has no effect. "%1!d!" or a number
      // beyond args is copied through unchanged, form included.
      if (number >= 1 && static_cast<std::size_t>(number) <= args.size() && (spec.empty() || spec.back() == 's')) {
        out += args[number - 1];
      } else {
        out += format.substr(i, j - i);
      }
      // j is the first character after the placeholder; the loop's own ++i makes up for the -1.
      i = j - 1;
    } else if (c == '0') {
      break;
    } else if (c == 'n') {
      out += '\n';
      ++i;
    } else {
      // "%%", "%.", "%!" and "% " give the character itself.
      out += c;
      ++i;
    }
  }
  return out;
}

std::string load_localized_format(unsigned id, const std::vector<std::string>& args) {
  const std::string text = load_localized_string(id, 0);
  if (text.empty()) return "???";
  return format_message_text(text, args);
}

// The command ids do not follow the order of the language ids, so each pair is listed: 32831 gives
// 1029, but 32832 gives 2057.
int language_for_command(unsigned command) {
  switch (command) {
    case 32840: return 1026;
    case 32914: return 6170;
    case 32831: return 1029;
    case 32833: return 3079;
    case 32834: return 1031;
    case 32832: return 2057;
    case 32838: return 1036;
    case 32839: return 1032;
    case 32858: return 1050;
    case 32837: return 1040;
    case 32835: return 1038;
    case 32836: return 1048;
    case 32855: return 1060;
    case 32842: return 1051;
    case 32915: return 2074;
    case 32843: return 1092;
    case 32856: return 19;
    default: return 2057;
  }
}

int get_interface_language() { return interface_language != 0 ? interface_language : MV_LANGUAGE_ENGLISH_UK; }

// Takes effect for the next lookup that passes language 0. With store, the value goes where
// read_program_language() reads it.
void set_interface_language(int language, bool store) {
  interface_language = language;
  if (!store) return;
  Mv_RegistryKey key;
  key.path = mv_program_key_path;
  key.write_dword("MorvaneLanguage", static_cast<uint32_t>(language));
}
