// The protocol's rich text as the protocol view holds it: paragraphs of formatted runs
// and pictures, and table rows. It is read from the RTF subset that the protocol writer
// streams in (headings, tables, pictures) and written out as one RTF document, with one
// font table and one colour table for the whole text. Texts are UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum Mv_RtfAlignment { MV_RTF_LEFT = 0, MV_RTF_RIGHT = 1, MV_RTF_CENTER = 2 };

struct Mv_RtfCharFormat {
  std::string face;  // empty: the document's first font
  int size = 240;    // twips
  bool bold = false, italic = false, underline = false;
  uint32_t color = 0;  // COLORREF 0x00BBGGRR
  bool operator==(const Mv_RtfCharFormat&) const = default;
};

// A picture as the protocol keeps it: its pixel size, the size it is shown at [twips]
// (0: 15 twips a pixel) and its PNG bytes.
struct Mv_RtfPicture {
  int width = 0, height = 0;
  int shown_width = 0, shown_height = 0;
  std::string png;
};
// The size a picture is shown at [twips].
int mv_rtf_shown_width(const Mv_RtfPicture& picture);
int mv_rtf_shown_height(const Mv_RtfPicture& picture);

// Text with one format, or a picture.
struct Mv_RtfRun {
  std::string text;
  Mv_RtfCharFormat format;
  bool is_picture = false;
  Mv_RtfPicture picture;
};

struct Mv_RtfCell {
  std::vector<Mv_RtfRun> runs;
  int right_edge = 0;      // twips from the row's left
  int64_t shading = -1;    // COLORREF, -1 for none
  int borders = 0;         // MV_RTF_BORDER_* bits
  int border_width = 0;    // twips
  int alignment = MV_RTF_LEFT;
  std::string text() const;
};

enum { MV_RTF_BORDER_TOP = 1, MV_RTF_BORDER_BOTTOM = 2, MV_RTF_BORDER_RIGHT = 4, MV_RTF_BORDER_LEFT = 8 };

// A paragraph that opens a new section of pages: upright or turned A4.
enum Mv_RtfSection { MV_RTF_NO_SECTION = 0, MV_RTF_PORTRAIT = 1, MV_RTF_LANDSCAPE = 2 };

// The page: A4 with margins of 2 cm, and the width that text and tables may take.
inline constexpr int MV_RTF_PAGE_WIDTH = 11906, MV_RTF_PAGE_HEIGHT = 16838, MV_RTF_MARGIN = 1134;
inline constexpr int MV_RTF_PORTRAIT_TEXT_WIDTH = MV_RTF_PAGE_WIDTH - 2 * MV_RTF_MARGIN;
inline constexpr int MV_RTF_LANDSCAPE_TEXT_WIDTH = MV_RTF_PAGE_HEIGHT - 2 * MV_RTF_MARGIN;

struct Mv_RtfBlock {
  enum Kind { PARAGRAPH, TABLE_ROW } kind = PARAGRAPH;
  int alignment = MV_RTF_LEFT;  // paragraph; the row's alignment on the page for a row
  int style = 0;                // heading level of a heading paragraph, else 0
  int section = MV_RTF_NO_SECTION;  // a paragraph that begins a section of pages
  bool header_row = false;          // a table's header row, repeated on its continuation pages
  std::vector<Mv_RtfRun> runs;  // paragraph
  std::vector<Mv_RtfCell> cells;
  std::string text() const;
};

// What a saved protocol carries beside its text: the document information, the footer
// with the page numbers and the list of contents built from the headings.
struct Mv_RtfDocumentInformation {
  std::string title, subject, author, company, comment;
  int64_t created = 0;  // seconds since 1970 (UTC); 0 writes no creation time
};
struct Mv_RtfCompletion {
  Mv_RtfDocumentInformation information;
  std::string footer_text;     // before "Page n of m"
  std::string contents_title;  // heading of the contents; empty: no contents
  // The title page's block of labelled values under the title and the subject.
  std::vector<std::pair<std::string, std::string>> title_rows;
  // A line that marks the report on its title page (a draft's), empty for none.
  std::string draft_mark;
};

// The whole text: its blocks, the last of which is the open paragraph at the end.
class Mv_RtfContent {
 public:
  Mv_RtfContent() { clear(); }
  void clear();
  const std::vector<Mv_RtfBlock>& get_blocks() const { return blocks; }

  // Appends text with the format; a line feed ends the paragraph.
  void append_text(const std::string& text, const Mv_RtfCharFormat& format);
  void append_picture(const Mv_RtfPicture& picture);
  void set_alignment(int alignment) { blocks.back().alignment = alignment; }
  // Ends the open paragraph unless it is empty and makes it the first of a new section.
  void begin_section(int orientation);
  // The orientation of the section that the text ends in.
  bool is_landscape() const;
  // The parsed fragment's first paragraph continues the open one; its open last
  // paragraph becomes the new open one.
  void insert(const Mv_RtfContent& fragment);

  // One RTF document on A4 pages; the character set is written into the font table.
  // With a completion the document carries its information, a footer with the page
  // numbers, a title page and the contents: a TOC field whose entries carry the page
  // numbers of the headings, laid out by the document's own page breaks.
  std::string to_rtf(int charset, const Mv_RtfCompletion* completion = nullptr) const;

  // The text of every block, paragraphs and rows each on a line, cells apart by tabs.
  std::string plain_text() const;

 private:
  friend class Mv_RtfReader;
  std::vector<Mv_RtfBlock> blocks;
};

// Reads the RTF subset of the protocol: groups, font and colour tables (style sheets,
// "\*" destinations, the information group and the footer are skipped), character and
// paragraph formats, section breaks with their orientation, tables, "\u" and "\'"
// characters and PNG pictures; of a field its result. Unknown words are ignored.
// false with a reason for unbalanced braces or a text that is no RTF document.
bool mv_read_rtf(const std::string& rtf, Mv_RtfContent& out, std::string* error = nullptr);

// A colour-table entry of a COLORREF: "\\redR\\greenG\\blueB;".
std::string mv_rtf_color_entry(uint32_t color);
// A font-table entry: "{\\fN\\fswiss\\fcharsetC\\fprq2 face;}", the face escaped.
std::string mv_rtf_font_entry(int index, int charset, const std::string& face);

// The fields of a completed protocol: the page number, the number of pages, and the
// page of the n-th listed heading (bookmark "_Toc<n>") with its page as the result.
std::string mv_rtf_page_number_field();
std::string mv_rtf_page_count_field(int pages);
std::string mv_rtf_page_reference_field(int heading, int page);

// A UTF-8 text for RTF: backslashes and braces escaped, line feeds as "\line", tabs as
// "\tab" and characters beyond ASCII as "\u" escapes with a "?" fallback.
std::string mv_rtf_escape(const std::string& text);
