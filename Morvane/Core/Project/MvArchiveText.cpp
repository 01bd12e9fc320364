/*
 * Converts texts between UTF-8 in memory and the UTF-16 units of the project file. Writing
 * converts first, because the length prefix counts units; reading takes the character size from
 * the prefix and then follows a narrow or a wide path. The text is assigned only after all its
 * data was read, so an exception on the way leaves it unchanged.
 */
#include "Project/MvArchiveText.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

// Expects a code point of at most 0x10FFFF, the highest a surrogate pair can give. U+20AC becomes
// E2 82 AC.
void append_utf8(std::string& out, unsigned int cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

CString mv_utf16_to_utf8(const unsigned short* units, size_t count) {
  std::string out;
  out.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    unsigned int u = units[i];
    if (u >= 0xD800 && u < 0xDC00 && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The second unit is used up here, hence
      // the extra step of i.
      append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u < 0xE000) {
      append_utf8(out, 0xFFFD);
    } else {
      append_utf8(out, u);
    }
  }
  return CString(out.c_str(), static_cast<int>(out.size()));
}

void mv_utf8_to_utf16(const CString& text, std::basic_string<unsigned short>& units) {
  units.clear();
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text.GetString());
  const size_t n = static_cast<size_t>(text.GetLength());
  for (size_t i = 0; i < n;) {
    unsigned int c = s[i];
    unsigned int cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
    }
    if (len > 1) {
      // A sequence that runs past the end fails before its missing bytes are touched. The mask
      // keeps the payload bits of the lead byte, five for a length of 2 and three for 4.
      bool ok = i + len <= n;
      unsigned int v = c & (0x7F >> len);
      for (size_t k = 1; ok && k < len; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) ok = false;
        v = (v << 6) | (s[i + k] & 0x3F);
      }
      if (ok) {
        cp = v;
      } else {
        // Only the lead byte is given up, and the next byte is examined afresh: C3 41 becomes
        // U+FFFD and then "A".
        len = 1;
      }
    }
    i += len;
    if (cp >= 0x10000) {
      // The reverse of the pair above: 0x1F600 leaves 0xF600, which splits into D83D and DE00.
      cp -= 0x10000;
      units += static_cast<unsigned short>(0xD800 + (cp >> 10));
      units += static_cast<unsigned short>(0xDC00 + (cp & 0x3FF));
    } else {
      units += static_cast<unsigned short>(cp);
    }
  }
}

void mv_write_text(CArchive& ar, const CString& text) {
  std::basic_string<unsigned short> units;
  mv_utf8_to_utf16(text, units);
  // Counts units, not bytes or characters: U+20AC counts as one, U+1F600 as two.
  AfxWriteStringLength(ar, static_cast<ULONGLONG>(units.size()), TRUE);
  for (unsigned short u : units) ar << static_cast<WORD>(u);
}

void mv_read_text(CArchive& ar, CString& text) {
  int char_size = 1;
  const ULONGLONG length = AfxReadStringLength(ar, char_size);
  // A damaged length must meet the end of the data, not a huge allocation.
  if (length > static_cast<ULONGLONG>(INT_MAX) / 2)
    AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
  if (char_size == 1) {
    std::string bytes;
    char chunk[4096];
    // The buffer grows only with bytes that really arrived, 5000 as 4096 and then 904; EnsureRead
    // throws when the data ends early.
    for (ULONGLONG left = length; left > 0;) {
      const UINT take = static_cast<UINT>(left < sizeof(chunk) ? left : sizeof(chunk));
      ar.EnsureRead(chunk, take);
      bytes.append(chunk, take);
      left -= take;
    }
    // A NUL would end the text wherever it is passed on (the engine input's TITLE came out
    // empty): it is dropped.
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\0'), bytes.end());
    text = CString(bytes.c_str(), static_cast<int>(bytes.size()));
    return;
  }
  std::vector<unsigned short> units;
  for (ULONGLONG i = 0; i < length; ++i) {
    WORD w = 0;
    ar >> w;
    if (w != 0) units.push_back(w);
  }
  text = mv_utf16_to_utf8(units.data(), units.size());
}

void mv_serialize_text(CArchive& ar, CString& text) {
  if (ar.IsStoring())
    mv_write_text(ar, text);
  else
    mv_read_text(ar, text);
}
