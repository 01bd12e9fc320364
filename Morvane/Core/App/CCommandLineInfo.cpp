/*
 * Sorts arguments into flags, which set the shell command and start-up fields, and plain words,
 * the first of which becomes the file name. The last argument then settles whether a file is to be
 * opened.
 */
#include "App/CCommandLineInfo.h"

#include <strings.h>

void CCommandLineInfo::ParseParam(const char* param, int is_flag, int is_last) {
  if (is_flag != 0)
    ParseParamFlag(param);
  else
    ParseParamNotFlag(param);
  ParseLast(is_last);
}

void CCommandLineInfo::ParseParamFlag(const char* param) {
  if (param == nullptr) return;
  if (strcasecmp(param, "Embedding") == 0 || strcasecmp(param, "Automation") == 0) {
    m_bRunEmbedded = strcasecmp(param, "Embedding") == 0 ? 1 : m_bRunEmbedded;
    m_bRunAutomated = strcasecmp(param, "Automation") == 0 ? 1 : m_bRunAutomated;
    m_bShowSplash = 0;
  } else if (strcasecmp(param, "p") == 0) {
    m_nShellCommand = FilePrint;
  } else if (strcasecmp(param, "pt") == 0) {
    m_nShellCommand = FilePrintTo;
  } else if (strcasecmp(param, "dde") == 0) {
    m_nShellCommand = FileDDE;
  } else if (strcasecmp(param, "Unregister") == 0 || strcasecmp(param, "Unregserver") == 0) {
    m_nShellCommand = AppUnregister;
  }
}

void CCommandLineInfo::ParseParamNotFlag(const char* param) {
  // The first plain argument wins; CMyCommandLineInfo clears the name after each one so that the
  // next can be stored.
  if (m_strFileName.empty() && param != nullptr) m_strFileName = param;
}

void CCommandLineInfo::ParseLast(int is_last) {
  // Needs the file name stored first. A command set by a flag stays: "-p" with a file remains
  // FilePrint.
  if (is_last != 0 && m_nShellCommand == FileNew && !m_strFileName.empty()) m_nShellCommand = FileOpen;
}
