// Cell and line helpers of the installation's semicolon tables (the building-standard
// table and the country catalogues): splitting, numbers with either decimal separator,
// and the two text encodings the catalogues come in.
#pragma once

#include <string>
#include <vector>

#include "ClassLib/ClassLib.h"

// The cells of a line, empty ones included ("a;;b" gives a, "", b).
std::vector<CString> mv_split_cells(const CString& line, char separator);
// The cells of a line with runs of separators taken as one and leading ones skipped,
// so that no cell is empty.
std::vector<CString> mv_split_cells_skip_empty(const CString& line, char separator);
// "." and "," become the decimal separator of the number reader's current locale.
CString mv_adapt_decimal_separator(const CString& text);
// A number cell: "-" gives 0; otherwise one "%lg" number after the decimal separator is
// adapted; a cell that does not start with a number gives 0.
double mv_read_number_cell(const CString& cell);
// The leading decimal digits of a cell (with an optional sign) as an integer, 0 when none.
int mv_read_integer_cell(const CString& cell);

// Reads the whole file as lines without their line ends ("\n" or "\r\n"); false when it
// cannot be opened.
bool mv_read_text_lines(const CString& path, std::vector<std::string>& lines);
// An 8-bit text of the Windows Western code page (1252) as UTF-8.
CString mv_cp1252_to_utf8(const std::string& bytes);
// A UTF-8 text as it is, without a leading byte-order mark; a malformed sequence
// becomes U+FFFD.
CString mv_checked_utf8(const std::string& bytes);
