/*
 * Fills the protocol's rich text piece by piece at its end and keeps the format of the next piece.
 * Plain text goes straight into the content with the insertion format, while headings are composed
 * as small RTF documents, read by mv_read_rtf and joined on. begin_chapter or begin_section has to
 * run before insert_heading, because they set the size and the level that the heading takes. After
 * a text, fragment or picture has gone in, the written callback runs if one is set.
 */
#include "Protocol/MvProtocolView.h"

#include "Project/MvDorsellDoc.h"

std::string protocol_font_name() {
  const CDorsellDoc* doc = CDorsellDoc::get_document();
  if (doc == nullptr || doc->interface_font.IsEmpty()) return "Tahoma";
  return std::string(doc->interface_font.GetString());
}

int protocol_charset() {
  const CDorsellDoc* doc = CDorsellDoc::get_document();
  return get_rtf_charset(doc != nullptr ? doc->language : 2057);
}

void insert_rtf(Mv_Protocol_RichEditView& view, const std::string& fragment) {
  if (fragment.empty()) return;
  // The fragment is parsed into a content of its own, so one that fails halfway leaves the view
  // untouched.
  Mv_RtfContent parsed;
  if (!mv_read_rtf(fragment, parsed)) return;
  view.content.insert(parsed);
  if (view.written) view.written();
}

void append_text(Mv_Protocol_RichEditView& view, const std::string& text) {
  view.content.append_text(text, view.insertion_format);
  if (view.written) view.written();
}

// The size is divided by 10 because \fs counts half points: 300 gives \fs30, which is 15 points.
// The \s word carries heading_level to the paragraph, where to_rtf later finds the entries of the
// contents. The closing \par leaves an empty paragraph open for the text that follows.
void insert_heading(Mv_Protocol_RichEditView& view, const std::string& text) {
  const std::string level = std::to_string(view.heading_level);
  // The heading takes the size that the chapter or section format set.
  const std::string fragment = "{\\rtf1{\\fonttbl{\\f1\\fswiss\\fprq2\\fcharset" + std::to_string(protocol_charset()) +
                               " " + mv_rtf_escape(protocol_font_name()) + ";}}{\\stylesheet{\\s" + level +
                               " \\b\\f1\\cf1 heading " + level + ";}}\\s" + level + " {\\b\\f1\\fs" +
                               std::to_string(view.insertion_format.size / 10) + " " + mv_rtf_escape(text) +
                               "}\\par\\pard\\plain}";
  insert_rtf(view, fragment);
}

namespace {

void apply_format(Mv_Protocol_RichEditView& view, int size, bool bold) {
  set_font_face(view, protocol_font_name());
  view.insertion_format.size = size;
  set_text_black(view);
  set_paragraph_alignment(view, MV_RTF_LEFT);
  // An unconditional toggle would switch a style off again on the second call, so each is flipped
  // only when it differs from the wanted state.
  if (view.insertion_format.bold != bold) toggle_bold(view);
  if (view.insertion_format.italic) toggle_italic(view);
  if (view.insertion_format.underline) toggle_underline(view);
}

}  // namespace

void begin_chapter(Mv_Protocol_RichEditView& view) {
  apply_format(view, 300, true);
  ++view.chapter_number;
  view.section_number = 0;
  view.heading_level = 1;
}

void begin_section(Mv_Protocol_RichEditView& view) {
  apply_format(view, 260, true);
  ++view.section_number;
  view.heading_level = 2;
}

void set_body_format(Mv_Protocol_RichEditView& view) { apply_format(view, 240, false); }
void set_bold_format(Mv_Protocol_RichEditView& view) { apply_format(view, 240, true); }

void set_font_face(Mv_Protocol_RichEditView& view, const std::string& face) {
  // 31 characters, not bytes: a multi-byte character is never cut.
  std::size_t end = 0;
  for (int count = 0; end < face.size() && count < 31; ++count) {
    // Takes the lead byte, then its continuation bytes (10xxxxxx), so a two-byte letter counts as
    // one character.
    ++end;
    while (end < face.size() && (static_cast<unsigned char>(face[end]) & 0xC0) == 0x80) ++end;
  }
  view.insertion_format.face = face.substr(0, end);
}

void set_text_black(Mv_Protocol_RichEditView& view) { view.insertion_format.color = 0; }
void toggle_bold(Mv_Protocol_RichEditView& view) { view.insertion_format.bold = !view.insertion_format.bold; }
void toggle_italic(Mv_Protocol_RichEditView& view) { view.insertion_format.italic = !view.insertion_format.italic; }
void toggle_underline(Mv_Protocol_RichEditView& view) {
  view.insertion_format.underline = !view.insertion_format.underline;
}
void set_paragraph_alignment(Mv_Protocol_RichEditView& view, int alignment) { view.content.set_alignment(alignment); }

void begin_page_section(Mv_Protocol_RichEditView& view, int orientation) {
  const bool landscape = orientation == MV_RTF_LANDSCAPE;
  // The mark is dropped even when the pages already lie the right way, since the caller has now
  // chosen the orientation itself.
  view.turned_for_table = 0;
  if (landscape == view.content.is_landscape()) return;
  view.content.begin_section(orientation);
}

int current_text_width(const Mv_Protocol_RichEditView& view) {
  return view.content.is_landscape() ? MV_RTF_LANDSCAPE_TEXT_WIDTH : MV_RTF_PORTRAIT_TEXT_WIDTH;
}

void insert_bitmap(Mv_Protocol_RichEditView& view, const Mv_RtfPicture& picture) {
  if (picture.png.empty()) return;
  view.content.append_picture(picture);
  if (view.written) view.written();
}
