// Column widths of the protocol's grid tables. A column is at least as wide as the
// longest word of its cells, so that a word processor breaks texts only between words,
// and as wide as its longest line when the page allows. A table whose words do not fit
// the upright page gets turned pages of its own.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "Protocol/MvProtocolWriting.h"

namespace {

// Widths of the fonts a reader's word processor may substitute (the wider sans and
// serif faces), per em: bold header text and plain body text.
constexpr double kBoldEm = 0.80, kPlainEm = 0.66;
// The cell's gap on both sides and its borders.
constexpr int kCellPadding = 2 * 71 + 60;
// Tables that fit stay as wide as the protocol's tables always were.
constexpr int kUsualTableWidth = 9000;

int glyph_count(const std::string& text, std::size_t from, std::size_t to) {
  int n = 0;
  for (std::size_t i = from; i < to; ++i) n += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// The widest line and the widest word of a cell text, in characters.
void measure(const std::string& text, int& line, int& word) {
  line = word = 0;
  std::size_t line_start = 0, word_start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size();
    const char c = end ? '\n' : text[i];
    if (c == ' ' || c == '\n') {
      word = std::max(word, glyph_count(text, word_start, i));
      word_start = i + 1;
    }
    if (c == '\n') {
      line = std::max(line, glyph_count(text, line_start, i));
      line_start = i + 1;
    }
  }
}

int twips(int characters, int half_points, double em) {
  return static_cast<int>(characters * half_points * 10 * em + 0.5) + kCellPadding;
}

// The number a cell holds; false for a text, a dash or an empty cell.
bool number_of(const std::string& cell, double& value, bool& whole) {
  if (cell.empty()) return false;
  char* end = nullptr;
  value = std::strtod(cell.c_str(), &end);
  if (end == cell.c_str() || *end != '\0' || !std::isfinite(value)) return false;
  whole = cell.find_first_of(".eE") == std::string::npos;
  return true;
}

// The digits after the point of a number's text; -1 in exponent form.
int decimals_of(const std::string& cell) {
  if (cell.find_first_of("eE") != std::string::npos) return -1;
  const std::size_t point = cell.find('.');
  return point == std::string::npos ? 0 : static_cast<int>(cell.size() - point - 1);
}

// One number format per column: a column whose numbers differ in their decimals or use
// the exponent form gets the decimals that give its largest value three significant
// digits (at least one, at most six). Columns of whole numbers, of one format and of
// texts stay as they are.
void align_decimals(std::vector<std::vector<std::string>>& rows, std::size_t columns) {
  for (std::size_t c = 0; c < columns; ++c) {
    bool numeric = false, all_whole = true, mixed = false;
    int format = -2;
    double largest = 0.0;
    for (const auto& row : rows) {
      if (c >= row.size() || row[c].empty() || row[c] == "-") continue;
      double v = 0.0;
      bool whole = false;
      if (!number_of(row[c], v, whole)) {
        numeric = false;
        all_whole = false;
        largest = -1.0;
        break;
      }
      numeric = true;
      all_whole = all_whole && whole;
      const int d = decimals_of(row[c]);
      mixed = mixed || d < 0 || (format != -2 && d != format);
      format = d;
      largest = std::max(largest, std::fabs(v));
    }
    if (!numeric || all_whole || !mixed || largest < 0.0) continue;
    std::vector<double> values;
    for (const auto& row : rows) {
      double v = 0.0;
      bool whole = false;
      values.push_back(c < row.size() && number_of(row[c], v, whole) ? v : 0.0);
    }
    const std::vector<std::string> texts = mv_protocol_column_numbers(values);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      double v = 0.0;
      bool whole = false;
      if (c < rows[r].size() && number_of(rows[r][c], v, whole)) rows[r][c] = texts[r];
    }
  }
}

}  // namespace

std::vector<std::string> mv_protocol_column_numbers(const std::vector<double>& values) {
  double largest = 0.0;
  for (double v : values)
    if (std::isfinite(v)) largest = std::max(largest, std::fabs(v));
  int decimals = 3;
  if (largest >= 100.0)
    decimals = 1;
  else if (largest >= 10.0)
    decimals = 2;
  else if (largest > 0.0 && largest < 1.0)
    decimals = std::min(6, 2 - static_cast<int>(std::floor(std::log10(largest))));
  std::vector<std::string> texts;
  for (double v : values) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    std::string t = text;
    if (t.find_first_of("123456789") == std::string::npos && t[0] == '-') t.erase(0, 1);
    texts.push_back(t);
  }
  return texts;
}

std::vector<int> mv_protocol_column_widths(const Mv_Rtf_TableStyle& style, const std::vector<std::string>& header,
                                           const std::vector<std::vector<std::string>>& rows, int page_width) {
  const std::size_t n = header.size();
  if (n == 0) return {};
  const int header_size = style.header_size > 0 ? style.header_size : 20;
  const int body_size = style.body_size > 0 ? style.body_size : 20;
  std::vector<int> least(n, 0), wish(n, 0);
  auto take = [&](std::size_t c, const std::string& text, int size, double em) {
    int line = 0, word = 0;
    measure(text, line, word);
    least[c] = std::max(least[c], twips(word, size, em));
    wish[c] = std::max(wish[c], twips(line, size, em));
  };
  for (std::size_t c = 0; c < n; ++c) take(c, header[c], header_size, kBoldEm);
  for (const auto& row : rows)
    for (std::size_t c = 0; c < n && c < row.size(); ++c) take(c, row[c], body_size, kPlainEm);
  const int sum_least = std::accumulate(least.begin(), least.end(), 0);
  const int sum_wish = std::accumulate(wish.begin(), wish.end(), 0);
  if (sum_least > page_width) return {};
  std::vector<int> widths(n);
  if (sum_wish <= page_width) {
    // Every line fits: what is left up to the usual width goes to all columns alike.
    const int spare = std::max(0, std::min(page_width, kUsualTableWidth) - sum_wish);
    for (std::size_t c = 0; c < n; ++c) widths[c] = wish[c] + spare / static_cast<int>(n);
    return widths;
  }
  // Every word fits: the room left goes to the columns whose lines would wrap, in
  // proportion to what they lack.
  const double room = page_width - sum_least, lacking = sum_wish - sum_least;
  for (std::size_t c = 0; c < n; ++c)
    widths[c] = least[c] + static_cast<int>(room * (wish[c] - least[c]) / lacking);
  return widths;
}

void mv_protocol_grid_table(Mv_Rtf_Table& table, const std::vector<std::string>& given_header,
                            const std::vector<std::vector<std::string>>& given_rows) {
  const int n = static_cast<int>(given_header.size());
  std::vector<std::string> header;
  for (const std::string& h : given_header) header.push_back(mv_protocol_words(h));
  std::vector<std::vector<std::string>> rows = given_rows;
  align_decimals(rows, header.size());
  Mv_Rtf_TableStyle style = table.style;
  style.set_defaults();
  Mv_Protocol_RichEditView* view = table.view;
  // In turn: the pages as they are (turned pages stay turned up to the next heading),
  // then turned pages; each at the table's font size and then at a smaller one.
  struct Try {
    bool landscape;
    int shrink;  // half-points less
  };
  const bool landscape_now = view != nullptr && view->content.is_landscape();
  std::vector<Try> tries = {{landscape_now, 0}, {landscape_now, 4}};
  if (view != nullptr && !landscape_now) {
    tries.push_back({true, 0});
    tries.push_back({true, 4});
  }
  std::vector<int> widths;
  Try chosen = tries.back();
  for (const Try& t : tries) {
    Mv_Rtf_TableStyle sized = style;
    sized.header_size = std::max(12, style.header_size - t.shrink);
    sized.body_size = std::max(12, style.body_size - t.shrink);
    widths = mv_protocol_column_widths(sized, header, rows,
                                       t.landscape ? MV_RTF_LANDSCAPE_TEXT_WIDTH : MV_RTF_PORTRAIT_TEXT_WIDTH);
    chosen = t;
    if (!widths.empty()) break;
  }
  const int width = chosen.landscape ? MV_RTF_LANDSCAPE_TEXT_WIDTH : MV_RTF_PORTRAIT_TEXT_WIDTH;
  if (widths.empty()) widths.assign(static_cast<std::size_t>(n), n > 0 ? width / n : 0);
  if (view != nullptr && chosen.landscape != landscape_now) {
    begin_page_section(*view, MV_RTF_LANDSCAPE);
    view->turned_for_table = 1;
  }
  const int32_t header_size = table.style.header_size, body_size = table.style.body_size;
  if (chosen.shrink > 0) {
    table.style.header_size = std::max(12, style.header_size - chosen.shrink);
    table.style.body_size = std::max(12, style.body_size - chosen.shrink);
  }
  table.begin_document();
  table.add_row(n, header, widths);
  for (const auto& row : rows) table.add_row(n, row, widths);
  table.finish();
  table.style.header_size = header_size;
  table.style.body_size = body_size;
}
