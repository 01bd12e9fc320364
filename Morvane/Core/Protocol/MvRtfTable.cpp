/*
 * Builds a table as RTF text in memory and passes it on to the protocol view in closed pieces. The
 * style has to be set before begin_document, which fills its gaps and writes its colours and body
 * font into the tables at the head of the text. From then on write_row, where the other row
 * methods all end, refers to those tables by index alone, and finish closes the text. rtf_text,
 * row_count and header_pending carry the state from one call to the next.
 */
#include "Protocol/MvRtfTable.h"

#include "ClassLib/CException.h"
#include "Project/MvDorsellDoc.h"
#include "Project/MvTextFormat.h"
#include "Protocol/MvProtocolView.h"

// Touches only fields that still hold their unset value, so a repeated call changes nothing and
// begin_document can make it for every new document.
void Mv_Rtf_TableStyle::set_defaults() {
  auto fill = [](int32_t& field, int32_t unset, int32_t value) {
    if (field == unset) field = value;
  };
  auto fill_color = [](uint32_t& field, uint32_t value) {
    if (field == UNSET_COLOR) field = value;
  };
  fill(table_alignment, 3, 2);
  if (header_font.empty()) header_font = "Times new roman";
  fill(header_size, -1, 12);
  fill_color(header_back_color, 0x969696);
  fill_color(header_text_color, 0);
  fill(header_alignment, 3, 2);
  if (body_font.empty()) body_font = "Times new roman";
  fill(body_size, -1, 12);
  fill_color(body_back_color, 0xFFFFFF);
  fill_color(body_text_color, 0);
  fill(body_alignment, 3, 2);
  fill(border_top, -1, 1);
  fill(border_right, -1, 1);
  fill(border_left, -1, 1);
  fill(border_bottom, -1, 1);
  fill(border_width, -1, 20);
}

// Unset fields of the given style leave the stored ones alone, so calls add up: a second style
// with nothing but a body size keeps the colours of the first. A size of 10 points is stored as
// 20.
void Mv_Rtf_Table::set_style(Mv_Rtf_TableStyle given) {
  auto take = [](int32_t& field, int32_t value, int32_t unset, int32_t factor) {
    if (value != unset) field = value * factor;
  };
  auto take_color = [](uint32_t& field, uint32_t value) {
    if (value != Mv_Rtf_TableStyle::UNSET_COLOR) field = value;
  };
  take(style.table_alignment, given.table_alignment, 3, 1);
  if (!given.header_font.empty()) style.header_font = given.header_font;
  take(style.header_size, given.header_size, -1, 2);
  take_color(style.header_back_color, given.header_back_color);
  take_color(style.header_text_color, given.header_text_color);
  take(style.header_alignment, given.header_alignment, 3, 1);
  if (!given.body_font.empty()) style.body_font = given.body_font;
  take(style.body_size, given.body_size, -1, 2);
  take_color(style.body_back_color, given.body_back_color);
  take_color(style.body_text_color, given.body_text_color);
  take(style.body_alignment, given.body_alignment, 3, 1);
  take(style.border_top, given.border_top, -1, 1);
  take(style.border_right, given.border_right, -1, 1);
  take(style.border_left, given.border_left, -1, 1);
  take(style.border_bottom, given.border_bottom, -1, 1);
  take(style.border_width, given.border_width, -1, 1);
}

namespace {

// A value outside 0 to 2 gives an empty string, so the alignment already in force in the text
// stays.
const char* alignment_word(int32_t alignment, const char* left, const char* right, const char* centre) {
  return alignment == 0 ? left : alignment == 1 ? right : alignment == 2 ? centre : "";
}

}  // namespace

// Starts rtf_text afresh, so the former text must have been handed on before. The empty first
// entry of the colour table is index 0; after it come 1 header text, 2 header background, 3 body
// text and 4 body background. write_row and add_row use these numbers, so the order must stay.
void Mv_Rtf_Table::begin_document() {
  style.set_defaults();
  const int charset = protocol_charset();
  // Body rows select font 1, which is the style's body font.
  rtf_text = "{\\rtf1\\ansi\n{\\fonttbl" + mv_rtf_font_entry(0, charset, protocol_font_name()) + "\n" +
             mv_rtf_font_entry(1, charset, style.body_font) + "}{\\colortbl ;" + mv_rtf_color_entry(style.header_text_color) +
             mv_rtf_color_entry(style.header_back_color) + mv_rtf_color_entry(style.body_text_color) +
             mv_rtf_color_entry(style.body_back_color) + "}{\\*\\generator Msftedit 5.41.14.1414;}\\par\\pard\\widctlpar";
  row_count = 0;
  header_pending = 1;
}

void Mv_Rtf_Table::write_row(int n, const std::vector<std::string>& texts, const std::vector<int>& widths,
                             const std::vector<int>& shading) {
  const auto count = static_cast<std::size_t>(n < 0 ? 0 : n);
  // Checked before anything is changed, so a throw leaves the table as it was. Longer vectors
  // pass, and their extra entries are ignored.
  if (texts.size() < count || widths.size() < count || shading.size() < count) AfxThrowInvalidArgException();
  // The full document is handed over only when a further row arrives, so a table of exactly 50
  // rows leaves no empty document behind. With a view, 120 rows go out as 50, 50 and 20, the last
  // part by finish.
  if (row_count == ROWS_PER_DOCUMENT && view != nullptr) {
    rtf_text += "\\par }";
    insert_rtf(*view, rtf_text);
    begin_document();
    // begin_document asks for a header row, but this row continues the table and has to be a body
    // row.
    header_pending = 0;
  }
  const bool header = header_pending != 0;
  std::string row = header ? "\\f0\\b\\fs" + std::to_string(style.header_size) : "\\f1\\b0\\fs" + std::to_string(style.body_size);
  row += "\\i0\\ul0\\trowd\\trgaph71\\trleft-71";
  row += alignment_word(style.table_alignment, "\\trql", "\\trqr", "\\trqc");
  // The header row is repeated on the pages a long table goes on to.
  if (header) row += "\\trhdr";
  const std::string width = "\\brdrs\\brdrw" + std::to_string(style.border_width) + "\n";
  // RTF wants the right edge of each cell and not its width, so the widths are summed: 3000, 3000,
  // 3000 become 3000, 6000, 9000.
  int right_edge = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (style.border_top != 0) row += "\\clbrdrt" + width;
    if (style.border_bottom != 0) row += "\\clbrdrb" + width;
    if (style.border_right != 0) row += "\\clbrdrr" + width;
    if (style.border_left != 0) row += "\\clbrdrl" + width;
    right_edge += widths[i];
    row += "\\clcbpat" + std::to_string(shading[i]) + "\\cellx" + std::to_string(right_edge);
  }
  // Centring is set first and holds unless the alignment word that follows replaces it.
  row += "\\pard\\qc\\widctlpar\\intbl\n";
  row += header ? "{\\cf1" : "{\\cf3";
  row += alignment_word(header ? style.header_alignment : style.body_alignment, "\\ql", "\\qr", "\\qc");
  // The space ends the control word before it and is not shown; without it a text that begins with
  // a letter or digit would be read as part of that word.
  for (std::size_t i = 0; i < count; ++i) row += " " + mv_rtf_escape(texts[i]) + "\\cell";
  row += "}\\row\\pard\\widctlpar\n\n";
  header_pending = 0;
  rtf_text += row;
  ++row_count;
}

void Mv_Rtf_Table::add_row(int n, const std::vector<std::string>& texts, const std::vector<int>& widths) {
  // The shading is chosen before write_row clears header_pending. When write_row opens a follow-on
  // document the flag is already 0 here, so that row rightly gets the body colour.
  write_row(n, texts, widths, std::vector<int>(static_cast<std::size_t>(n < 0 ? 0 : n), header_pending != 0 ? 2 : 4));
}

void Mv_Rtf_Table::add_even_row(int n, const std::vector<std::string>& texts) {
  // The division drops the remainder: 7 columns get 1285 twips each, 8995 in all. With n at 0 or
  // below no division takes place.
  add_row(n, texts, std::vector<int>(static_cast<std::size_t>(n < 0 ? 0 : n), n > 0 ? 9000 / n : 0));
}

void Mv_Rtf_Table::add_pair_row(const std::string& label, const std::string& value) { add_even_row(2, {label, value}); }

void Mv_Rtf_Table::add_value_row(int string_id, double value) {
  add_pair_row(mv_localized_string(string_id).GetString(), format_number(value, 3, 1).GetString());
}

void Mv_Rtf_Table::add_count_row(int string_id, int value) {
  add_pair_row(mv_localized_string(string_id).GetString(), int_to_text(value).GetString());
}

// rtf_text is kept after closing, so get_rtf still returns it; begin_document must come before
// further rows.
void Mv_Rtf_Table::finish() {
  rtf_text += "\\par }";
  if (view != nullptr) insert_rtf(*view, rtf_text);
}
