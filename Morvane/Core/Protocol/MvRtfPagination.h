// The pages of a saved protocol, laid out before it is written: every paragraph and
// table row gets a height that a word processor does not exceed (exact line spacing,
// the lines of a cell estimated by wide glyphs, rows kept whole), and the text is
// broken into pages by breaks of its own, so that the contents can carry the page
// numbers and a reader's word processor breaks the pages where the contents say.
#pragma once

#include <vector>

#include "Protocol/MvRtfDocument.h"

// The exact line height [twips] of text of that size [twips].
int mv_rtf_line_height(int size);
// The height of a paragraph on a text width [twips]: its estimated lines at the exact
// line height, or its tallest picture.
int mv_rtf_paragraph_height(const Mv_RtfBlock& paragraph, int text_width);
// The height of a table row [twips]: its cell with the most estimated lines.
int mv_rtf_row_height(const Mv_RtfBlock& row);
// The height of the paragraph that carries a page break in front of a table.
inline constexpr int MV_RTF_BREAK_PARAGRAPH = 20;

struct Mv_RtfPageLayout {
  std::vector<int> page_of;         // page of each block, from the first page given
  std::vector<char> break_before;   // the block opens a page with a break of its own
  std::vector<int> repeated_header; // for a row after a break: the header row to repeat, else -1
  int last_page = 0;
};

// Lays the blocks out from the first page on, which the blocks begin with a break of
// their own (or with a section). A heading stays on the page of what follows it (up to
// a whole table that fits one page), a paragraph of text on the page of the table or the
// pictures it introduces; a table that goes on over a page repeats its header row there.
Mv_RtfPageLayout mv_rtf_paginate(const std::vector<const Mv_RtfBlock*>& blocks, int first_page);
// The usable height of a page [twips]: the text height less a margin for what the
// estimates miss.
int mv_rtf_usable_height(bool landscape);
