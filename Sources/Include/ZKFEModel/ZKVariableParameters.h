// ZKVariableParameters: the variable material parameters of one integration point, a
// real column vector (1-based) that is also a data item list labelled p(1) .. p(n).
// A material state built with n > 0 parameters creates one by name as its first item.
//
// Registered name "ZKVariableParameters", schema 1. Assignment from any object takes
// the rows and values of another ZKVariableParameters (another class: std::bad_cast).
#pragma once

#include "ClassLib/ClassLib.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKUtils/ZKObject.h"

class ZKVariableParameters : public RCVD {
  ZK_DECLARE_OBJECT(ZKVariableParameters, RCVD)

 public:
  // Creation by name gives one row.
  ZKVariableParameters();
  explicit ZKVariableParameters(int n);
  ZKVariableParameters(const ZKVariableParameters& src);
  explicit ZKVariableParameters(const RCVD& src);
  ~ZKVariableParameters() override;
  // The matrix part only: rows and values.
  ZKVariableParameters& operator=(const ZKVariableParameters& src);

  // Schema numbers, then rows, columns and values.
  void Serialize(CArchive& ar) override;

  CString description() const override;
  CString item_label(int item) const override;
  unsigned int data_format() const override;
};
