// File names written in the engine's input: predefined macros, folder/name/extension
// parts, names relative to a folder, the working folder, existence tests, temporary
// names and in-place text replacement.
//
// Macros, replaced in this order, every occurrence of each:
//   "%InpFileDir%", "%InpFileName%", "%InpFileExt%"     parts of the current input's name
//   "%StepId%"                                           the step id as "%04d"
//   "%WorkDirectory%"                                    the working folder
//   "%Out1FileDir%", "%Out1FileName%", "%Out1FileExt%"   parts of zkout1_filename
//   "%Out2FileDir%", "%Out2FileName%", "%Out2FileExt%"   parts of zkout2_filename
//   "%TaskName%"                                         task name of the thread's model
// Folders come without their trailing separator (a drive folder keeps its ":"), names
// without extension, extensions without the dot. "/", "\" and ":" all separate folders.
#pragma once

#include "ClassLib/CString.h"

// Replaces the predefined macros in text. "%TaskName%" on a thread without a current
// model raises ZKInpFExc 303.
void replace_predef_macros_in_file_name(CString& text, int step_id);

// Splits path into folder, name and extension; the flags tell which parts exist.
void find_file_dir_name_ext(const CString& path, CString& dir, CString& name, CString& ext, int& has_dir,
                            int& has_name, int& has_ext);

// Position of the dot of the extension of the last path element, or -1.
int find_filename_extension(const CString& name);

// Replaces the macros in name; a name without folder is put into folder (an empty folder
// leaves it relative to the working folder). name is changed in place and returned.
CString get_full_path(CString& name, const CString& folder, int step_id);

// The process's working folder; empty when it cannot be read.
CString get_work_directory();

// 1 when a file or folder of that name exists, else 0.
int check_file_exists(const char* file_name);

// A new, empty file in folder (or in the temporary folder when folder is empty or no
// folder) whose name begins with prefix; its full name, or empty when none can be made
// or the folder name is 260 characters or longer.
CString generate_tmp_file_name(const char* folder, const char* prefix);

// Replaces the first occurrence of find in text by replacement, with all set every
// further occurrence behind it too. 1 when find equals replacement or something was
// replaced; 0 when find does not occur or the replacement is longer than find (the
// text can only shrink in its buffer: it is then left unchanged).
int shorten_string(char* text, const char* find, const char* replacement, int all);
