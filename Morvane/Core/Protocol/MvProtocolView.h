// The protocol view as the protocol writer fills it, and the writer's operations. The
// view holds the protocol's rich text (what the rich-edit control shows), the format
// of its insertion point at the end of the text, and the writer state: the chapter and
// section numbers and the level of the next heading. Every operation writes at the end
// of the text; headings and tables arrive as small RTF documents of their own, which
// the view reads and joins to its text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Protocol/MvRtfDocument.h"

class Mv_Protocol_RichEditView {
 public:
  int32_t chapter_number = 0;
  int32_t section_number = 0;
  int32_t heading_level = 0;
  // The text ends on pages that a wide table turned; the next text that fits goes back
  // to upright pages.
  int32_t turned_for_table = 0;

  Mv_RtfContent content;
  Mv_RtfCharFormat insertion_format;
  // Called after each piece the writer puts in (texts, headings, tables, pictures): a
  // long protocol is written in many pieces, and the desktop keeps its window alive
  // there (and stops the writing by throwing).
  std::function<void()> written;

  // Empties the whole text.
  void clear() {
    content.clear();
    turned_for_table = 0;
  }
};

// The protocol font: the interface font of the project document ("Tahoma" without one).
std::string protocol_font_name();
// The RTF character set of the project document's language.
int protocol_charset();

// Streams an RTF fragment in at the end; a fragment that is no RTF document, and an
// empty one, leave the text as it was. Fragments are read whole, whatever their length.
void insert_rtf(Mv_Protocol_RichEditView& view, const std::string& fragment);
// Appends plain text (UTF-8) in the insertion format; a line feed ends the paragraph.
void append_text(Mv_Protocol_RichEditView& view, const std::string& text);
// A heading of style heading_level, in the protocol font; the text is escaped.
void insert_heading(Mv_Protocol_RichEditView& view, const std::string& text);

void begin_chapter(Mv_Protocol_RichEditView& view);
void begin_section(Mv_Protocol_RichEditView& view);
void set_body_format(Mv_Protocol_RichEditView& view);
void set_bold_format(Mv_Protocol_RichEditView& view);
// At most 31 characters of the face name are taken.
void set_font_face(Mv_Protocol_RichEditView& view, const std::string& face);
void set_text_black(Mv_Protocol_RichEditView& view);
void toggle_bold(Mv_Protocol_RichEditView& view);
void toggle_italic(Mv_Protocol_RichEditView& view);
void toggle_underline(Mv_Protocol_RichEditView& view);
void set_paragraph_alignment(Mv_Protocol_RichEditView& view, int alignment);

// Begins a new section of pages at the end of the text, upright or turned
// (MV_RTF_PORTRAIT, MV_RTF_LANDSCAPE): the wide tables of a chapter get turned pages.
void begin_page_section(Mv_Protocol_RichEditView& view, int orientation);
// The width that text and tables may take on the pages the text ends on [twips].
int current_text_width(const Mv_Protocol_RichEditView& view);

// Puts a picture into the text at the insertion point, as a static picture.
void insert_bitmap(Mv_Protocol_RichEditView& view, const Mv_RtfPicture& picture);
