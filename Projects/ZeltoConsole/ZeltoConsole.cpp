// Console host of the engine: binds the engine's output, message and error files named
// on the command line and runs one engine input without the desktop program.
#include "BlasThreadsAtStart.h"
#include "Platform/Library.h"
#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKStream.h"
#include "Platform/Process.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Exit codes.
constexpr int exit_ok = 0;
constexpr int exit_failure = 1;      // the run itself failed
constexpr int exit_usage_error = 2;  // bad command line or missing input

// Module of the top-level model class that runs the input.
constexpr const char* top_level_module = "ZKStructures";

struct console_options {
  std::string input;
  std::string output;   // -o
  std::string message;  // -m
  std::string error;    // -e
  std::vector<std::string> engine_switches;
  bool help = false;
};

// The engine's three output files, open for the run.
struct console_files {
  std::ofstream output;
  std::ofstream message;
  std::ofstream error;
};

void print_usage(std::ostream& to) {
  to << "Usage: ZeltoConsole [options] INPUT\n"
        "Runs the engine input file INPUT without the desktop program.\n"
        "Options:\n"
        "  -o FILE   output file (default: INPUT's base name with .out)\n"
        "  -m FILE   message file (default: INPUT's base name with .msg)\n"
        "  -e FILE   error file (default: INPUT's base name with .err)\n"
        "  /switch   engine process switch, e.g. /silent, /catch_fp_instructs, /num_threads=4\n"
        "  --        the next argument is INPUT even if it looks like a switch\n"
        "  -h, --help  show this text\n";
}

// An engine switch is '/' and a word, optionally followed by '=' and a value
// ("/silent", "/num_threads=4"); an absolute path such as "/tmp/a.inp" is not one.
bool is_engine_switch(std::string_view arg) {
  if (arg.size() < 2 || arg[0] != '/') return false;
  size_t i = 1;
  while (i < arg.size() && (std::isalnum(static_cast<unsigned char>(arg[i])) || arg[i] == '_')) ++i;
  return i > 1 && (i == arg.size() || arg[i] == '=');
}

// Fills options from argv; false with a text in error on a bad command line.
bool parse_arguments(const std::vector<std::string>& args, console_options& options,
                     std::string& error) {
  bool only_input = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string* file_option = nullptr;
    if (!only_input) {
      if (arg == "-h" || arg == "--help") {
        options.help = true;
        continue;
      }
      if (arg == "--") {
        only_input = true;
        continue;
      }
      if (arg == "-o") file_option = &options.output;
      if (arg == "-m") file_option = &options.message;
      if (arg == "-e") file_option = &options.error;
      if (file_option) {
        if (i + 1 >= args.size() || args[i + 1].empty()) {
          error = "option " + arg + " needs a file name";
          return false;
        }
        *file_option = args[++i];
        continue;
      }
      if (is_engine_switch(arg)) {
        // The engine reads its switches from the process command line, where it stays.
        options.engine_switches.push_back(arg);
        continue;
      }
      if (arg.size() > 1 && arg[0] == '-') {
        error = "unknown option " + arg;
        return false;
      }
    }
    if (!options.input.empty()) {
      error = "more than one input file: " + options.input + " and " + arg;
      return false;
    }
    options.input = arg;
  }
  if (!options.help && options.input.empty()) {
    error = "no input file given";
    return false;
  }
  return true;
}

// INPUT's folder and base name with the extension replaced: "run/a.inp" -> "run/a.out".
std::string sibling_file(const std::string& input, const char* extension) {
  return fs::path(input).replace_extension(extension).string();
}

void apply_default_file_names(console_options& options) {
  if (options.output.empty()) options.output = sibling_file(options.input, ".out");
  if (options.message.empty()) options.message = sibling_file(options.input, ".msg");
  if (options.error.empty()) options.error = sibling_file(options.input, ".err");
}

bool check_input(const std::string& input, std::string& error) {
  std::error_code ec;
  if (!fs::is_regular_file(input, ec)) {
    error = "input file \"" + input + "\" does not exist";
    return false;
  }
  return true;
}

// Truncating an output file must never destroy the input ("-o a.inp a.inp", or an
// input named "a.out" with the default names).
bool check_file_names(const console_options& options, std::string& error) {
  for (const std::string* name : {&options.output, &options.message, &options.error}) {
    std::error_code ec;
    if (fs::equivalent(*name, options.input, ec)) {
      error = "output file \"" + *name + "\" is the input file";
      return false;
    }
  }
  return true;
}

// Creates (truncates) the output, message and error files.
bool bind_files(const console_options& options, console_files& files, std::string& error) {
  struct binding {
    std::ofstream* stream;
    const std::string* name;
  };
  const binding bindings[] = {{&files.output, &options.output},
                              {&files.message, &options.message},
                              {&files.error, &options.error}};
  for (const auto& b : bindings) {
    b.stream->open(*b.name, std::ios::out | std::ios::trunc);
    if (!*b.stream) {
      error = "cannot create file \"" + *b.name + "\"";
      return false;
    }
  }
  return true;
}


// Runs the engine on the input through its console entry, with the engine's input,
// output, message and error streams bound to the files for the run.
int run_engine(const console_options& options, console_files& files) {
  std::filebuf input;
  if (!input.open(options.input, std::ios::in)) {
    files.error << "Cannot open input file: " << options.input << '\n';
    return exit_failure;
  }
  ZKIStream stream(&input, options.input.c_str());
  ZKZeltoStreams::push_input_level();
  ZKZeltoStreams::zkinp_ptr() = &stream;
  ZKZeltoStreams::zkin_filename() = options.input.c_str();
  std::ostream* const saved[] = {ZKZeltoStreams::zkout1_ptr, ZKZeltoStreams::zkmsg_ptr, ZKZeltoStreams::zkerr_ptr};
  const CString saved_names[] = {ZKZeltoStreams::zkout1_filename, ZKZeltoStreams::zkmsg_filename,
                                 ZKZeltoStreams::zkerr_filename};
  ZKZeltoStreams::zkout1_ptr = &files.output;
  ZKZeltoStreams::zkmsg_ptr = &files.message;
  ZKZeltoStreams::zkerr_ptr = &files.error;
  // The file names go with the streams: file-name macros such as "%Out1FileName%" read them.
  // Absolute, so that "%Out1FileDir%" names a folder also for a file given without one.
  auto absolute_name = [](const std::string& name) {
    std::error_code ec;
    const fs::path path = fs::absolute(name, ec);
    return CString(ec ? name.c_str() : path.string().c_str());
  };
  ZKZeltoStreams::zkout1_filename = absolute_name(options.output);
  ZKZeltoStreams::zkmsg_filename = absolute_name(options.message);
  ZKZeltoStreams::zkerr_filename = absolute_name(options.error);
  CString module = top_level_module;
  execute_zelto_dll(module);
  files.output.flush();
  files.message.flush();
  files.error.flush();
  ZKZeltoStreams::zkout1_ptr = saved[0];
  ZKZeltoStreams::zkmsg_ptr = saved[1];
  ZKZeltoStreams::zkerr_ptr = saved[2];
  ZKZeltoStreams::zkout1_filename = saved_names[0];
  ZKZeltoStreams::zkmsg_filename = saved_names[1];
  ZKZeltoStreams::zkerr_filename = saved_names[2];
  ZKZeltoStreams::zkinp_ptr() = nullptr;  // the level does not own the stream
  ZKZeltoStreams::pop_input_level();
  if (execute_zelto_dll_failed()) return exit_failure;
  return files.output && files.message && files.error ? exit_ok : exit_failure;
}

}  // namespace

int main(int argc, char** argv) {
  size_blas_threads(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  console_options options;
  std::string error;
  if (!parse_arguments(args, options, error)) {
    std::cerr << "ZeltoConsole: " << error << "\n\n";
    print_usage(std::cerr);
    return exit_usage_error;
  }
  if (options.help) {
    print_usage(std::cout);
    return exit_ok;
  }
  if (!check_input(options.input, error)) {
    std::cerr << "ZeltoConsole: " << error << '\n';
    return exit_usage_error;
  }
  apply_default_file_names(options);
  if (!check_file_names(options, error)) {
    std::cerr << "ZeltoConsole: " << error << '\n';
    return exit_usage_error;
  }
  console_files files;
  if (!bind_files(options, files, error)) {
    std::cerr << "ZeltoConsole: " << error << '\n';
    return exit_failure;
  }
  return run_engine(options, files);
}
