/*
 * Holds rich text as a list of paragraphs and table rows, writes it as an RTF document and reads
 * such documents back. Text, pictures and fragments are added at the last block, which is kept an
 * open paragraph. to_rtf first chooses the blocks to write, lays them out on pages if a completion
 * is given, writes the body and the front pages, and puts the header together last, because fonts,
 * colours and styles are collected on the way. The reader keeps a stack of groups and turns the
 * control words it knows into the same kind of blocks.
 */
#include "Protocol/MvRtfDocument.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <map>
#include <unordered_map>

#include "Project/MvArchiveText.h"
#include "Project/MvCsvText.h"
#include "Project/MvTextFormat.h"
#include "Protocol/MvRtfPagination.h"

namespace {

std::string runs_text(const std::vector<Mv_RtfRun>& runs) {
  std::string text;
  for (const Mv_RtfRun& run : runs)
    if (!run.is_picture) text += run.text;
  return text;
}

// Joins text to the last run when the formats are equal, so a paragraph written in many small
// pieces stays one run. Text is not joined to a picture's run. Empty text adds no run, which lets
// the code take a paragraph without runs as an empty one.
void append_run(std::vector<Mv_RtfRun>& runs, const std::string& text, const Mv_RtfCharFormat& format) {
  if (text.empty()) return;
  if (!runs.empty() && !runs.back().is_picture && runs.back().format == format)
    runs.back().text += text;
  else
    runs.push_back(Mv_RtfRun{text, format, false, {}});
}

// An alignment that is neither right nor centred is written as left.
const char* alignment_word(int alignment) {
  return alignment == MV_RTF_RIGHT ? "\\qr" : alignment == MV_RTF_CENTER ? "\\qc" : "\\ql";
}

}  // namespace

std::string mv_rtf_escape(const std::string& text) {
  std::basic_string<unsigned short> units;
  mv_utf8_to_utf16(CString(text.data(), static_cast<int>(text.size())), units);
  std::string out;
  for (const unsigned short u : units) {
    if (u == '\\' || u == '{' || u == '}') {
      out += '\\';
      out += static_cast<char>(u);
    } else if (u == '\n') {
      out += "\\line ";
    } else if (u == '\t') {
      out += "\\tab ";
    } else if (u == '\r') {
    } else if (u < 0x80) {
      out += static_cast<char>(u);
    } else {
      out += mv_rtf_unicode(u);
    }
  }
  return out;
}

// Red is the lowest byte of the colour: 0x0000C0 gives \red192\green0\blue0.
std::string mv_rtf_color_entry(uint32_t c) {
  return "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
         std::to_string((c >> 16) & 0xFF) + ";";
}

std::string mv_rtf_font_entry(int index, int charset, const std::string& face) {
  return "{\\f" + std::to_string(index) + "\\fswiss\\fcharset" + std::to_string(charset) + "\\fprq2 " +
         mv_rtf_escape(face) + ";}";
}

std::string Mv_RtfCell::text() const { return runs_text(runs); }

std::string Mv_RtfBlock::text() const {
  if (kind == PARAGRAPH) return runs_text(runs);
  std::string out;
  for (std::size_t i = 0; i < cells.size(); ++i) out += (i > 0 ? "\t" : "") + cells[i].text();
  return out;
}

// Leaves one empty paragraph rather than no block, because the other methods use blocks.back()
// without asking whether there is one.
void Mv_RtfContent::clear() {
  blocks.clear();
  blocks.emplace_back();
}

// Each line feed closes the open paragraph and opens another with the same alignment; style and
// section are not copied. "a\nb" puts a into the open paragraph and b into a new one, and "a\n"
// leaves an empty paragraph open.
void Mv_RtfContent::append_text(const std::string& text, const Mv_RtfCharFormat& format) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    append_run(blocks.back().runs, text.substr(start, end == std::string::npos ? std::string::npos : end - start),
               format);
    if (end == std::string::npos) break;
    Mv_RtfBlock next;
    next.alignment = blocks.back().alignment;
    blocks.push_back(next);
    start = end + 1;
  }
}

void Mv_RtfContent::append_picture(const Mv_RtfPicture& picture) {
  Mv_RtfRun run;
  run.is_picture = true;
  run.picture = picture;
  blocks.back().runs.push_back(run);
}

// A section is a mark on the paragraph that opens it, so a paragraph that already has runs is
// closed first. An empty open paragraph takes the mark itself, and no blank line appears.
void Mv_RtfContent::begin_section(int orientation) {
  if (!blocks.back().runs.empty()) append_text("\n", Mv_RtfCharFormat());
  blocks.back().section = orientation == MV_RTF_LANDSCAPE ? MV_RTF_LANDSCAPE : MV_RTF_PORTRAIT;
}

// Searches from the end, because the newest section mark decides how the pages at the end of the
// text lie; without a mark they are upright.
bool Mv_RtfContent::is_landscape() const {
  for (auto b = blocks.rbegin(); b != blocks.rend(); ++b)
    if (b->section != MV_RTF_NO_SECTION) return b->section == MV_RTF_LANDSCAPE;
  return false;
}

// The fragment's first paragraph runs on in the open one. Its alignment and style are taken over
// only while the open paragraph has no runs, so text that is already there keeps its own. The
// remaining blocks follow unchanged.
void Mv_RtfContent::insert(const Mv_RtfContent& fragment) {
  const std::vector<Mv_RtfBlock>& in = fragment.blocks;
  if (in.empty()) return;
  Mv_RtfBlock& open = blocks.back();
  std::size_t first = 0;
  if (in[0].kind == Mv_RtfBlock::PARAGRAPH) {
    if (open.runs.empty()) {
      open.alignment = in[0].alignment;
      open.style = in[0].style;
    }
    open.runs.insert(open.runs.end(), in[0].runs.begin(), in[0].runs.end());
    first = 1;
  }
  if (first == in.size()) return;
  // A fragment that starts with a table leaves an empty open paragraph in front of it,
  // unless that paragraph opens a section of pages.
  if (first == 0 && open.runs.empty() && open.section == MV_RTF_NO_SECTION) blocks.pop_back();
  blocks.insert(blocks.end(), in.begin() + static_cast<long>(first), in.end());
  // A fragment that ends with a table row gets an empty paragraph behind it, because the next text
  // goes into blocks.back().
  if (blocks.back().kind != Mv_RtfBlock::PARAGRAPH) blocks.emplace_back();
}

std::string Mv_RtfContent::plain_text() const {
  std::string out;
  for (const Mv_RtfBlock& block : blocks) out += block.text() + "\n";
  return out;
}

namespace {

// Section words carry the suffix sxn (\pgwsxn, \marglsxn), the words of the whole document do not
// (\paperw, \margl). On turned pages width and height change places. \sect has to stand before
// \lndscpsxn, since the reader turns only a paragraph that already opens a section.
std::string page_words(bool landscape, bool section) {
  const char* suffix = section ? "sxn" : "";
  const int width = landscape ? MV_RTF_PAGE_HEIGHT : MV_RTF_PAGE_WIDTH;
  const int height = landscape ? MV_RTF_PAGE_WIDTH : MV_RTF_PAGE_HEIGHT;
  std::string words = section ? "\\sect\\sectd" : "";
  if (landscape) words += "\\lndscpsxn";
  words += std::string(section ? "\\pgwsxn" : "\\paperw") + std::to_string(width);
  words += std::string(section ? "\\pghsxn" : "\\paperh") + std::to_string(height);
  for (const char* side : {"l", "r", "t", "b"})
    words += std::string("\\marg") + side + suffix + std::to_string(MV_RTF_MARGIN);
  return words + "\n";
}

std::string information_group(const Mv_RtfDocumentInformation& info) {
  std::string group = "{\\info";
  const std::pair<const char*, const std::string*> texts[] = {{"title", &info.title},
                                                              {"subject", &info.subject},
                                                              {"author", &info.author},
                                                              {"company", &info.company},
                                                              {"doccomm", &info.comment}};
  for (const auto& [word, text] : texts)
    if (!text->empty()) group += std::string("{\\") + word + " " + mv_rtf_escape(*text) + "}";
  const std::time_t t = static_cast<std::time_t>(info.created);
  std::tm tm{};
  // A creation time of 0 leaves the stamp out. The stamp is in UTC; tm counts years from 1900 and
  // months from 0, hence the additions.
  if (info.created != 0 && gmtime_r(&t, &tm) != nullptr) {
    char stamp[96];
    std::snprintf(stamp, sizeof stamp, "{\\creatim\\yr%d\\mo%d\\dy%d\\hr%d\\min%d}", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min);
    group += stamp;
  }
  return group + "}\n";
}

// The instruction stands in a \* group, which Mv_RtfReader skips, so a file read back keeps the
// field's result as ordinary text.
std::string field(const std::string& instruction, const std::string& result) {
  return "{\\field{\\*\\fldinst " + instruction + "}{\\fldrslt " + result + "}}";
}

std::string bookmark_name(int n) { return "_Toc" + std::to_string(n); }

}  // namespace

// A picture without a size of its own is shown at 15 twips a pixel (1440 twips to the inch, 96
// pixels to the inch): 400 pixels give 6000 twips.
int mv_rtf_shown_width(const Mv_RtfPicture& picture) {
  return picture.shown_width > 0 ? picture.shown_width : picture.width * 15;
}
int mv_rtf_shown_height(const Mv_RtfPicture& picture) {
  return picture.shown_height > 0 ? picture.shown_height : picture.height * 15;
}

std::string mv_rtf_page_number_field() { return field("PAGE", "1"); }
std::string mv_rtf_page_count_field(int pages) { return field("NUMPAGES", std::to_string(pages)); }
// The backslash of the h switch has to be escaped in the RTF text, so two of them reach the file.
// The heading number counts from 1 and has to be the one that to_rtf gave the bookmark; the page
// is what the field shows until a word processor updates it.
std::string mv_rtf_page_reference_field(int heading, int page) {
  return field("PAGEREF " + bookmark_name(heading) + " \\\\h", std::to_string(page));
}

// Without a completion the text goes out with no information group, footer, front pages or page
// layout. A completion adds the information, the footer and the layout, and one with a contents
// title also adds the title page and the contents.
std::string Mv_RtfContent::to_rtf(int charset, const Mv_RtfCompletion* completion) const {
  std::vector<std::string> fonts;
  std::vector<uint32_t> colors;
  int max_style = 0;
  // Returns the number for \f and adds a face at its first use. The font table is written from the
  // same list at the end, so a number once handed out must keep its place. An empty face counts as
  // Times New Roman.
  auto font_index = [&](const std::string& face) {
    const std::string name = face.empty() ? std::string("Times New Roman") : face;
    for (std::size_t i = 0; i < fonts.size(); ++i)
      if (fonts[i] == name) return static_cast<int>(i);
    fonts.push_back(name);
    return static_cast<int>(fonts.size() - 1);
  };
  // Numbers start at 1 because the colour table opens with an empty entry 0, the automatic colour.
  auto color_index = [&](uint32_t color) {
    for (std::size_t i = 0; i < colors.size(); ++i)
      if (colors[i] == color) return static_cast<int>(i + 1);
    colors.push_back(color);
    return static_cast<int>(colors.size());
  };
  auto write_runs = [&](const std::vector<Mv_RtfRun>& runs) {
    std::string out;
    for (const Mv_RtfRun& run : runs) {
      if (run.is_picture) {
        char head[160];
        std::snprintf(head, sizeof head, "{\\pict\\pngblip\\picw%d\\pich%d\\picwgoal%d\\pichgoal%d\n",
                      run.picture.width, run.picture.height, mv_rtf_shown_width(run.picture),
                      mv_rtf_shown_height(run.picture));
        out += head;
        static const char hex[] = "0123456789abcdef";
        for (std::size_t i = 0; i < run.picture.png.size(); ++i) {
          const auto b = static_cast<unsigned char>(run.picture.png[i]);
          out += hex[b >> 4];
          out += hex[b & 15];
          // Breaks the line after 64 bytes, which are 128 digits; the reader passes over line
          // breaks.
          if (i % 64 == 63) out += '\n';
        }
        out += "}\n";
        continue;
      }
      const Mv_RtfCharFormat& f = run.format;
      // Sizes are held in twentieths of a point and \fs counts half points, so 240 becomes \fs24,
      // which is 12 points.
      out += "{\\f" + std::to_string(font_index(f.face)) + "\\fs" + std::to_string(f.size / 10);
      out += f.bold ? "\\b" : "";
      out += f.italic ? "\\i" : "";
      out += f.underline ? "\\ul" : "";
      out += "\\cf" + std::to_string(color_index(f.color)) + " " + mv_rtf_escape(run.text) + "}";
    }
    return out;
  };

  // The blocks written: the empty paragraph that a long table leaves between its parts
  // goes, so that the parts read as one table.
  std::vector<const Mv_RtfBlock*> order;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const Mv_RtfBlock& block = blocks[b];
    // An empty paragraph at the very end is just the open end of the text and is not written.
    if (b + 1 == blocks.size() && block.kind == Mv_RtfBlock::PARAGRAPH && block.runs.empty()) break;
    // The parts may be apart by more than one empty paragraph.
    auto blank = [&](std::size_t i) {
      return blocks[i].kind == Mv_RtfBlock::PARAGRAPH && blocks[i].runs.empty() && blocks[i].style == 0 &&
             blocks[i].section == MV_RTF_NO_SECTION;
    };
    // Finds the nearest blocks on both sides that are not blank; for a block that is not blank
    // itself both stay at b. Two rows of four cells with two blank paragraphs between them lose
    // both paragraphs, unless the second row is a header row, which begins a table of its own.
    std::size_t before = b, after = b;
    while (before > 0 && blank(before)) --before;
    while (after + 1 < blocks.size() && blank(after)) ++after;
    const bool gap = blank(b) && before < b && after > b && blocks[before].kind == Mv_RtfBlock::TABLE_ROW &&
                     blocks[after].kind == Mv_RtfBlock::TABLE_ROW && !blocks[after].header_row &&
                     blocks[before].cells.size() == blocks[after].cells.size();
    // The empty paragraphs that end a section of pages go too: at the foot of a full page
    // they would take a page of their own before the section's break.
    const bool before_section = blank(b) && after > b && blocks[after].section != MV_RTF_NO_SECTION;
    if (!gap && !before_section) order.push_back(&block);
  }

  // A completed protocol is laid out on its pages: the title page, the contents, then
  // the text from the page after them.
  const bool contents = completion != nullptr && !completion->contents_title.empty();
  const bool paged = completion != nullptr;
  std::vector<std::size_t> headings;  // indices into order
  for (std::size_t i = 0; i < order.size(); ++i)
    if (contents && order[i]->kind == Mv_RtfBlock::PARAGRAPH && order[i]->style > 0 && !order[i]->text().empty())
      headings.push_back(i);
  // A contents entry: its heading and page number in the entry's format, wrapped on the
  // entry's width, with the room above a chapter's.
  auto entry_height = [](const Mv_RtfBlock& heading) {
    const bool chapter = heading.style <= 1;
    Mv_RtfCharFormat format;
    format.size = chapter ? 220 : 200;
    format.bold = chapter;
    Mv_RtfBlock entry;
    // The " 0000" stands in for the tab and a page number of up to four digits, so that a long
    // heading wraps in the estimate as it would with its number.
    entry.runs.push_back(Mv_RtfRun{heading.text() + " 0000", format, false, {}});
    // The 360 and 120 twips are the \li360 and \sb120 of the entries written below, and the sizes
    // 220 and 200 are their \fs22 and \fs20. A change there has to be made here too, or the
    // counted pages no longer match the written ones.
    return mv_rtf_paragraph_height(entry, MV_RTF_PORTRAIT_TEXT_WIDTH - (chapter ? 0 : 360)) + (chapter ? 120 : 0);
  };
  int contents_pages = 0;
  // The entries that open a page of the contents: the contents break where the layout
  // counts their pages, not where a word processor's lines would let them.
  std::vector<char> entry_opens_page(headings.size(), 0);
  if (contents) {
    const int room = mv_rtf_usable_height(false);
    int used = room;  // the contents open a page
    // Books a height on the current page and tells whether it opened a new one. As used starts at
    // room, the first call opens the first page. With a room of 1000 and 950 used, an entry of 80
    // goes to the next page and leaves 80 used there.
    auto take = [&](int h) {
      const bool opens = used + h > room;
      if (opens) {
        ++contents_pages;
        used = 0;
      }
      used += h;
      return opens;
    };
    // Books the contents title and the blank line under it. The result is not needed, because the
    // title is written with a \pagebb of its own.
    take(mv_rtf_line_height(300) + mv_rtf_line_height(240));
    for (std::size_t h = 0; h < headings.size(); ++h) entry_opens_page[h] = take(entry_height(*order[headings[h]])) ? 1 : 0;
  }
  // The title page is page 1 and the contents start on page 2, so two pages of contents put the
  // first text on page 4.
  const int first_text_page = contents ? 2 + contents_pages : 1;
  Mv_RtfPageLayout layout;
  if (paged) layout = mv_rtf_paginate(order, first_text_page);
  // The face of the headings, for the title page, the contents and the footer.
  const std::string heading_face = headings.empty() || order[headings[0]]->runs.empty()
                                       ? std::string()
                                       : order[headings[0]]->runs[0].format.face;

  // A paragraph without text, blank or with a picture only, counts as 240.
  auto paragraph_size = [](const Mv_RtfBlock& block) {
    int size = 0;
    for (const Mv_RtfRun& run : block.runs)
      if (!run.is_picture) size = std::max(size, run.format.size);
    return size > 0 ? size : 240;
  };
  auto has_picture = [](const Mv_RtfBlock& block) {
    for (const Mv_RtfRun& run : block.runs)
      if (run.is_picture) return true;
    return false;
  };
  // A negative \sl makes the line height exact, so that a word processor's lines are as high as
  // those the layout counts. Paragraphs with pictures do not get it, since an exact line would cut
  // the picture off.
  auto exact_lines = [&](const Mv_RtfBlock& block) {
    return "\\sl-" + std::to_string(mv_rtf_line_height(paragraph_size(block))) + "\\slmult0";
  };
  auto write_row = [&](const Mv_RtfBlock& block) {
    std::string out = "\\pard\\plain\\trowd\\trgaph71\\trleft-71";
    out += block.alignment == MV_RTF_RIGHT ? "\\trqr" : block.alignment == MV_RTF_CENTER ? "\\trqc" : "\\trql";
    // A row is never split over two pages; its height is the word processor's, which the
    // layout's estimate does not fall short of.
    if (paged) out += "\\trkeep";
    if (block.header_row) out += "\\trhdr";
    // RTF wants the definitions of all cells before the first cell's content, and a cell's borders
    // and shading before its \cellx, which ends the definition.
    for (const Mv_RtfCell& cell : block.cells) {
      const std::string width = "\\brdrs\\brdrw" + std::to_string(cell.border_width);
      if (cell.borders & MV_RTF_BORDER_TOP) out += "\\clbrdrt" + width;
      if (cell.borders & MV_RTF_BORDER_BOTTOM) out += "\\clbrdrb" + width;
      if (cell.borders & MV_RTF_BORDER_RIGHT) out += "\\clbrdrr" + width;
      if (cell.borders & MV_RTF_BORDER_LEFT) out += "\\clbrdrl" + width;
      if (cell.shading >= 0) out += "\\clcbpat" + std::to_string(color_index(static_cast<uint32_t>(cell.shading)));
      out += "\\cellx" + std::to_string(cell.right_edge) + "\n";
    }
    // The whole row gets one line height, taken from its largest text, or from 240 when its cells
    // have none.
    int size = 0;
    for (const Mv_RtfCell& cell : block.cells)
      for (const Mv_RtfRun& run : cell.runs) size = std::max(size, run.format.size);
    const std::string lines = paged ? "\\sl-" + std::to_string(mv_rtf_line_height(size > 0 ? size : 240)) + "\\slmult0" : "";
    for (const Mv_RtfCell& cell : block.cells)
      out += std::string("\\pard\\plain\\intbl") + lines + alignment_word(cell.alignment) + " " + write_runs(cell.runs) +
             "\\cell\n";
    return out + "\\row\n";
  };

  std::string body;
  std::size_t listed = 0;
  bool keeping = false;  // the paragraph before stays with this one
  for (std::size_t i = 0; i < order.size(); ++i) {
    const Mv_RtfBlock& block = *order[i];
    const bool last = i + 1 == order.size();
    const bool page_break = paged && layout.break_before[i] != 0;
    if (block.kind == Mv_RtfBlock::PARAGRAPH) {
      // The break of a section that follows a table row stands outside the table.
      if (block.section != MV_RTF_NO_SECTION)
        body += std::string(i > 0 && order[i - 1]->kind == Mv_RtfBlock::TABLE_ROW ? "\\pard\\plain" : "") +
                page_words(block.section == MV_RTF_LANDSCAPE, true);
      body += "\\pard\\plain";
      if (page_break) body += "\\pagebb";
      if (block.style > 0) {
        body += "\\s" + std::to_string(block.style);
        max_style = std::max(max_style, block.style);
        // A word processor's own heading styles have room above and below them, which
        // the layout does not give.
        if (paged) body += "\\sb0\\sa0";
      }
      body += alignment_word(block.alignment);
      if (paged) {
        // Headings, the blank lines after them and a text that introduces a table stay
        // with what follows.
        std::size_t next = i + 1;
        while (next < order.size() && order[next]->kind == Mv_RtfBlock::PARAGRAPH && order[next]->runs.empty()) ++next;
        const bool empty = block.runs.empty();
        // A heading, a blank line and a table after them stay together: the heading is kept by its
        // style, the blank line because keeping is still set from the heading. A text is kept when
        // the next block that is not an empty paragraph is a table row or holds a picture.
        const bool keep = block.style > 0 || (keeping && empty) ||
                          (!empty && !has_picture(block) && next < order.size() &&
                           (order[next]->kind == Mv_RtfBlock::TABLE_ROW || has_picture(*order[next])));
        keeping = keep;
        if (!has_picture(block)) body += exact_lines(block);
        body += keep ? "\\keep\\keepn" : "\\keep";
      }
      // headings holds rising indices into order, so one counter finds the next heading. Bookmarks
      // are numbered from 1 in this order, and the contents entries refer to them as h + 1; the
      // two loops have to number alike.
      const bool mark = listed < headings.size() && headings[listed] == i;
      const std::string name = mark ? bookmark_name(static_cast<int>(listed + 1)) : std::string();
      if (mark) ++listed;
      body += " ";
      if (mark) body += "{\\*\\bkmkstart " + name + "}";
      body += write_runs(block.runs);
      if (mark) body += "{\\*\\bkmkend " + name + "}";
      // The last paragraph gets no \par, which would add an empty paragraph behind it.
      body += last ? "\n" : "\\par\n";
      continue;
    }
    keeping = false;
    // The page break in front of a row is carried by a paragraph of its own, with an exact and
    // known height so that it takes no more room than MV_RTF_BREAK_PARAGRAPH.
    if (page_break)
      body += "\\pard\\plain\\pagebb\\sl-" + std::to_string(MV_RTF_BREAK_PARAGRAPH) + "\\slmult0\\fs2\\par\n";
    // A negative entry means that no header is repeated here; otherwise it is an index into order,
    // and that header row is written once more above this row.
    if (paged && layout.repeated_header[i] >= 0) body += write_row(*order[static_cast<std::size_t>(layout.repeated_header[i])]);
    body += write_row(block);
  }

  // The title page, then the contents: a TOC field whose result holds each heading
  // with the page it is on, as a word processor caches it.
  std::string front;
  if (contents) {
    const std::string f = "\\f" + std::to_string(font_index(heading_face));
    const Mv_RtfDocumentInformation& info = completion->information;
    front += "\\pard\\plain\\qc\\sb2400\\sa240 {" + f + "\\fs40\\b " + mv_rtf_escape(info.title) + "}\\par\n";
    if (!info.subject.empty()) front += "\\pard\\plain\\qc\\sa720 {" + f + "\\fs28 " + mv_rtf_escape(info.subject) + "}\\par\n";
    if (!completion->draft_mark.empty())
      front += "\\pard\\plain\\qc\\sa480 {" + f + "\\fs28\\b\\cf" + std::to_string(color_index(0x0000C0)) + " " +
               mv_rtf_escape(completion->draft_mark) + "}\\par\n";
    for (const auto& [label, value] : completion->title_rows)
      front += "\\pard\\plain\\trowd\\trgaph71\\trleft-71\\trqc\\trrh360\\cellx3000\\cellx9000\n"
               "\\pard\\plain\\intbl\\ql {" + f + "\\fs22\\b " + mv_rtf_escape(label) + "}\\cell\n"
               "\\pard\\plain\\intbl\\ql {" + f + "\\fs22 " + mv_rtf_escape(value) + "}\\cell\n\\row\n";
    front += "\\pard\\plain\\pagebb\\ql\\sl-" + std::to_string(mv_rtf_line_height(300)) + "\\slmult0 {" + f +
             "\\fs30\\b " + mv_rtf_escape(completion->contents_title) + "}\\par\n";
    front += "\\pard\\plain\\sl-" + std::to_string(mv_rtf_line_height(240)) + "\\slmult0\\par\n";
    // The result group opened here spans all entries and is closed by the two braces after the
    // loop.
    front += "{\\field{\\*\\fldinst TOC \\\\o \"1-2\" \\\\h \\\\z}{\\fldrslt ";
    const std::string tab = "\\tqr\\tldot\\tx" + std::to_string(MV_RTF_PORTRAIT_TEXT_WIDTH);
    for (std::size_t h = 0; h < headings.size(); ++h) {
      const Mv_RtfBlock& heading = *order[headings[h]];
      const bool chapter = heading.style <= 1;
      // An entry that was counted onto a new page gets \pagebb, and its exact line height is the
      // one used in the count, so the contents fill as many pages as first_text_page assumes.
      front += "\\pard\\plain" + std::string(entry_opens_page[h] != 0 ? "\\pagebb" : "") + tab +
               (chapter ? "\\sb120" : "\\li360") + "\\sl-" +
               std::to_string(mv_rtf_line_height(chapter ? 220 : 200)) + "\\slmult0 {" + f +
               (chapter ? "\\fs22\\b " : "\\fs20 ") + mv_rtf_escape(heading.text()) + "\\tab " +
               mv_rtf_page_reference_field(static_cast<int>(h + 1), layout.page_of[headings[h]]) + "}\\par\n";
    }
    front += "}}\n";
  }
  std::string footer;
  if (completion != nullptr) {
    const std::string f = "\\f" + std::to_string(font_index(heading_face));
    std::string text = mv_rtf_escape(completion->footer_text);
    // A footer text T gives "T - Page 1 of 12"; without one the line begins with "Page".
    if (!text.empty()) text += " - ";
    footer = "{\\footer\\pard\\plain\\qc {" + f + "\\fs18 " + text + "Page " + mv_rtf_page_number_field() + " of " +
             mv_rtf_page_count_field(std::max(layout.last_page, 1)) + "}\\par}\n";
  }

  // \deff0 names font 0, so the font table needs an entry even when no text was written.
  if (fonts.empty()) font_index("");
  std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
  for (std::size_t i = 0; i < fonts.size(); ++i) rtf += mv_rtf_font_entry(static_cast<int>(i), charset, fonts[i]);
  rtf += "}\n{\\colortbl ;";
  for (uint32_t c : colors) rtf += mv_rtf_color_entry(c);
  rtf += "}\n{\\stylesheet{\\s0 Normal;}";
  // Every level up to the highest one used gets a style, so that each \s number in the body has
  // its entry.
  for (int s = 1; s <= max_style; ++s)
    rtf += "{\\s" + std::to_string(s) + "\\b heading " + std::to_string(s) + ";}";
  rtf += "}\n";
  if (completion != nullptr) rtf += information_group(completion->information);
  // The footer stands before the front pages and the body so that it holds from the first page on.
  // The front and the body have to be finished before the tables above are written, because they
  // add fonts, colours and styles.
  rtf += page_words(false, false) + footer + front + body + "}\n";
  return rtf;
}

// ---- reader ----

namespace {

enum Word {
  W_OTHER, W_red, W_green, W_blue, W_f, W_pngblip, W_picw, W_pich, W_picwgoal, W_pichgoal, W_u, W_fonttbl, W_colortbl, W_stylesheet,
  W_info, W_header, W_footer, W_pict, W_uc, W_par, W_line, W_tab, W_pard, W_plain, W_b, W_i, W_ul, W_ulnone,
  W_fs, W_cf, W_ql, W_qr, W_qc, W_qj, W_s, W_trowd, W_trql, W_trqr, W_trqc, W_clbrdrt, W_clbrdrb, W_clbrdrr,
  W_clbrdrl, W_brdrw, W_clcbpat, W_cellx, W_intbl, W_cell, W_row, W_sect, W_lndscpsxn, W_trhdr
};

// The control words the reader acts on, looked up once per word: a protocol of all
// steps holds millions of them.
Word word_of(const std::string& w) {
  // Built once, at the first call. A word that is not listed gives W_OTHER, for which control_word
  // does nothing; a new word needs an entry in the enum, one here and a branch there.
  static const std::unordered_map<std::string, Word> words = {
      {"red", W_red},
      {"green", W_green},
      {"blue", W_blue},
      {"f", W_f},
      {"pngblip", W_pngblip},
      {"picw", W_picw},
      {"pich", W_pich},
      {"picwgoal", W_picwgoal},
      {"pichgoal", W_pichgoal},
      {"u", W_u},
      {"fonttbl", W_fonttbl},
      {"colortbl", W_colortbl},
      {"stylesheet", W_stylesheet},
      {"info", W_info},
      {"header", W_header},
      {"footer", W_footer},
      {"pict", W_pict},
      {"uc", W_uc},
      {"par", W_par},
      {"line", W_line},
      {"tab", W_tab},
      {"pard", W_pard},
      {"plain", W_plain},
      {"b", W_b},
      {"i", W_i},
      {"ul", W_ul},
      {"ulnone", W_ulnone},
      {"fs", W_fs},
      {"cf", W_cf},
      {"ql", W_ql},
      {"qr", W_qr},
      {"qc", W_qc},
      {"qj", W_qj},
      {"s", W_s},
      {"trowd", W_trowd},
      {"trql", W_trql},
      {"trqr", W_trqr},
      {"trqc", W_trqc},
      {"clbrdrt", W_clbrdrt},
      {"clbrdrb", W_clbrdrb},
      {"clbrdrr", W_clbrdrr},
      {"clbrdrl", W_clbrdrl},
      {"brdrw", W_brdrw},
      {"clcbpat", W_clcbpat},
      {"cellx", W_cellx},
      {"intbl", W_intbl},
      {"cell", W_cell},
      {"row", W_row},
      {"sect", W_sect},
      {"lndscpsxn", W_lndscpsxn},
      {"trhdr", W_trhdr},
  };
  const auto found = words.find(w);
  return found != words.end() ? found->second : W_OTHER;
}

}  // namespace

class Mv_RtfReader {
 public:
  // Both arguments are kept as references and have to outlive the reader.
  Mv_RtfReader(const std::string& rtf, Mv_RtfContent& out) : rtf(rtf), out(out) {}
  bool read(std::string& error);

 private:
  enum Destination { TEXT, SKIP, FONT_TABLE, COLOR_TABLE, PICTURE };
  // What an opening brace saves and its closing brace restores. The other members, such as
  // alignment, in_table and skip, run on across groups.
  struct State {
    Mv_RtfCharFormat format;
    Destination destination = TEXT;
    int uc = 1;
  };

  void control_word(const std::string& word, bool has_value, int value);
  // UTF-8 text (ASCII in the tables and the picture data).
  void text(const std::string& utf8);
  void ascii(char c) { text(std::string(1, c)); }
  // A "\\u" unit; a pair's halves are joined.
  void unicode_unit(unsigned unit);
  void end_group(const State& closed);
  // Relies on the last block being a paragraph: clear, close_paragraph and the \row branch each
  // leave one at the end.
  std::vector<Mv_RtfRun>& target_runs() { return in_table ? cell_runs : out.blocks.back().runs; }
  void close_paragraph();

  const std::string& rtf;
  Mv_RtfContent& out;
  std::vector<State> stack;
  State state;
  std::map<int, std::string> fonts;
  int font_being_read = 0;
  std::string font_name;
  std::vector<uint32_t> colors;
  uint32_t color = 0;
  int alignment = MV_RTF_LEFT;
  bool in_table = false;
  // A row arrives in two passes: \cellx adds the definitions to row_cells, then \cell adds the
  // contents to filled_cells, and \row pairs them by position.
  std::vector<Mv_RtfCell> row_cells;  // definitions of the current row
  Mv_RtfCell pending_cell;
  int pending_border = 0;
  std::vector<Mv_RtfCell> filled_cells;
  std::vector<Mv_RtfRun> cell_runs;
  int row_alignment = MV_RTF_LEFT;
  bool header_row = false;
  int skip = 0;  // fallback characters still to drop after a "\u"
  unsigned high_surrogate = 0;
  Mv_RtfPicture picture;
  bool picture_png = false;
  int picture_nibble = -1;
  bool document_started = false;
};

void Mv_RtfReader::close_paragraph() {
  // A cell holds runs and no paragraphs, so the end of a paragraph inside a cell becomes a line
  // feed in its text.
  if (in_table) {
    append_run(cell_runs, "\n", state.format);
    return;
  }
  Mv_RtfBlock next;
  next.alignment = alignment;
  out.blocks.push_back(next);
}

void Mv_RtfReader::unicode_unit(unsigned unit) {
  // The first half of a pair waits for the second: 0xD83D is held, and 0xDE00 after it gives the
  // one character U+1F600. If another unit follows instead, the held half is dropped and that unit
  // goes in alone.
  if (unit >= 0xD800 && unit < 0xDC00) {
    high_surrogate = unit;
    return;
  }
  unsigned short units[2] = {static_cast<unsigned short>(high_surrogate), static_cast<unsigned short>(unit)};
  const bool pair = high_surrogate != 0 && unit >= 0xDC00 && unit < 0xE000;
  high_surrogate = 0;
  const CString s = mv_utf16_to_utf8(pair ? units : units + 1, pair ? 2 : 1);
  text(std::string(s.GetString(), static_cast<std::size_t>(s.GetLength())));
}

void Mv_RtfReader::text(const std::string& utf8) {
  // Each call uses up one fallback character whatever its length, so as long as skip is above 0
  // the text has to come in one character at a time, which read does.
  if (skip > 0) {
    --skip;
    return;
  }
  const char code = utf8.empty() ? '\0' : utf8[0];
  switch (state.destination) {
    case SKIP:
      return;
    case FONT_TABLE:
      if (code == ';') {
        fonts[font_being_read] = font_name;
        font_name.clear();
      } else {
        font_name += utf8;
      }
      return;
    case COLOR_TABLE:
      // A semicolon closes an entry. The table's first one has no colour in front of it and
      // becomes entry 0, so positions in colors match the numbers of \cf and \clcbpat.
      if (code == ';') {
        colors.push_back(color);
        color = 0;
      }
      return;
    case PICTURE: {
      // Two hex digits make a byte, and the first waits in picture_nibble: "4a" gives 4 * 16 + 10
      // = 74. The | 0x20 turns capital digits into small ones, and other characters are passed
      // over.
      const int v = std::isxdigit(static_cast<unsigned char>(code)) ? (code <= '9' ? code - '0' : (code | 0x20) - 'a' + 10) : -1;
      if (v < 0) return;
      if (picture_nibble < 0) {
        picture_nibble = v;
      } else {
        picture.png += static_cast<char>(picture_nibble * 16 + v);
        picture_nibble = -1;
      }
      return;
    }
    case TEXT:
      break;
  }
  append_run(target_runs(), utf8, state.format);
}

void Mv_RtfReader::control_word(const std::string& w, bool has_value, int value) {
  // A word without a number counts as 1, so \b switches bold on and \b0 switches it off.
  const int n = has_value ? value : 1;
  const Word k = word_of(w);
  if (state.destination == COLOR_TABLE) {
    if (k == W_red) color = (color & 0xFFFF00u) | (static_cast<uint32_t>(n) & 0xFF);
    if (k == W_green) color = (color & 0xFF00FFu) | ((static_cast<uint32_t>(n) & 0xFF) << 8);
    if (k == W_blue) color = (color & 0x00FFFFu) | ((static_cast<uint32_t>(n) & 0xFF) << 16);
    return;
  }
  if (state.destination == FONT_TABLE) {
    if (k == W_f) font_being_read = n;
    return;
  }
  if (state.destination == PICTURE) {
    if (k == W_pngblip) picture_png = true;
    if (k == W_picw) picture.width = n;
    if (k == W_pich) picture.height = n;
    // A picture shown at 15 twips a pixel keeps no size of its own.
    if (k == W_picwgoal && n != picture.width * 15) picture.shown_width = n;
    // Compares with the pixel height read before, so \pich has to precede \pichgoal, as the writer
    // puts them. A height of 200 with a goal of 3000 is the ordinary size and is not stored.
    if (k == W_pichgoal && n != picture.height * 15) picture.shown_height = n;
    return;
  }
  // Stands before the test for SKIP, so that the fallback characters of a unit in a skipped group
  // are counted off as well.
  if (k == W_u) {
    // RTF writes the unit as a signed 16-bit number: -10179 + 65536 = 55357, which is 0xD83D.
    unicode_unit(static_cast<unsigned>(value < 0 ? value + 65536 : value) & 0xFFFF);
    // Set only after the unit has gone in; set earlier, it would make text() drop the unit itself.
    skip = state.uc;
    return;
  }
  // Words in a skipped group end here; otherwise a \s in the stylesheet would change the style of
  // the open paragraph.
  if (state.destination == SKIP) return;
  if (k == W_fonttbl) {
    state.destination = FONT_TABLE;
  } else if (k == W_colortbl) {
    state.destination = COLOR_TABLE;
    colors.clear();
  } else if (k == W_stylesheet || k == W_info || k == W_header || k == W_footer) {
    state.destination = SKIP;
  } else if (k == W_pict) {
    state.destination = PICTURE;
    // Starts from an empty picture, so that size, data and a half-read byte of an earlier one do
    // not carry over.
    picture = Mv_RtfPicture();
    picture_png = false;
    picture_nibble = -1;
  } else if (k == W_uc) {
    state.uc = n;
  } else if (k == W_par) {
    close_paragraph();
  } else if (k == W_sect) {
    // A section break ends the paragraph; the next one opens the new section.
    if (!in_table) {
      // The new section starts as upright, and a following \lndscpsxn turns it. Inside a table
      // \sect is passed over, which is why to_rtf writes \pard before a section break that follows
      // a row.
      if (!out.blocks.back().runs.empty()) close_paragraph();
      out.blocks.back().section = MV_RTF_PORTRAIT;
    }
  } else if (k == W_lndscpsxn) {
    if (!in_table && out.blocks.back().section != MV_RTF_NO_SECTION) out.blocks.back().section = MV_RTF_LANDSCAPE;
  } else if (k == W_line) {
    append_run(target_runs(), "\n", state.format);
  } else if (k == W_tab) {
    ascii('\t');
  } else if (k == W_pard) {
    // \pard also ends the table, so text after it goes to the open paragraph again. That paragraph
    // loses its style and alignment only while it has no runs; one with text keeps them.
    alignment = MV_RTF_LEFT;
    in_table = false;
    if (out.blocks.back().runs.empty()) {
      out.blocks.back().style = 0;
      out.blocks.back().alignment = MV_RTF_LEFT;
    }
  } else if (k == W_plain) {
    state.format = Mv_RtfCharFormat();
  } else if (k == W_b) {
    state.format.bold = n != 0;
  } else if (k == W_i) {
    state.format.italic = n != 0;
  } else if (k == W_ul) {
    state.format.underline = n != 0;
  } else if (k == W_ulnone) {
    state.format.underline = false;
  } else if (k == W_fs) {
    // Turns half points back into twentieths of a point: \fs24 gives 240.
    state.format.size = n * 10;
  } else if (k == W_f) {
    // A number that the font table does not hold gives an empty face, which to_rtf writes as Times
    // New Roman.
    const auto found = fonts.find(n);
    state.format.face = found != fonts.end() ? found->second : std::string();
  } else if (k == W_cf) {
    // Entry 0 is the automatic colour, black here.
    state.format.color = n > 0 && n < static_cast<int>(colors.size()) ? colors[static_cast<std::size_t>(n)] : 0;
  } else if (k == W_ql || k == W_qr || k == W_qc || k == W_qj) {
    alignment = k == W_qr ? MV_RTF_RIGHT : k == W_qc ? MV_RTF_CENTER : MV_RTF_LEFT;
    if (!in_table) out.blocks.back().alignment = alignment;
  } else if (k == W_s) {
    if (!in_table) out.blocks.back().style = n;
  } else if (k == W_trowd) {
    // A new row definition drops the cells, contents and borders gathered so far, so nothing of an
    // unfinished row gets into this one.
    row_cells.clear();
    filled_cells.clear();
    cell_runs.clear();
    pending_cell = Mv_RtfCell();
    row_alignment = MV_RTF_LEFT;
    header_row = false;
  } else if (k == W_trhdr) {
    header_row = true;
  } else if (k == W_trql || k == W_trqr || k == W_trqc) {
    row_alignment = k == W_trqr ? MV_RTF_RIGHT : k == W_trqc ? MV_RTF_CENTER : MV_RTF_LEFT;
  } else if (k == W_clbrdrt || k == W_clbrdrb || k == W_clbrdrr || k == W_clbrdrl) {
    pending_border = k == W_clbrdrt ? MV_RTF_BORDER_TOP
                     : k == W_clbrdrb ? MV_RTF_BORDER_BOTTOM
                     : k == W_clbrdrr ? MV_RTF_BORDER_RIGHT
                                      : MV_RTF_BORDER_LEFT;
    pending_cell.borders |= pending_border;
  } else if (k == W_brdrw) {
    // A cell keeps a single width for all its borders: the last \brdrw before its \cellx counts,
    // and one with no border word before it is passed over.
    if (pending_border != 0) pending_cell.border_width = n;
  } else if (k == W_clcbpat) {
    pending_cell.shading = n > 0 && n < static_cast<int>(colors.size()) ? colors[static_cast<std::size_t>(n)] : -1;
  } else if (k == W_cellx) {
    pending_cell.right_edge = n;
    // \cellx completes the definition, and the next cell starts again without borders or shading
    // taken from this one.
    row_cells.push_back(pending_cell);
    pending_cell = Mv_RtfCell();
    pending_border = 0;
  } else if (k == W_intbl) {
    in_table = true;
  } else if (k == W_cell) {
    Mv_RtfCell cell;
    cell.runs = cell_runs;
    // The cell takes the alignment in force when \cell arrives, so with several paragraphs in a
    // cell the last one decides.
    cell.alignment = alignment;
    filled_cells.push_back(cell);
    cell_runs.clear();
  } else if (k == W_row) {
    Mv_RtfBlock row;
    row.kind = Mv_RtfBlock::TABLE_ROW;
    row.alignment = row_alignment;
    row.header_row = header_row;
    // The filled cells set the number of cells: one without a definition gets the defaults, and
    // definitions left over are dropped. row_cells is not cleared, so a next row without \trowd
    // uses the same definitions.
    for (std::size_t i = 0; i < filled_cells.size(); ++i) {
      Mv_RtfCell cell = i < row_cells.size() ? row_cells[i] : Mv_RtfCell();
      cell.runs = filled_cells[i].runs;
      cell.alignment = filled_cells[i].alignment;
      row.cells.push_back(cell);
    }
    filled_cells.clear();
    Mv_RtfBlock open = out.blocks.back();
    // The empty open paragraph makes way for the row; left in place, it would put a blank line
    // between any two rows. One that opens a section stays, because it carries the section's mark.
    if (open.runs.empty() && open.section == MV_RTF_NO_SECTION) out.blocks.pop_back();
    out.blocks.push_back(row);
    Mv_RtfBlock next;
    next.alignment = MV_RTF_LEFT;
    out.blocks.push_back(next);
  }
}

void Mv_RtfReader::end_group(const State& closed) {
  // Stores a font name that was not ended by a semicolon before the table closed.
  if (closed.destination == FONT_TABLE && state.destination != FONT_TABLE && !font_name.empty()) {
    fonts[font_being_read] = font_name;
    font_name.clear();
  }
  // state is already the outer group's here. Comparing both sides keeps a nested group inside the
  // picture from ending it early. A picture in a format other than PNG is read through and
  // dropped.
  if (closed.destination == PICTURE && state.destination != PICTURE && picture_png) {
    Mv_RtfRun run;
    run.is_picture = true;
    run.picture = picture;
    target_runs().push_back(run);
  }
}

bool Mv_RtfReader::read(std::string& error) {
  out.clear();
  std::size_t i = 0;
  while (i < rtf.size() && std::isspace(static_cast<unsigned char>(rtf[i]))) ++i;
  if (rtf.compare(i, 6, "{\\rtf1") != 0) {
    error = "the text does not begin with {\\rtf1";
    return false;
  }
  while (i < rtf.size()) {
    const char c = rtf[i];
    if (c == '{') {
      stack.push_back(state);
      ++i;
      // A group that begins with \* is skipped whole, even if its word is one the reader knows.
      if (rtf.compare(i, 2, "\\*") == 0) {
        state.destination = SKIP;
        i += 2;
      }
      continue;
    }
    if (c == '}') {
      if (stack.empty()) {
        error = "a closing brace without its opening brace at offset " + std::to_string(i);
        return false;
      }
      // The state at the closing brace is kept aside, since end_group needs it to see which
      // destination the group leaves.
      const State closed = state;
      state = stack.back();
      stack.pop_back();
      end_group(closed);
      ++i;
      if (stack.empty()) document_started = true;
      continue;
    }
    if (stack.empty()) {
      // After the outermost group, white space and zero bytes are allowed; other text makes the
      // read fail.
      if (!std::isspace(static_cast<unsigned char>(c)) && c != '\0') {
        error = "text after the document's closing brace at offset " + std::to_string(i);
        return false;
      }
      ++i;
      continue;
    }
    if (c == '\\') {
      ++i;
      if (i >= rtf.size()) break;
      const char d = rtf[i];
      if (std::isalpha(static_cast<unsigned char>(d))) {
        std::size_t j = i;
        while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
        const std::string word = rtf.substr(i, j - i);
        bool has_value = false, negative = false;
        long value = 0;
        if (j < rtf.size() && rtf[j] == '-') {
          negative = true;
          ++j;
        }
        while (j < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[j]))) {
          has_value = true;
          value = std::min(value * 10 + (rtf[j] - '0'), 1L << 31);
          ++j;
        }
        // One space after a control word belongs to the word. A second space is text, so a run
        // that starts with a blank keeps it.
        if (j < rtf.size() && rtf[j] == ' ') ++j;
        i = j;
        control_word(word, has_value, static_cast<int>(negative ? -value : value));
      } else if (d == '\'') {
        const std::string hex = rtf.substr(i + 1, 2);
        i += 3;
        // A byte of the Western code page (the writer itself never emits one).
        const CString s = mv_cp1252_to_utf8(std::string(1, static_cast<char>(std::strtoul(hex.c_str(), nullptr, 16))));
        text(std::string(s.GetString(), static_cast<std::size_t>(s.GetLength())));
      } else {
        ++i;
        if (d == '\\' || d == '{' || d == '}') ascii(d);
        else if (d == '~') unicode_unit(0xA0);
        else if (d == '\n' || d == '\r') close_paragraph();
      }
      continue;
    }
    // Line breaks in the file are layout and not text; breaks in the text come as \par or \line.
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    // Bytes beyond ASCII are taken as they come: the protocol's files are ASCII. Plain
    // text goes in as a whole span, not character by character.
    if (state.destination == TEXT && skip == 0) {
      std::size_t j = i;
      while (j < rtf.size() && rtf[j] != '\\' && rtf[j] != '{' && rtf[j] != '}' && rtf[j] != '\r' &&
             rtf[j] != '\n')
        ++j;
      text(rtf.substr(i, j - i));
      i = j;
      continue;
    }
    ++i;
    // Characters of the tables and the picture data, and the fallback characters still to be
    // dropped, go in one by one.
    ascii(c);
  }
  // A document cut short is noticed by the groups that were never closed.
  if (!stack.empty()) {
    error = "the document ends with " + std::to_string(stack.size()) + " group(s) open";
    return false;
  }
  return document_started;
}

bool mv_read_rtf(const std::string& rtf, Mv_RtfContent& out, std::string* error) {
  std::string reason;
  // The reader clears out and fills it as it goes, so after a false return it may hold part of the
  // text. A caller that must not lose its own text reads into a separate content first, as
  // insert_rtf does.
  Mv_RtfReader reader(rtf, out);
  const bool ok = reader.read(reason);
  if (!ok && error != nullptr) *error = reason;
  return ok;
}
