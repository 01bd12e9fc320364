// Stream objects and input levels that the engine itself makes (nested input levels,
// the INPUT, MESSAGE and ERR redirections). A stream that a host bound to the stream set
// stays the host's: a redirection replaces it without destroying it.
#pragma once

#include <array>
#include <fstream>
#include <ostream>
#include <streambuf>

#include "ClassLib/ClassLib.h"

namespace zk_engine_streams {

// Marks a stream object as made by the engine, so that a redirection destroys it.
void adopt(const void* stream);
// Whether the engine made the stream; the mark goes with it.
bool disown(const void* stream);

// Releases the current input level's input: its file buffer (closed and destroyed), its
// status by disconnectStream (a level that never got a status owns nothing), and its
// stream object when the engine made it. The level's entries are cleared.
void release_input_level();

// The output and print streams as bound (stream, file buffer, status, name), and their
// return to that binding: a job closes the redirections of its FILE_OPEN when it ends, so
// that the host finds the streams it gave the job.
struct OutputBinding {
  std::ostream* stream = nullptr;
  std::filebuf* buffer = nullptr;
  int status = 0;
  CString name;
};
using OutputBindings = std::array<OutputBinding, 2>;
OutputBindings bound_outputs();
void rebind_outputs(const OutputBindings& bound);

// Deepest input level an include file may open.
constexpr int MAX_INPUT_LEVELS = 64;

// Refuses an input file that would make the input read itself without end: a file open
// at one of the input levels, a level deeper than MAX_INPUT_LEVELS (nested: an include
// file), or for FILE_OPEN (not nested) also a file that FILE_OPEN has already read at the
// current level. ZKInpFExc 304 at the current input position, naming the file and the
// chain of open input files.
void check_input_file(const CString& path, bool nested);
// FILE_OPEN replaces the current level's file by path: the replaced file is remembered
// for the level.
void note_replaced_input_file();
// A new input level, or a new run at the current one, has read no file by FILE_OPEN.
void forget_replaced_input_files();

}  // namespace zk_engine_streams
