#pragma once
// Arrays of matrix values (AO_RM, the object array under this library's name) and the
// named scratch heaps of matrix objects that elements and materials keep per thread.
//
//   ZKObjectHeap heap;  int index = -1;  RMO* k = nullptr;
//   allocate_resize_object_ptr(heap, "K", index, 6, 6, k, index);  // find or create, 6 x 6

#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKArrayObjectPtrUtilsImpl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKRealMatrix/ZKRealMatrix.h"
#include "ZKRealMatrix/ZKRealMatrixData.h"
#include "ZKRealMatrix/ZKRealVector.h"
#include "ZKUtils/ZKObject.h"

// Every archived matrix takes at least its two dimensions, so a stored element count is
// checked against the rest of the archive before the array grows.
template <>
struct zk_archive_element_bytes<RM> {
    static constexpr unsigned long long value = 8;
};
template <>
struct zk_archive_element_bytes<RCV> {
    static constexpr unsigned long long value = 8;
};

// A ZKObject (schema 1) holding a growable array of matrix values: archived as the schema
// numbers, the element count and each element in the matrix archive form.
template <class TYPE, class ARG_TYPE = TYPE&>
class AO_RM : public AO_UM<TYPE, ARG_TYPE> {
    ZK_DECLARE_TEMPLATE_OBJECT(AO_RM, ZKObject)

public:
    AO_RM() = default;
    AO_RM(const AO_RM& src) = default;
    AO_RM(AO_RM&& src) noexcept = default;
    ~AO_RM() override = default;
    AO_RM& operator=(const AO_RM& src)
    {
        AO_UM<TYPE, ARG_TYPE>::operator=(src);
        return *this;
    }
    AO_RM& operator=(AO_RM&& src)
    {
        AO_UM<TYPE, ARG_TYPE>::operator=(static_cast<AO_UM<TYPE, ARG_TYPE>&&>(src));
        return *this;
    }
    using ZKObject::operator=;
};

// The record's base is ZKObject: the array is archived as a direct ZKObject.
ZK_IMPLEMENT_TEMPLATE_OBJECT((template <class TYPE, class ARG_TYPE>), (AO_RM<TYPE, ARG_TYPE>), AO_RM,
                             ZKObject, 1, "AO_RM<TYPE, ARG_TYPE>::classAO_RM")

typedef AO_RM<RM, RM&> ZKRealMatrixArray;
typedef AO_RM<RCV, RCV&> ZKRealColumnVectorArray;

// The owning array of named objects that serves as a scratch heap.
typedef AOp_UM<Op_UM<ZKObject*>, Op_UM<ZKObject*>&> ZKObjectHeap;
