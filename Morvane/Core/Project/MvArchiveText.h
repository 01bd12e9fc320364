// Texts of the project file: the class library's wide string form (the 0xFF 0xFFFE
// marker, the length prefix, then UTF-16 code units), as the Windows program writes
// them. In memory the program keeps its texts as UTF-8.
#pragma once

#include <cstddef>
#include <string>

#include "ClassLib/ClassLib.h"

// Writes the text in the wide form.
void mv_write_text(CArchive& ar, const CString& text);
// Reads a text in the wide or in the narrow form (narrow bytes are taken as they are).
void mv_read_text(CArchive& ar, CString& text);
// Stores or loads, by the archive's direction.
void mv_serialize_text(CArchive& ar, CString& text);

// UTF-8 <-> UTF-16 code units; a malformed sequence becomes U+FFFD.
CString mv_utf16_to_utf8(const unsigned short* units, size_t count);
void mv_utf8_to_utf16(const CString& text, std::basic_string<unsigned short>& units);
