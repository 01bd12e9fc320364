// The tables of the protocol: each is written row by row as an RTF document of its own
// (font and colour tables from its style, a header row, body rows with borders, shading
// and column widths) and streamed into the protocol view. With a view attached a table
// hands its finished part to the view every 50 rows; without one it keeps every row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Mv_Protocol_RichEditView;

// The look of a table. Every field has an unset value; set_defaults fills the unset ones.
struct Mv_Rtf_TableStyle {
  static constexpr uint32_t UNSET_COLOR = 0xFFFFFFFFu;

  int32_t table_alignment = 3;  // 0 left, 1 right, 2 centre
  std::string header_font;
  int32_t header_size = -1;  // half-points in a table, points in a style handed to set_style
  uint32_t header_back_color = UNSET_COLOR;  // COLORREF 0x00BBGGRR
  uint32_t header_text_color = UNSET_COLOR;
  int32_t header_alignment = 3;
  std::string body_font;
  int32_t body_size = -1;
  uint32_t body_back_color = UNSET_COLOR;
  uint32_t body_text_color = UNSET_COLOR;
  int32_t body_alignment = 3;
  int32_t border_top = -1;
  int32_t border_right = -1;
  int32_t border_left = -1;
  int32_t border_bottom = -1;
  int32_t border_width = -1;  // twips

  void set_defaults();
};

class Mv_Rtf_Table {
 public:
  static constexpr int ROWS_PER_DOCUMENT = 50;

  Mv_Rtf_TableStyle style;
  std::string rtf_text;
  int32_t row_count = 0;
  int32_t header_pending = 0;
  Mv_Protocol_RichEditView* view = nullptr;  // not owned

  // The set fields of a style given in points; sizes are stored doubled.
  void set_style(Mv_Rtf_TableStyle given);
  // A new document: header with the font and colour tables; the next row is the header row.
  void begin_document();
  // One row of n columns; texts, widths (twips) and shading indices (2 header, 4 body)
  // must hold n entries each, else CInvalidArgException is thrown and nothing is written.
  void write_row(int n, const std::vector<std::string>& texts, const std::vector<int>& widths,
                 const std::vector<int>& shading);
  void add_row(int n, const std::vector<std::string>& texts, const std::vector<int>& widths);
  // Columns of 9000 / n twips.
  void add_even_row(int n, const std::vector<std::string>& texts);
  void add_pair_row(const std::string& label, const std::string& value);
  // The label is the string-table text of the id; the number has 3 significant digits.
  void add_value_row(int string_id, double value);
  void add_count_row(int string_id, int value);
  std::string get_rtf() const { return rtf_text; }
  // Closes the document and streams it into the view (nothing without a view).
  void finish();
};
