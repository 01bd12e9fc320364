/*
 * Reads text files as raw lines, turns their bytes into UTF-8, splits lines into cells and reads
 * numbers from cells. The lines come back undecoded, so the caller chooses the conversion: code
 * page 1252, or a check of bytes that should already be UTF-8. Bad input raises no error: an
 * unreadable number becomes 0 and an invalid byte a replacement character. Reading decimal numbers
 * depends on the C locale in force.
 */
#include "Project/MvCsvText.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>

// There is always one cell more than separators: "a;;b" split at ';' gives "a", "" and "b", and an
// empty line gives one empty cell. Quotes have no special meaning, so a separator between them
// splits too.
std::vector<CString> mv_split_cells(const CString& line, char separator) {
  std::vector<CString> cells;
  const char* s = line.GetString();
  std::string cell;
  for (; *s != '\0'; ++s) {
    if (*s == separator) {
      cells.emplace_back(cell.c_str());
      cell.clear();
    } else {
      cell += *s;
    }
  }
  cells.emplace_back(cell.c_str());
  return cells;
}

// Cells move up over dropped ones, so an index no longer tells the column: "a;;b" gives "b" at 1,
// not 2.
std::vector<CString> mv_split_cells_skip_empty(const CString& line, char separator) {
  std::vector<CString> cells;
  for (const CString& cell : mv_split_cells(line, separator))
    if (!cell.IsEmpty()) cells.push_back(cell);
  return cells;
}

CString mv_adapt_decimal_separator(const CString& text) {
  const lconv* conv = std::localeconv();
  const char point = conv != nullptr && conv->decimal_point != nullptr && conv->decimal_point[0] != '\0'
                         ? conv->decimal_point[0]
                         : '.';
  CString adapted = text;
  // sscanf accepts only the locale's own decimal character, so both signs are mapped to it and
  // "12,5" and "12.5" read alike. Cells must have no thousands separators: "1.234,5" would be read
  // as 1.234.
  adapted.Replace('.', point);
  adapted.Replace(',', point);
  return adapted;
}

double mv_read_number_cell(const CString& cell) {
  if (cell == "-") return 0.0;
  double value = 0.0;
  // Text after the number is ignored, so "3.5 m" gives 3.5. A result of 0 does not tell a zero
  // from an unreadable cell.
  if (std::sscanf(mv_adapt_decimal_separator(cell).GetString(), "%lg", &value) != 1) return 0.0;
  return value;
}

int mv_read_integer_cell(const CString& cell) {
  int value = 0;
  if (std::sscanf(cell.GetString(), "%d", &value) != 1) return 0;
  return value;
}

bool mv_read_text_lines(const CString& path, std::vector<std::string>& lines) {
  std::ifstream in(path.GetString(), std::ios::binary);
  if (!in.is_open()) return false;
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode keeps the carriage return of Windows line ends, which would otherwise stick to
    // the last cell. Lines are appended to what the vector already holds.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return true;
}

namespace {

void append_utf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Code points of 0x80..0x9F in code page 1252; the five unassigned bytes keep their
// C1 values, as the Windows conversion does.
const unsigned short CP1252_HIGH[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

CString mv_cp1252_to_utf8(const std::string& bytes) {
  std::string out;
  // The bytes must be unsigned here: as negative chars, those from 0x80 up would miss the table
  // and give wrong codes.
  for (unsigned char c : bytes) {
    if (c >= 0x80 && c < 0xA0)
      append_utf8(out, CP1252_HIGH[c - 0x80]);
    else
      append_utf8(out, c);
  }
  return CString(out.c_str());
}

CString mv_checked_utf8(const std::string& bytes) {
  size_t i = 0;
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
      static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
    i = 3;
  std::string out;
  while (i < bytes.size()) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    int extra = -1;
    unsigned code = 0, minimum = 0;
    if (c < 0x80) {
      extra = 0, code = c;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, code = c & 0x1F, minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, code = c & 0x0F, minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, code = c & 0x07, minimum = 0x10000;
    }
    // A sequence cut off by the end of the input is rejected before any byte past it is read. A
    // byte that cannot start a sequence still has extra = -1 and fails first.
    bool good = extra >= 0 && i + extra < bytes.size() + (extra == 0 ? 1 : 0);
    for (int k = 1; good && k <= extra; ++k) {
      const unsigned char d = static_cast<unsigned char>(bytes[i + k]);
      if ((d & 0xC0) != 0x80)
        good = false;
      else
        code = (code << 6) | (d & 0x3F);
    }
    // Rejects codes written with more bytes than needed, codes beyond the Unicode range and
    // surrogates. C0 80 decodes to 0, below the minimum of 0x80.
    if (good && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) good = false;
    if (good) {
      append_utf8(out, code);
      i += extra + 1;
    } else {
      append_utf8(out, 0xFFFD);
      // Only one byte is skipped, so a valid character right after a broken start is still found;
      // C0 80 yields two replacement characters.
      i += 1;
    }
  }
  return CString(out.c_str());
}
