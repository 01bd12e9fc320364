// One entry per reader that text written by people or files written by earlier runs
// reach: each takes arbitrary bytes and must return normally whatever they hold. The
// fuzz targets call them, and the regression test replays the inputs the fuzzers found.
#pragma once

#include <cstddef>
#include <cstdint>

// The input stream's words, keywords, quotations and numbers, and the expression evaluator.
void zk_fuzz_tokens(const uint8_t* data, size_t size);
// The bytes as an engine input run on a fresh structural model, as the console runs it.
void zk_fuzz_commands(const uint8_t* data, size_t size);
// The bytes as a model archive restored by the engine.
void zk_fuzz_model_archive(const uint8_t* data, size_t size);
// The bytes as a project file opened by the main program's document.
void zk_fuzz_project(const uint8_t* data, size_t size);

// The entries by target name ("tokens", "commands", "model_archive", "project"), or null.
using zk_fuzz_entry = void (*)(const uint8_t*, size_t);
zk_fuzz_entry zk_fuzz_entry_named(const char* name);
