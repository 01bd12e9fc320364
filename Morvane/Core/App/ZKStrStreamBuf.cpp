/*
 * Moves characters between C++ streams and a document's text. For output, overflow, sync and the
 * destructor all end in hand_over, which appends what has collected and empties the array. For
 * input, underflow loads the next chunk once the current one is used up, and a seek reloads at its
 * target. text_position marks where the loaded chunk begins, so it and the get area must change
 * together.
 */
#include "App/ZKStrStreamBuf.h"

#include <algorithm>
#include <cstring>

#include "App/CZeltoWinDoc.h"

// ---- output ----

ZKStrStreamBuf::ZKStrStreamBuf(CZeltoWinDoc* document) : array(new char[array_size]), document(document) {
  // Room after the put area for the character that overflows and a terminating zero.
  setp(array, array + array_size - 2);
}

// The remaining text is handed over here, so the document must still exist while text is pending.
ZKStrStreamBuf::~ZKStrStreamBuf() {
  sync();
  delete[] array;
}

void ZKStrStreamBuf::hand_over() {
  const std::size_t length = static_cast<std::size_t>(pptr() - pbase());
  array[length] = '\0';
  if (document != nullptr && length > 0) document->append_text(array, length);
  setp(array, array + array_size - 2);
}

ZKStrStreamBuf::int_type ZKStrStreamBuf::overflow(int_type c) {
  // With a full put area the extra character lands at index 65534, the length becomes 65535 and
  // the terminating zero takes the last place. End of file as the argument adds no character.
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  hand_over();
  return traits_type::not_eof(c);
}

int ZKStrStreamBuf::sync() {
  hand_over();
  return 0;
}

// ---- input ----

ZKStrStreamBufInp::ZKStrStreamBufInp(CZeltoWinDoc* document) : array(new char[chunk_size]), document(document) {
  setg(array, array, array);
}

ZKStrStreamBufInp::~ZKStrStreamBufInp() { delete[] array; }

long ZKStrStreamBufInp::stream_position() const { return text_position + static_cast<long>(gptr() - eback()); }

bool ZKStrStreamBufInp::fill_chunk() {
  const std::string empty;
  const std::string& text = document != nullptr ? document->get_text() : empty;
  const std::size_t start = std::min<std::size_t>(static_cast<std::size_t>(std::max(text_position, 0)), text.size());
  const std::size_t count = std::min<std::size_t>(chunk_size, text.size() - start);
  // A short chunk holds the text's end: 10 characters from position 0 give 11, and underflow stops
  // at 10. Exactly 65536 characters leave 0, and one more, empty load finds the end.
  end_marker = count < static_cast<std::size_t>(chunk_size) ? text_position + static_cast<int>(count) + 1 : 0;
  chunk_text.assign(text, start, count);
  if (count == 0) {
    setg(array, array, array);
    return false;
  }
  // One character replaces one, so array positions still match the document's.
  std::replace(chunk_text.begin(), chunk_text.end(), '\r', '\n');
  std::memcpy(array, chunk_text.data(), count);
  setg(array, array, array + count);
  return true;
}

ZKStrStreamBufInp::int_type ZKStrStreamBufInp::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (end_marker != 0 && stream_position() >= end_marker - 1) return traits_type::eof();
  // Moves past the consumed chunk before the load, which starts reading at text_position.
  text_position += static_cast<int>(gptr() - eback());
  if (!fill_chunk()) return traits_type::eof();
  return traits_type::to_int_type(*gptr());
}

ZKStrStreamBufInp::pos_type ZKStrStreamBufInp::seekoff(off_type off, std::ios_base::seekdir dir,
                                                       std::ios_base::openmode which) {
  if (!(which & std::ios_base::in)) return std::streambuf::seekoff(off, dir, which);
  long position = 0;
  if (dir == std::ios_base::beg)
    position = static_cast<long>(off);
  else if (dir == std::ios_base::cur)
    position = stream_position() + static_cast<long>(off);
  else if (dir == std::ios_base::end)
    position = static_cast<long>(document != nullptr ? document->get_text().size() : 0) + static_cast<long>(off);
  else
    return pos_type(off_type(-1));
  if (position < 0) return pos_type(off_type(-1));
  // A target past the end is accepted: nothing is loaded and the next read gives end of file.
  text_position = static_cast<int>(position);
  fill_chunk();
  return pos_type(position);
}

ZKStrStreamBufInp::pos_type ZKStrStreamBufInp::seekpos(pos_type pos, std::ios_base::openmode which) {
  return seekoff(off_type(pos), std::ios_base::beg, which);
}
