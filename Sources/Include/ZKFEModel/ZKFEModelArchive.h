// The model archive's header texts and the helpers that read them: the version number
// of a header's version text, the comparison of version numbers that the archive gates
// use, and the compression suffixes of archive file names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "ClassLib/CArchive.h"
#include "ClassLib/CFile.h"
#include "ClassLib/CString.h"
#include "ZKUtils/ZKException.h"

class CArchive;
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

// While one stands on this thread, the model archive takes the step snapshot's own form:
// none of what a step's solution leaves as it is (the id maps, the generator, geometries,
// load cases, materials, functions, element types, the groups' element maps), of the
// steps only the one at step_index (the step being computed); reading it, the nodes and
// element groups are read back into their objects.
class ZKStepSnapshotForm {
 public:
  explicit ZKStepSnapshotForm(int step_index);
  ~ZKStepSnapshotForm();
  ZKStepSnapshotForm(const ZKStepSnapshotForm&) = delete;
  ZKStepSnapshotForm& operator=(const ZKStepSnapshotForm&) = delete;
  // The index of the form standing on this thread; 0: the archive's file form.
  static int step_index();

 private:
  int previous_;
};

// A part of the step snapshot that steps mostly leave as it is, written by part through
// an archive of its own (its class maps too) into the snapshot. Reading the snapshot, the
// part there now is written likewise and compared: when it stores the very bytes held,
// reading them would only make it again, so it stays and the answer is true (the caller
// empties what a read empties that the part's archive does not carry); otherwise the
// part is read from the bytes held. False when storing.
bool zk_snapshot_kept_part(CArchive& ar, const std::function<void(CArchive&)>& part);
// The same for a caller that has the bytes the part writes now without writing it.
bool zk_snapshot_kept_part(CArchive& ar, const std::vector<unsigned char>& now,
                           const std::function<void(CArchive&)>& part);
// The bytes the part writes through an archive of its own, as the snapshot holds them.
void zk_snapshot_part_bytes(std::vector<unsigned char>& bytes, const std::function<void(CArchive&)>& part);

// The slot of a part the step snapshot keeps outside it under a number, the number read
// from the snapshot: the slots tell by valid and taken which number their content has;
// error 303 with the expression when none has it.
template <class Slot, std::size_t N>
Slot& zk_snapshot_kept_slot(CArchive& ar, Slot (&slots)[N], const char* expression) {
  uint64_t taken = 0;
  ar >> taken;
  for (Slot& slot : slots)
    if (slot.valid && slot.taken == taken) return slot;
  throw_zk(ZKException, 303, expression);
}

// An archive written into the caller's block, which is its buffer: the bytes land where
// they stay, and only what an image larger than the block passes on is copied aside.
// The block then holds the bytes alone (none after a failure) and keeps room for a
// somewhat larger image; its old bytes are written over, so only room never filled
// is cleared.
void zk_write_archive_to_block(std::vector<unsigned char>& bytes, const std::function<void(CArchive&)>& write);
// An archive read from the caller's block where it is, which it neither grows nor changes.
void zk_read_archive_from_block(const std::vector<unsigned char>& bytes, const std::function<void(CArchive&)>& read);

// A snapshot of the model kept in memory. With step_index 0 it holds the bytes its
// archive file would hold; with the index of the step being computed it takes the step
// snapshot's form, which only a restore with the same index into the same model reads.
// The restore reads them as RESTORE FROM reads the file (name stands for the file in the
// banner and in a switch to the module that wrote them).
void zk_store_model_to_memory(ZKFEModel& model, std::vector<unsigned char>& bytes, int step_index = 0);
void zk_restore_model_from_memory(ZKFEModel& model, const std::vector<unsigned char>& bytes, const CString& name,
                                  int step_index = 0);
