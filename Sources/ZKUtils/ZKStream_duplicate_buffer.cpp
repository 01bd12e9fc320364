// File buffer of the message stream that copies each block it writes to a second stream.
#include <iostream>

#include "ZKUtils/ZKStream.h"

ZKDuplicateFileBuf::ZKDuplicateFileBuf(int length, std::ostream* second)
    : second_stream(second != nullptr ? second : &std::cout) {
  second_stream->setf(std::ios_base::unitbuf);
  if (length > 0) {
    // A private buffer can only be attached to an open file: at construction the
    // attachment fails and the default buffering stays.
    buffer_length = length;
    private_buffer = new (std::nothrow) char[std::size_t(length)];
    zk_issue_message("ZKUtils_MFC", 704);
  }
}

ZKDuplicateFileBuf::~ZKDuplicateFileBuf() {
  if (is_open()) sync();
  delete[] private_buffer;
  private_buffer = nullptr;
  buffer_length = 0;
}

ZKDuplicateFileBuf* ZKDuplicateFileBuf::open(const char* name, std::ios_base::openmode mode, int protection) {
  (void)protection;
  return std::filebuf::open(name, mode) != nullptr ? this : nullptr;
}

ZKDuplicateFileBuf* ZKDuplicateFileBuf::close() {
  if (is_open()) sync();
  return std::filebuf::close() != nullptr ? this : nullptr;
}

// A full put area is written out together with the character that overflowed it, so
// that character is copied too; into an empty put area the base only stores it, and it
// is copied with the block it ends up in.
ZKDuplicateFileBuf::int_type ZKDuplicateFileBuf::overflow(int_type c) {
  if (pbase() != nullptr && pptr() > pbase() && second_stream != nullptr) {
    second_stream->write(pbase(), pptr() - pbase());
    if (!traits_type::eq_int_type(c, traits_type::eof())) second_stream->put(traits_type::to_char_type(c));
  }
  return std::filebuf::overflow(c);
}

std::streamsize ZKDuplicateFileBuf::xsputn(const char_type* s, std::streamsize n) {
  return std::streambuf::xsputn(s, n);
}
