// The main program's command line: argument 1 is the project file; the flags M (module
// name), O and A (overwrite the engine text files or not), DEBUG (drop the next word),
// S and D (working folder). The switches "/batch_execute" and the like are found in the
// whole command line by the application, not here.
#pragma once

#include <string>

#include "App/CCommandLineInfo.h"

class CMyCommandLineInfo : public CCommandLineInfo {
 public:
  // The six engine file names follow from base_name (the temporary base name).
  explicit CMyCommandLineInfo(const std::string& base_name = std::string());

  void ParseParam(const char* param, int is_flag, int is_last) override;

  std::string project_path;
  std::string program_path;
  std::string input_file, output_file, message_file, error_file, csv_file, protocol_file;
  std::string module_name = "ZKStructures";
  std::string working_folder;
  int expect_module_name = 0;
  int overwrite_files = 0;
  int expect_working_folder = 0;
  int skip_next_argument = 0;
  int plain_argument_count = 0;
};
