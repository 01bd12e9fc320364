// What an interval reads from the engine input: numbers and the keywords TO and BY.
// Readers take it as an interface so that they can be driven by the engine's input
// stream or by any other source of words.
#pragma once

#include <istream>

#include "ZKUtils/ZKIStream.h"

class ZKIntervalInput {
 public:
  virtual ~ZKIntervalInput() = default;
  // The next word as a number; false when it is none.
  virtual bool read_number(int& value) = 0;
  virtual bool read_number(double& value) = 0;
  // 0-based index of the next word in the table (case-insensitive, word consumed), or -1
  // with the word left in the input.
  virtual int read_keyword(int count, const char* const* table) = 0;
  // The stream whose position input errors report; null: the engine's current input.
  virtual ZKIStream* error_stream() { return nullptr; }
};

// The engine's tokenizing input stream as the source of an interval.
class ZKIStreamIntervalInput : public ZKIntervalInput {
 public:
  explicit ZKIStreamIntervalInput(ZKIStream& stream) : in(stream) {}
  bool read_number(int& value) override { return !(in >> value).fail(); }
  bool read_number(double& value) override { return !(in >> value).fail(); }
  int read_keyword(int count, const char* const* table) override { return in.read_keyword(count, table); }
  ZKIStream* error_stream() override { return &in; }

 private:
  ZKIStream& in;
};

// The engine's current input stream zkinp; error 303 when none is open.
ZKIStream& zk_engine_input();

// Keywords of an interval, in the order the readers index them.
inline constexpr const char* ZK_INTERVAL_KEYWORDS[] = {"TO", "BY"};
inline constexpr int ZK_INTERVAL_KEYWORD_TO = 0;
inline constexpr int ZK_INTERVAL_KEYWORD_BY = 1;
