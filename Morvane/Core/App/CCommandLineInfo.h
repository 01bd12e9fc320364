// The class library's command-line information: what its standard parsing keeps of the
// arguments (the file name, the shell command and the start-up flags).
#pragma once

#include <string>

class CCommandLineInfo {
 public:
  enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 };

  CCommandLineInfo() = default;
  virtual ~CCommandLineInfo() = default;

  // One argument without its leading flag character; is_last marks the last argument.
  virtual void ParseParam(const char* param, int is_flag, int is_last);

  std::string m_strFileName;
  int m_nShellCommand = FileNew;
  int m_bShowSplash = 1;
  int m_bRunEmbedded = 0;
  int m_bRunAutomated = 0;

 protected:
  // The standard flags ("Embedding", "Automation", "Unregister", "p", "pt", "dde"); a
  // null flag and other flags have no effect.
  void ParseParamFlag(const char* param);
  void ParseParamNotFlag(const char* param);
  void ParseLast(int is_last);
};
