// Stream buffers that bind the engine's streams to text documents: output text collects
// in a fixed array and is appended to the document when the array is full or the stream
// is flushed; input is read from the document's text chunk by chunk.
#pragma once

#include <streambuf>
#include <string>

class CZeltoWinDoc;

class ZKStrStreamBuf : public std::streambuf {
 public:
  static constexpr int array_size = 65536;

  explicit ZKStrStreamBuf(CZeltoWinDoc* document);
  ~ZKStrStreamBuf() override;
  ZKStrStreamBuf(const ZKStrStreamBuf&) = delete;
  ZKStrStreamBuf& operator=(const ZKStrStreamBuf&) = delete;

  CZeltoWinDoc* get_document() const { return document; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  // Appends the buffered text to the document and starts the array again.
  void hand_over();

  char* array;
  CZeltoWinDoc* document;
};

class ZKStrStreamBufInp : public std::streambuf {
 public:
  static constexpr int chunk_size = 65536;

  explicit ZKStrStreamBufInp(CZeltoWinDoc* document);
  ~ZKStrStreamBufInp() override;
  ZKStrStreamBufInp(const ZKStrStreamBufInp&) = delete;
  ZKStrStreamBufInp& operator=(const ZKStrStreamBufInp&) = delete;

  CZeltoWinDoc* get_document() const { return document; }

 protected:
  int_type underflow() override;
  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

 private:
  // Reads the chunk at text_position; false when no characters came.
  bool fill_chunk();
  // Text position plus the characters consumed from the chunk.
  long stream_position() const;

  char* array;
  CZeltoWinDoc* document;
  int text_position = 0;
  std::string chunk_text;
  int end_marker = 0;  // 0 while more text may follow, else one past the text's end plus one
};
