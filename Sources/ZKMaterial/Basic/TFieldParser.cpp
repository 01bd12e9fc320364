// Start and end of the random-field reader's records, and the line tokenizer.
#include "ZKMaterial/TFieldParser.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Reads a text file of points with extra real-valued columns and serves the result by category and
// field name. load checks the opening lines, splits the column names and units, then converts the
// data rows; TFieldTokenizer cuts the lines into tokens and the local helpers test and convert
// them. Rows that fail are passed over, and the value columns are finally grouped under their
// categories. The getters read what load left behind and depend on status: from BAD_HEADER upwards
// the lookups find nothing and get_coordinates returns null.
TFieldParser::tagCategory::~tagCategory() {
  delete[] name;
  delete[] text;
}

TFieldParser::TColumn::~TColumn() {
  delete[] category;
  delete[] field;
  delete[] category_text;
  delete[] field_text;
}

// owner_field is the address of a pointer to this parser, or null. The destructor writes null
// through it, so that pointer must outlive the parser.
TFieldParser::TFieldParser(TFieldParser** owner_field) : owner(owner_field) {}

TFieldParser::~TFieldParser() {
  delete[] values;
  values = nullptr;
  if (owner != nullptr) *owner = nullptr;
}

// Works on its own copy of the line and counts the tokens by a trial run of next_token, then
// rewinds the cursor for the real reading. A null line is treated as empty.
TFieldTokenizer::TFieldTokenizer(const char* line) {
  const size_t n = line != nullptr ? std::strlen(line) : 0;
  text = new char[n + 1];
  if (n > 0) std::memcpy(text, line, n);
  text[n] = 0;
  cursor = text;
  std::unique_ptr<char[]> scratch(new char[n + 1]);
  while (next_token(scratch.get()) != nullptr) ++count;
  cursor = text;
}

TFieldTokenizer::~TFieldTokenizer() { delete[] text; }

// Copies the next token into buffer, which needs room for the rest of the line and a closing zero;
// returns null when nothing but blanks remains. Quotes and backslashes stay in the token for
// unquote to remove. A blank inside quotes does not split, so "b c".d is one token.
char* TFieldTokenizer::next_token(char* buffer) {
  if (cursor == nullptr || *cursor == 0) return nullptr;
  while (*cursor == ' ' || *cursor == '\t') ++cursor;
  char* out = buffer;
  bool quoted = false;
  while (*cursor != 0) {
    const char c = *cursor;
    if (!quoted && (c == ' ' || c == '\t')) break;
    if (c == '"') {
      if (!quoted)
        quoted = true;
      else if (cursor == text || cursor[-1] != '\\')
        quoted = false;
    }
    // A multibyte character is taken as a whole.
    int length = std::mblen(cursor, MB_LEN_MAX);
    // mblen gives -1 for an invalid sequence; taking one byte then keeps the loop moving.
    if (length < 1) length = 1;
    for (int k = 0; k < length && *cursor != 0; ++k) *out++ = *cursor++;
  }
  *out = 0;
  return out == buffer ? nullptr : buffer;
}

// ---- reading a file ----

TFieldParser::tagField::~tagField() {
  delete[] name;
  delete[] unit;
}

namespace {

char* copy_text(const std::string& s) {
  char* t = new char[s.size() + 1];
  std::memcpy(t, s.c_str(), s.size() + 1);
  return t;
}

std::string upper(std::string s) {
  // toupper is undefined for negative values other than EOF, which a plain char may hold, hence
  // the cast.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::vector<std::string> split_tokens(const std::string& line) {
  TFieldTokenizer t(line.c_str());
  std::vector<char> buffer(line.size() + 1);
  std::vector<std::string> out;
  while (char* token = t.next_token(buffer.data())) out.emplace_back(token);
  return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An optional minus sign and decimal digits only.
bool is_integer(const std::string& s, int& value) {
  size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
  if (i >= s.size()) return false;
  for (size_t k = i; k < s.size(); ++k)
    if (!is_digit(s[k])) return false;
  // strtoll stops at the limits of long long, so a digit string too long for it still falls
  // outside the int range and is refused.
  const long long v = std::strtoll(s.c_str(), nullptr, 10);
  if (v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

// Sign, digits with an optional point and fraction, an optional exponent; nothing after.
bool is_real(const std::string& s, double& value) {
  // The form is tested by hand because strtod alone would also take inf, nan and hexadecimal
  // numbers, or stop early and ignore the rest.
  size_t i = 0;
  const size_t n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < n && is_digit(s[i])) ++i, ++digits;
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && is_digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  // An e with neither digit nor sign behind it is not consumed, so 1e fails at the end-of-string
  // test, while 1e+ fails for want of exponent digits.
  if (i < n && (s[i] == 'e' || s[i] == 'E') && i + 1 < n && (is_digit(s[i + 1]) || s[i + 1] == '+' || s[i + 1] == '-')) {
    ++i;
    if (s[i] == '+' || s[i] == '-') ++i;
    size_t e = 0;
    while (i < n && is_digit(s[i])) ++i, ++e;
    if (e == 0) return false;
  }
  if (i != n) return false;
  value = std::strtod(s.c_str(), nullptr);
  return true;
}

// Removes the outer quotes and turns \" into a plain quote; a part not quoted at both ends comes
// back unchanged.
std::string unquote(const std::string& part) {
  if (part.size() < 2 || part.front() != '"' || part.back() != '"') return part;
  std::string inner = part.substr(1, part.size() - 2), out;
  for (size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '\\' && i + 1 < inner.size() && inner[i + 1] == '"') {
      out += '"';
      ++i;
    } else {
      out += inner[i];
    }
  }
  return out;
}

// category.field at the first full stop outside a leading quoted part.
bool split_name(const std::string& token, std::string& category, std::string& field) {
  // Full stops inside a leading quoted part are stepped over: "a.b".c gives category a.b and field
  // c, while a.b.c gives a and b.c.
  size_t i = 0;
  if (!token.empty() && token[0] == '"') {
    i = 1;
    while (i < token.size() && !(token[i] == '"' && token[i - 1] != '\\')) ++i;
    if (i < token.size()) ++i;
  }
  const size_t dot = token.find('.', i);
  if (dot == std::string::npos) return false;
  category = unquote(token.substr(0, dot));
  field = unquote(token.substr(dot + 1));
  return true;
}

struct Column {
  std::string category, field, category_unit, field_unit;
  std::vector<double> values;
};

}  // namespace

// Replaces the parser's contents and returns status. Earlier data are dropped before the file is
// opened, so a failed load does not bring them back. A dimension other than 2 counts as 3.
int TFieldParser::load(const char* file_name, int dimension) {
  status = READ_OK;
  first_skipped_line = 0;
  categories.DeleteAll();
  coordinates.RemoveAll();
  delete[] values;
  values = nullptr;
  const int d = dimension == 2 ? 2 : 3;
  // Binary mode leaves the carriage return of a CRLF line in place on any platform; next_line
  // strips it.
  std::ifstream in(file_name != nullptr ? file_name : "", std::ios::binary);
  if (!in) return status = CANNOT_OPEN;
  int line_number = 0;
  std::string line;
  auto next_line = [&]() -> bool {
    if (!std::getline(in, line)) return false;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  };
  if (!next_line() || upper(line) != "FILETYPE ZELTO_COORDINATES") return status = BAD_FILE_TYPE;
  if (!next_line()) return status = BAD_FILE_TYPE;
  const std::vector<std::string> sub = split_tokens(upper(line));
  static const char* const kSubtypes[] = {"INTERNAL_POINTS", "NODES", "INTERNAL_POINTS_WITH_RANDOM_VALUES",
                                          "NODES_WITH_RANDOM_VALUES"};
  int kind = -1;
  if (sub.size() == 2 && sub[0] == "FILESUBTYPE")
    for (int k = 0; k < 4; ++k)
      if (sub[1] == kSubtypes[k]) kind = k;
  if (kind < 0) return status = BAD_FILE_TYPE;
  if (!next_line()) return status = BAD_FILE_TYPE;
  const size_t space = line.find(' ');
  if (space == std::string::npos || upper(line.substr(0, space)) != "VERSION") return status = BAD_FILE_TYPE;
  version = line.c_str();
  subtype = kind;
  subtype_flag = kind >= 2 ? 1 : 0;
  // A node has one integer identifier, an internal point three. For nodes in the plane n = 1 + 2 =
  // 3, so five names leave c = 2 value columns.
  const int ids = kind == 1 || kind == 3 ? 1 : 3;
  const int n = ids + d;
  bool header = false;
  while (next_line())
    if (!line.empty()) {
      header = true;
      break;
    }
  if (!header) return status = BAD_HEADER;
  const std::vector<std::string> names = split_tokens(line);
  if (static_cast<int>(names.size()) < n) return status = BAD_HEADER;
  const int c = static_cast<int>(names.size()) - n;
  // A mismatch of subtype and columns does not stop the reading; max keeps the larger of two
  // status codes when rows are skipped as well.
  if ((c == 0 && subtype_flag == 1) || (c > 0 && subtype_flag == 0)) status = std::max(status, int32_t{WRONG_SUBTYPE});
  std::vector<Column> columns(static_cast<size_t>(c));
  for (int j = 0; j < c; ++j)
    if (!split_name(names[static_cast<size_t>(n + j)], columns[j].category, columns[j].field)) return status = BAD_HEADER;
  if (!next_line()) return status = BAD_HEADER;
  const std::vector<std::string> units = split_tokens(line);
  // The units line has one token for the identifiers together: internal points in space with one
  // value column have 6 + 1 = 7 names but 1 + 3 + 1 = 5 units.
  if (static_cast<int>(units.size()) != 1 + d + c) return status = BAD_HEADER;
  for (int j = 0; j < c; ++j)
    if (!split_name(units[static_cast<size_t>(1 + d + j)], columns[j].category_unit, columns[j].field_unit))
      return status = BAD_HEADER;
  std::vector<double> row(static_cast<size_t>(c));
  while (next_line()) {
    const std::vector<std::string> t = split_tokens(line);
    // A blank line among the data has no tokens and therefore counts as skipped.
    bool good = static_cast<int>(t.size()) == n + c;
    // Places not filled from the row keep these values: -1 for a node's second and third
    // identifier, 0.0 for z in the plane.
    int32_t index[3] = {-1, -1, -1};
    double point[3] = {0.0, 0.0, 0.0};
    for (int k = 0; good && k < ids; ++k) {
      int v = 0;
      good = is_integer(t[static_cast<size_t>(k)], v);
      index[k] = v;
    }
    for (int k = 0; good && k < d; ++k) good = is_real(t[static_cast<size_t>(ids + k)], point[k]);
    for (int j = 0; good && j < c; ++j) good = is_real(t[static_cast<size_t>(n + j)], row[static_cast<size_t>(j)]);
    if (!good) {
      status = std::max(status, int32_t{LINES_SKIPPED});
      if (first_skipped_line == 0) first_skipped_line = line_number;
      continue;
    }
    coordinates.Add(TCoordinates<3, 3>(point, index));
    // Values are stored only once the complete row has passed, so value i of each column belongs
    // to point i.
    for (int j = 0; j < c; ++j) columns[static_cast<size_t>(j)].values.push_back(row[static_cast<size_t>(j)]);
  }
  for (const Column& column : columns) {
    // The const is cast away because fields are added below. A category keeps the unit text of its
    // first column; later columns do not change it.
    tagCategory* category = const_cast<tagCategory*>(find_category(column.category.c_str()));
    if (category == nullptr) {
      category = new tagCategory;
      category->name = copy_text(column.category);
      category->text = copy_text(column.category_unit);
      categories.Add(category);
    }
    tagField* field = nullptr;
    for (INT_PTR i = category->fields.GetSize() - 1; i >= 0 && field == nullptr; --i)
      if (std::strcmp(category->fields[i]->name, column.field.c_str()) == 0) field = category->fields[i];
    if (field == nullptr) {
      field = new tagField;
      field->name = copy_text(column.field);
      category->fields.Add(field);
    }
    // A repeated category.field reuses its field, and the later column's unit and values replace
    // the earlier ones.
    delete[] field->unit;
    field->unit = copy_text(column.field_unit);
    field->values.SetSize(static_cast<INT_PTR>(column.values.size()));
    for (size_t i = 0; i < column.values.size(); ++i) field->values[static_cast<INT_PTR>(i)] = column.values[i];
  }
  return status;
}

const TFieldParser::tagCategory* TFieldParser::find_category(const char* category) const {
  if (status >= BAD_HEADER || category == nullptr) return nullptr;
  for (INT_PTR i = categories.GetSize() - 1; i >= 0; --i)
    if (std::strcmp(categories[i]->name, category) == 0) return categories[i];
  return nullptr;
}

int TFieldParser::get_field_count(const char* category) const {
  const tagCategory* c = find_category(category);
  return c != nullptr ? static_cast<int>(c->fields.GetSize()) : 0;
}

int TFieldParser::get_field_name(const char* category, int index, CString& name) const {
  const tagCategory* c = find_category(category);
  if (c == nullptr || index < 0 || index >= c->fields.GetSize()) return 0;
  name = c->fields[index]->name;
  return 1;
}

// Copies the values into out, which must have room for one double per stored point. Returns 0 and
// leaves out alone when the category or field is unknown.
int TFieldParser::get_field_values(const char* category, const char* field, double* out) const {
  const tagCategory* c = find_category(category);
  if (c == nullptr || field == nullptr) return 0;
  for (INT_PTR i = c->fields.GetSize() - 1; i >= 0; --i) {
    const tagField* f = c->fields[i];
    if (std::strcmp(f->name, field) != 0) continue;
    for (INT_PTR k = 0; k < f->values.GetSize(); ++k) out[k] = f->values[k];
    return 1;
  }
  return 0;
}

// Packs the points as x, y, z triples on the first call and hands out the same array afterwards.
// The parser owns it; the next load or the destructor frees it.
const double* TFieldParser::get_coordinates() {
  if (status >= BAD_HEADER) return nullptr;
  if (values == nullptr) {
    const INT_PTR p = coordinates.GetSize();
    // With no points the array still has one element, and null is left to mean a bad status.
    values = new double[static_cast<size_t>(3 * p + 1)];
    for (INT_PTR i = 0; i < p; ++i) {
      values[3 * i] = coordinates[i].x;
      values[3 * i + 1] = coordinates[i].y;
      values[3 * i + 2] = coordinates[i].z;
    }
  }
  return values;
}

bool TFieldParser::has_category(const char* category) const { return find_category(category) != nullptr; }
