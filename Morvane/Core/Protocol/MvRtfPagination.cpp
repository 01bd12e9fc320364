#include "Protocol/MvRtfPagination.h"

#include <algorithm>
#include <cmath>

namespace {

// The advance widths [1/1000 em] of the printable ASCII characters from the space on, in
// the widest face a word processor substitutes for the protocol's sans-serif font
// (DejaVu Sans, as wide as Verdana and wider than Tahoma or Arial): plain and bold.
constexpr short kPlainWidths[95] = {
    318, 401, 460, 838, 637, 951, 780, 275, 391, 391, 500, 838, 318, 361, 318, 337,
    637, 637, 637, 637, 637, 637, 637, 637, 637, 637, 337, 337, 838, 838, 838, 531,
    1000, 685, 687, 699, 771, 632, 576, 775, 752, 295, 295, 656, 558, 863, 749, 788,
    604, 788, 695, 635, 611, 732, 685, 989, 686, 611, 686, 391, 337, 391, 838, 500,
    500, 613, 635, 550, 635, 616, 353, 635, 634, 278, 278, 580, 278, 975, 634, 612,
    635, 635, 412, 521, 393, 634, 592, 818, 592, 592, 525, 637, 337, 637, 838,
};
constexpr short kBoldWidths[95] = {
    349, 457, 521, 838, 696, 1002, 873, 307, 458, 458, 523, 838, 380, 416, 380, 366,
    696, 696, 696, 696, 696, 696, 696, 696, 696, 696, 400, 400, 838, 838, 838, 581,
    1000, 774, 763, 734, 831, 684, 684, 821, 837, 373, 373, 775, 638, 996, 837, 851,
    733, 851, 771, 721, 683, 813, 774, 1104, 771, 725, 726, 458, 366, 458, 838, 500,
    500, 675, 716, 593, 716, 679, 436, 716, 712, 343, 343, 666, 343, 1042, 712, 688,
    716, 716, 494, 596, 479, 712, 652, 924, 646, 652, 583, 712, 366, 712, 838,
};
// Other characters take a whole em; every width a little more for the word processor's
// rounding of glyph positions.
constexpr double kOtherWidth = 1000.0, kRounding = 1.03;
// A tab goes on to the next default tab stop [twips].
constexpr int kTabStop = 720;
// A cell's gaps on both sides and its borders [twips].
constexpr int kCellPadding = 2 * 71 + 40;
// A row's borders beyond its least height, and the room round a picture's line.
constexpr int kRowBorders = 10, kPictureRoom = 300;
// What the estimates may miss at the foot of a page.
constexpr int kPageMargin = 800;
// A table kept with its heading when it takes at most this part of a page.
constexpr double kKeptTablePart = 0.85;

// The lines that runs of text take on a width, wrapped as a word processor wraps them:
// every line break starts a line, a word that does not fit the rest of a line goes to
// the next, and a word longer than a whole line is broken.
int line_count(const std::vector<Mv_RtfRun>& runs, int width, int& size) {
  size = 0;
  const double room = std::max(width, 200);
  double line = 0.0;        // the line's width up to its last word
  double pending = 0.0;     // spaces after that word
  double word = 0.0;        // the word being read
  int lines = 1;
  auto end_word = [&] {
    if (word <= 0.0) return;
    if (line > 0.0 && line + pending + word > room) {
      ++lines;
      line = 0.0;
      pending = 0.0;
    }
    line += pending + word;
    pending = 0.0;
    while (line > room) {
      line -= room;
      ++lines;
    }
    word = 0.0;
  };
  for (const Mv_RtfRun& run : runs) {
    if (run.is_picture) continue;
    size = std::max(size, run.format.size);
    const double unit = run.format.size * kRounding / 1000.0;
    const short* widths = run.format.bold ? kBoldWidths : kPlainWidths;
    for (std::size_t i = 0; i < run.text.size(); ++i) {
      const auto c = static_cast<unsigned char>(run.text[i]);
      if ((c & 0xC0) == 0x80) continue;
      if (c == '\n') {
        end_word();
        ++lines;
        line = pending = 0.0;
      } else if (c == '\t') {
        end_word();
        pending = (std::floor((line + pending) / kTabStop) + 1.0) * kTabStop - line;
      } else if (c == ' ') {
        end_word();
        pending += widths[0] * unit;
      } else {
        word += (c > ' ' && c < 0x7F ? widths[c - ' '] : kOtherWidth) * unit;
      }
    }
  }
  end_word();
  if (size == 0) size = 240;
  return lines;
}

bool has_picture(const Mv_RtfBlock& b) {
  for (const Mv_RtfRun& run : b.runs)
    if (run.is_picture) return true;
  return false;
}

bool is_empty_paragraph(const Mv_RtfBlock& b) {
  return b.kind == Mv_RtfBlock::PARAGRAPH && b.style == 0 && b.section == MV_RTF_NO_SECTION && !has_picture(b) &&
         b.text().empty();
}

bool is_row(const Mv_RtfBlock& b) { return b.kind == Mv_RtfBlock::TABLE_ROW; }

class Paginator {
 public:
  explicit Paginator(const std::vector<const Mv_RtfBlock*>& blocks) : blocks(blocks), n(blocks.size()) {
    landscape.resize(n);
    height.resize(n);
    header_of.assign(n, -1);
    table_end.assign(n, 0);
    bool turned = false;
    for (std::size_t b = 0; b < n; ++b) {
      if (blocks[b]->section != MV_RTF_NO_SECTION) turned = blocks[b]->section == MV_RTF_LANDSCAPE;
      landscape[b] = turned;
      const int width = turned ? MV_RTF_LANDSCAPE_TEXT_WIDTH : MV_RTF_PORTRAIT_TEXT_WIDTH;
      height[b] = is_row(*blocks[b]) ? mv_rtf_row_height(*blocks[b]) + kRowBorders
                                    : mv_rtf_paragraph_height(*blocks[b], width);
    }
    // Each row knows its table's header row and where its table ends.
    for (std::size_t b = 0; b < n;) {
      if (!is_row(*blocks[b])) {
        ++b;
        continue;
      }
      std::size_t end = b;
      while (end < n && is_row(*blocks[end])) ++end;
      for (std::size_t r = b; r < end; ++r) {
        header_of[r] = blocks[b]->header_row ? static_cast<int>(b) : -1;
        table_end[r] = end;
      }
      b = end;
    }
  }

  Mv_RtfPageLayout run(int first_page) {
    Mv_RtfPageLayout layout;
    layout.page_of.assign(n, first_page);
    layout.break_before.assign(n, 0);
    layout.repeated_header.assign(n, -1);
    int page = first_page, used = 0;
    for (std::size_t b = 0; b < n; ++b) {
      const Mv_RtfBlock& block = *blocks[b];
      const int room = mv_rtf_usable_height(landscape[b]);
      if (block.section != MV_RTF_NO_SECTION && b > 0) {
        // The section break opens the page.
        ++page;
        used = 0;
      } else if (b == 0 && block.section == MV_RTF_NO_SECTION) {
        layout.break_before[b] = 1;
        if (is_row(block)) used = MV_RTF_BREAK_PARAGRAPH;
      }
      if (is_row(block)) {
        if (used > 0 && used + kept_row_height(b) > room) {
          layout.break_before[b] = 1;
          ++page;
          used = MV_RTF_BREAK_PARAGRAPH;
          const int header = header_of[b];
          if (header >= 0 && header != static_cast<int>(b)) {
            layout.repeated_header[b] = header;
            used += height[static_cast<std::size_t>(header)];
          }
        }
      } else if (used > 0 && used + kept_height(b, room) > room) {
        layout.break_before[b] = 1;
        ++page;
        used = 0;
      }
      used += height[b];
      layout.page_of[b] = page;
    }
    layout.last_page = page;
    return layout;
  }

 private:
  // A header row keeps two rows of its table with it.
  int kept_row_height(std::size_t b) const {
    int h = height[b];
    if (blocks[b]->header_row)
      for (std::size_t r = b + 1; r < table_end[b] && r <= b + 2; ++r) h += height[r];
    return h;
  }

  // The table from its first row: whole when it fits well on a page, else its first rows.
  int table_start_height(std::size_t b, int room) const {
    int whole = 0;
    for (std::size_t r = b; r < table_end[b]; ++r) whole += height[r];
    if (whole <= room * kKeptTablePart) return whole;
    int first = 0;
    for (std::size_t r = b; r < table_end[b] && r <= b + 3; ++r) first += height[r];
    return first;
  }

  // A heading with the blank lines after it and what follows them; a paragraph of text
  // with the table it introduces.
  int kept_height(std::size_t b, int room) const {
    const Mv_RtfBlock& block = *blocks[b];
    const bool heading = block.style > 0;
    if (!heading && (has_picture(block) || block.text().empty())) return height[b];
    int h = height[b];
    std::size_t i = b + 1;
    int blanks = 0;
    while (i < n && is_empty_paragraph(*blocks[i])) {
      blanks += height[i];
      ++i;
    }
    if (i >= n || blocks[i]->section != MV_RTF_NO_SECTION) return h;
    const Mv_RtfBlock& next = *blocks[i];
    if (is_row(next)) return h + blanks + table_start_height(i, room);
    // A line of text that names the pictures after it stays with them.
    if (has_picture(next)) return h + blanks + height[i];
    if (!heading) return h;
    // A heading goes with what follows it keeps: a paragraph with the table it
    // introduces, a heading with its own.
    return h + blanks + kept_height(i, room);
  }

  const std::vector<const Mv_RtfBlock*>& blocks;
  const std::size_t n;
  std::vector<char> landscape;
  std::vector<int> height;
  std::vector<int> header_of;
  std::vector<std::size_t> table_end;
};

}  // namespace

int mv_rtf_line_height(int size) { return (size * 5 + 2) / 4; }

int mv_rtf_paragraph_height(const Mv_RtfBlock& paragraph, int text_width) {
  int picture = 0;
  for (const Mv_RtfRun& run : paragraph.runs)
    if (run.is_picture) picture = std::max(picture, mv_rtf_shown_height(run.picture));
  if (picture > 0) return picture + kPictureRoom;
  int size = 0;
  const int lines = line_count(paragraph.runs, text_width, size);
  return lines * mv_rtf_line_height(size);
}

int mv_rtf_row_height(const Mv_RtfBlock& row) {
  int tallest = 0, left = -71;
  for (const Mv_RtfCell& cell : row.cells) {
    int size = 0;
    const int lines = line_count(cell.runs, cell.right_edge - left - kCellPadding, size);
    tallest = std::max(tallest, lines * mv_rtf_line_height(size));
    left = cell.right_edge;
  }
  return tallest + 60;
}

int mv_rtf_usable_height(bool landscape) {
  return (landscape ? MV_RTF_PAGE_WIDTH : MV_RTF_PAGE_HEIGHT) - 2 * MV_RTF_MARGIN - kPageMargin;
}

Mv_RtfPageLayout mv_rtf_paginate(const std::vector<const Mv_RtfBlock*>& blocks, int first_page) {
  return Paginator(blocks).run(first_page);
}
