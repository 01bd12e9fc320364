// The readers under arbitrary bytes. Every failure the readers report by exception is
// the expected answer to bad bytes; only a crash, a hang or a sanitizer report is a fault.
#include "FuzzEntries.h"

#include <cctype>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "Project/MvDorsellDoc.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/EvalParser.h"
#include "ZKUtils/ZKConvert.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"

namespace {

namespace fs = std::filesystem;

// Files that inputs write (archives, results) go to a folder of this process, so a run
// never writes where it was started; the folder goes when the process ends.
class ScratchFolder {
 public:
  ScratchFolder() : path(fs::temp_directory_path() / ("zk-fuzz-" + std::to_string(::getpid()))) {
    fs::create_directories(path);
    fs::current_path(path);
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::current_path(path.parent_path(), ec);
    fs::remove_all(path, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

 private:
  fs::path path;
};

void enter_scratch_folder() { static ScratchFolder folder; }

void write_file(const char* name, const uint8_t* data, size_t size) {
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Runs body with a reported failure taken as the reader's answer.
template <class F>
void expecting_reported_failures(F&& body) {
  try {
    body();
  } catch (CException* e) {
    e->Delete();
  } catch (const std::exception&) {
  }
}

// The engine's streams for one run: the first input level reads text, the output,
// message and error streams write into strings; the streams found are put back.
class EngineStreams {
 public:
  explicit EngineStreams(std::string text) : buffer(std::move(text), std::ios::in), input(&buffer, "fuzz.inp") {
    ZKZeltoStreams::push_input_level();
    ZKZeltoStreams::zkinp_ptr() = &input;
    ZKZeltoStreams::zkin_filename() = "fuzz.inp";
    saved[0] = ZKZeltoStreams::zkout1_ptr;
    saved[1] = ZKZeltoStreams::zkmsg_ptr;
    saved[2] = ZKZeltoStreams::zkerr_ptr;
    ZKZeltoStreams::zkout1_ptr = &out;
    ZKZeltoStreams::zkmsg_ptr = &msg;
    ZKZeltoStreams::zkerr_ptr = &err;
  }
  ~EngineStreams() {
    ZKZeltoStreams::zkout1_ptr = saved[0];
    ZKZeltoStreams::zkmsg_ptr = saved[1];
    ZKZeltoStreams::zkerr_ptr = saved[2];
    ZKZeltoStreams::zkinp_ptr() = nullptr;  // the level does not own the stream
    ZKZeltoStreams::pop_input_level();
  }
  EngineStreams(const EngineStreams&) = delete;
  EngineStreams& operator=(const EngineStreams&) = delete;

  ZKIStream& stream() { return input; }

 private:
  std::stringbuf buffer;
  ZKIStream input;
  std::ostringstream out, msg, err;
  std::ostream* saved[3] = {};
};

// One engine job over text, as the console runs it (the job reports its own failures).
void run_engine_job(std::string text) {
  EngineStreams streams(std::move(text));
  CString module = "ZKStructures";
  execute_zelto_dll(module);
}

bool mentions_python(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text.find("PYTHON") != std::string::npos;
}

std::string as_text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// Reads the stream the way commands do, a step per word, until it ends.
void read_words(ZKIStream& in) {
  static const char* const keywords[] = {"NODE", "COORDINATES", "ELEMENT", "TYPE", "END", "ID", "LIST", "VALUE"};
  for (int step = 0; step < 4096 && in.rdstate() == 0; ++step) {
    switch (step % 4) {
      case 0:
        if (in.read_keyword(8, keywords) >= 0) continue;
        break;
      case 1: {
        double value = 0;
        expecting_reported_failures([&] { in >> value; });
        break;
      }
      case 2: {
        CString quoted;
        expecting_reported_failures([&] { in.read_quotation(quoted); });
        break;
      }
      default: {
        long value = 0;
        expecting_reported_failures([&] { in >> value; });
        break;
      }
    }
    in.clear();
    CString word;
    in >> word;
  }
}

}  // namespace

void zk_fuzz_tokens(const uint8_t* data, size_t size) {
  const std::string text = as_text(data, size);
  {
    EngineStreams streams(text);
    expecting_reported_failures([&] { read_words(streams.stream()); });
  }
  // The evaluator on every line, as "=expr" words and EVAL give it text.
  EvalParser parser;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    expecting_reported_failures([&] { parser.evaluate(line.c_str(), 0); });
    expecting_reported_failures([&] { parser.evaluate(line.c_str(), 1, "x", 0.5); });
  }
  ZKToken tokens(text.c_str(), " ,;");
  for (int i = 0; i < 4096 && tokens.MoreTokens(); ++i) tokens.GetNextToken();
}

void zk_fuzz_commands(const uint8_t* data, size_t size) {
  std::string text = as_text(data, size);
  // An input's Python code runs as it stands: what it does is the user's, not a reader's.
  if (mentions_python(text)) return;
  enter_scratch_folder();
  run_engine_job(std::move(text));
}

void zk_fuzz_model_archive(const uint8_t* data, size_t size) {
  enter_scratch_folder();
  write_file("fuzz.arch", data, size);
  run_engine_job("RESTORE FROM \"fuzz.arch\"\n");
}

void zk_fuzz_project(const uint8_t* data, size_t size) {
  enter_scratch_folder();
  write_file("fuzz.mrv", data, size);
  expecting_reported_failures([] {
    CDorsellDoc doc;
    doc.OnOpenDocument("fuzz.mrv");
  });
}

zk_fuzz_entry zk_fuzz_entry_named(const char* name) {
  const std::string_view n = name != nullptr ? name : "";
  if (n == "tokens") return &zk_fuzz_tokens;
  if (n == "commands") return &zk_fuzz_commands;
  if (n == "model_archive") return &zk_fuzz_model_archive;
  if (n == "project") return &zk_fuzz_project;
  return nullptr;
}
