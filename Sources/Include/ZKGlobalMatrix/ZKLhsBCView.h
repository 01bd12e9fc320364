// Read access to a list of constraint records by record number (1..size()), so that the
// numbering lookups, the element scatter and the constraint passes of the global vector
// work alike on plain records (ZKLhsBCRecord) and on the model's own (ZKLhsBC).
#pragma once

#include "MFC/ZKArrayObjectUM_Impl.h"
#include "ZKGlobalMatrix/ZKConstraintElimination.h"

class ZKLhsBC;

class ZKLhsBCView {
 public:
  virtual ~ZKLhsBCView() = default;
  virtual int size() const = 0;
  virtual int number_of_slaves(int k) const = 0;
  virtual ZKLhsBCSlave slave(int k, int i) const = 0;  // node, dof and slave number
  // The slave number of slave i alone, without its node and dof.
  virtual int slave_global_dof(int k, int i) const { return slave(k, i).global_dof; }
  virtual int number_of_masters(int k) const = 0;
  virtual ZKLhsBCMaster master(int k, int i) const = 0;
  virtual int relax(int k) const = 0;  // the reaction flag

  bool has(int k) const { return k >= 1 && k <= size(); }
  // The number record k gives its slave (node, dof); 0 when it has none.
  virtual int slave_number(int k, int node, int dof) const {
    for (int i = 1; i <= number_of_slaves(k); ++i) {
      const ZKLhsBCSlave s = slave(k, i);
      if (s.node == node && s.dof == dof) return s.global_dof;
    }
    return 0;
  }
};

class ZKLhsBCListView : public ZKLhsBCView {
 public:
  explicit ZKLhsBCListView(const ZKLhsBCList& list) : list_(list) {}
  int size() const override { return static_cast<int>(list_.size()); }
  int number_of_slaves(int k) const override { return static_cast<int>(at(k).slaves.size()); }
  ZKLhsBCSlave slave(int k, int i) const override { return at(k).slaves[static_cast<size_t>(i) - 1]; }
  int number_of_masters(int k) const override { return static_cast<int>(at(k).masters.size()); }
  ZKLhsBCMaster master(int k, int i) const override { return at(k).masters[static_cast<size_t>(i) - 1]; }
  int relax(int k) const override { return at(k).reaction; }

 private:
  const ZKLhsBCRecord& at(int k) const { return list_[static_cast<size_t>(k) - 1]; }
  const ZKLhsBCList& list_;
};

// Over the model's record array (node entries are the nodes' internal ids).
class ZKLhsBCArrayView : public ZKLhsBCView {
 public:
  explicit ZKLhsBCArrayView(AO_UM<ZKLhsBC, ZKLhsBC&>& records) : records_(records) {}
  int size() const override;
  int number_of_slaves(int k) const override;
  ZKLhsBCSlave slave(int k, int i) const override;
  int slave_global_dof(int k, int i) const override;  // without reading the node's id
  int number_of_masters(int k) const override;
  ZKLhsBCMaster master(int k, int i) const override;
  int relax(int k) const override;
  int slave_number(int k, int node, int dof) const override;  // on the record's arrays

 private:
  AO_UM<ZKLhsBC, ZKLhsBC&>& records_;
};

// The model's records as plain records (origin = the record's position) and back: the
// records of `list` replace those of `records`, each taking the fields that plain
// records do not keep (flags, type, second coefficients) from the record it came from.
ZKLhsBCList zk_plain_lhs_bcs(AO_UM<ZKLhsBC, ZKLhsBC&>& records);
void zk_store_lhs_bcs(const ZKLhsBCList& list, AO_UM<ZKLhsBC, ZKLhsBC&>& records);
// Adds the terms and fields of a plain record to a model record.
void zk_add_plain_lhs_bc(const ZKLhsBCRecord& p, ZKLhsBC& r);
