#include "App/CMyCommandLineInfo.h"

#include <cstring>

// Without a base name (no temporary file could be made) the names stay empty, so that no
// engine file lands in the current folder.
CMyCommandLineInfo::CMyCommandLineInfo(const std::string& base_name) {
  if (base_name.empty()) return;
  input_file = base_name + ".inp";
  output_file = base_name + ".out";
  message_file = base_name + ".msg";
  error_file = base_name + ".err";
  csv_file = base_name + ".csv";
  protocol_file = base_name + ".pro";
}

void CMyCommandLineInfo::ParseParam(const char* param, int is_flag, int is_last) {
  if (is_flag != 0) {
    // The program's own flags are compared exactly, letter case included.
    if (std::strcmp(param, "M") == 0)
      expect_module_name = 1;
    else if (std::strcmp(param, "O") == 0)
      overwrite_files = 1;
    else if (std::strcmp(param, "A") == 0)
      overwrite_files = 0;
    else if (std::strcmp(param, "DEBUG") == 0)
      skip_next_argument = 1;
    else if (std::strcmp(param, "S") == 0)
      ;
    else if (std::strcmp(param, "D") == 0)
      expect_working_folder = 1;
    else
      ParseParamFlag(param);
  } else {
    ParseParamNotFlag(param);
    if (!m_strFileName.empty()) {
      if (expect_module_name != 0) {
        module_name = m_strFileName;
        expect_module_name = 0;
      } else if (expect_working_folder != 0) {
        working_folder = m_strFileName;
        expect_working_folder = 0;
      } else if (skip_next_argument != 0) {
        skip_next_argument = 0;
      } else {
        if (plain_argument_count == 0)
          program_path = m_strFileName;
        else if (plain_argument_count == 1)
          project_path = m_strFileName;
        ++plain_argument_count;
      }
    }
    m_strFileName.clear();
  }
  if (is_last != 0) {
    // The engine start relies on opening files as the shell command.
    m_nShellCommand = FileOpen;
    if (m_bRunEmbedded == 0 && m_bRunAutomated == 0) m_bShowSplash = 1;
  }
}
