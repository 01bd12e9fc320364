// Localized texts: every user-visible text is a string id, looked up in the interface
// language, then in English-UK (2057), then in English-US (1033) with "(us)" appended,
// else "???". The tables are data files beside the program, MorvaneStrings_<language>.txt:
// one text a line, the id, a tab and the text (\n, \r, \t, \" and \\ escaped); lines
// starting with '#' are comments.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

inline constexpr int MV_LANGUAGE_ENGLISH_UK = 2057;
inline constexpr int MV_LANGUAGE_ENGLISH_US = 1033;

class Mv_StringTables {
 public:
  // Tables are read from folder (with its trailing '/') when first asked for.
  explicit Mv_StringTables(std::string folder);

  // The text of id in that language only; false for a missing or empty entry.
  bool find(unsigned id, int language, std::string& text);
  // The lookup ladder for a language (never 0 here).
  std::string lookup(unsigned id, int language);

  // The tables of the program folder.
  static Mv_StringTables& program_tables();

 private:
  const std::map<unsigned, std::string>& table(int language);

  std::string folder;
  std::map<int, std::map<unsigned, std::string>> tables;
  std::mutex lock;
};

// language 0: the current interface language.
std::string load_localized_string(unsigned id, int language = 0);
// The text with the arguments at its placeholders %1, %2 ...; "???" for an empty text.
std::string load_localized_format(unsigned id, const std::vector<std::string>& args);
// Inserts arguments at %1 .. %99 ("%1!s!" takes a printf-style text form); "%%" gives
// "%", "%n" a line end, "%0" ends the text. A placeholder without an argument stays.
std::string format_message_text(const std::string& format, const std::vector<std::string>& args);

// The language id of a language command of the Settings menu (2057 for any other).
int language_for_command(unsigned command);
// The interface language: 2057 until one is set.
int get_interface_language();
// Sets the interface language; store writes it as "MorvaneLanguage" too.
void set_interface_language(int language, bool store = true);
