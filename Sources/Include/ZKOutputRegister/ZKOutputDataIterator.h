// ZKOutputDataIterator: walks the locations of one kind that lie in its domains (boxes
// of internal ids, walked like a counter, last component fastest) and stops where the
// selected data attribute of the output register holds data. A location without data
// skips the whole range of ids that cannot hold data either, so a domain of
// 1..9999999 costs no more than the existing locations. get_next_dummy walks the same
// domains by id only and names each location that exists in the model.
#pragma once

#include <cstdint>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "ZKFEModel/ZKDataAttr.h"
#include "ZKFEModel/ZKFEModelContainers.h"
#include "ZKIdsMap/ZKSmartIdBase.h"
#include "ZKInterval/ZKIntervalHeap.h"

class ZKFEModel;
class ZKOutputRegister;

class ZKOutputDataIterator : public ZKArrayIntervalHeap<int> {
  ZK_DECLARE_OBJECT(ZKOutputDataIterator, ZKArrayIntervalHeap<int>)

 public:
  int32_t location_type = 0;
  int32_t selected_data_id = 0;
  Op<ZKDataAttr*> data_attribute;  // a copy (owns 1) or the register's own object (owns 0)
  AB_UM<int, int> current_location;
  int32_t owns_attribute = 1;

  explicit ZKOutputDataIterator(unsigned int loc_type = 0);
  ZKOutputDataIterator(const ZKOutputDataIterator& src);
  ~ZKOutputDataIterator() override;
  ZKOutputDataIterator& operator=(const ZKOutputDataIterator& src);
  void Serialize(CArchive& ar) override;
  void AssertValid() const override {}
  void Dump(CDumpContext&) const override {}

  void set_location_type(int t);
  int get_loc_dim() const;
  // The first register entry of that note; 1 when it lies at this location type.
  int select_data_type(const char* name);
  int select_data_type(int id, int copy);
  // The next location with data (found 1), the attribute positioned there.
  Op<ZKDataAttr*>& get_next(int& found, ZKDataAttr* parent);
  // The next location of the model in the domains (1) or the end (0); name gets the
  // location's suffix appended and out a new smart id of the location.
  int get_next_dummy(ZKFEModel* model, unsigned int loc_type, CString* name, ZKSmartIdBase<int, int>** out,
                     unsigned int mode, unsigned int level);
  static ZKOutputRegister& get_register();

 private:
  void release_attribute();
};
