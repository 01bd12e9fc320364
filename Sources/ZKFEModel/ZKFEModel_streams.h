// Stream objects and input levels that the engine itself makes (nested input levels,
// the INPUT, MESSAGE and ERR redirections). A stream that a host bound to the stream set
// stays the host's: a redirection replaces it without destroying it.
#pragma once

#include <streambuf>

namespace zk_engine_streams {

// Marks a stream object as made by the engine, so that a redirection destroys it.
void adopt(const void* stream);
// Whether the engine made the stream; the mark goes with it.
bool disown(const void* stream);

// Releases the current input level's input: its file buffer (closed and destroyed), its
// status by disconnectStream (a level that never got a status owns nothing), and its
// stream object when the engine made it. The level's entries are cleared.
void release_input_level();

}  // namespace zk_engine_streams
