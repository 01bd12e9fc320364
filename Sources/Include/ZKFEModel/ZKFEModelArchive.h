// The model archive's header texts and the helpers that read them: the version number
// of a header's version text, the comparison of version numbers that the archive gates
// use, and the compression suffixes of archive file names.
#pragma once

#include <vector>

#include "ClassLib/CString.h"

class ZKFEModel;

inline constexpr const char* ZK_ARCHIVE_SIGNATURE = "ZELTO ARCHIVE VERSION";
// The program version text written into every archive header.
inline constexpr const char* ZK_ARCHIVE_PROGRAM_VERSION = "ZeltoWin64 Version 8.0.0 Build 25561 modif.";

// The first run of digits and dots of the version text once "ZeltoWin64", "ZeltoWin",
// "2D" and "3D" are blanked out; empty when no digit is left.
CString zk_archive_version_number(const CString& version_text);

// Dotted version numbers compared part by part as integers (a missing part counts as 0,
// so "10.0.0" is above "5.7.0" and "2.1" equals "2.1.0"): negative, 0 or positive.
int zk_compare_version_numbers(const char* a, const char* b);

// Index (0-based, in ZKFEModel::archive_exts) of the compression suffix that ends the
// name, matched without regard to case and only when the name is longer than it; -1
// when none. plain receives the name without the suffix (the whole name when none).
int zk_archive_name_suffix(const CString& name, CString& plain);

// The name of the load-step driver's periodic archive after a step: "%s.%04d%s" of the
// name without its compression suffix (the first of archive_exts the name ends with in
// small letters), the step's reference id and the suffix as the table writes it.
CString zk_periodic_archive_name(const CString& name, int step_ref_id);

// A step's snapshot of the model kept in memory: the bytes its archive file would hold.
// The restore reads them as RESTORE FROM reads the file (name stands for the file in the
// banner and in a switch to the module that wrote them).
void zk_store_model_to_memory(ZKFEModel& model, std::vector<unsigned char>& bytes);
void zk_restore_model_from_memory(ZKFEModel& model, const std::vector<unsigned char>& bytes, const CString& name);
