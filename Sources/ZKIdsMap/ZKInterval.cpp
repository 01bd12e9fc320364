// The interval classes of the library: plain and smart-id intervals, their products and
// arrays of products.
#include "ZKInterval/ZKInterval.h"

#include "ZKInterval/ZKIntervalHeap.h"
#include "ZKInterval/ZKSmartIdInterval.h"
#include "ZKUtils/ZKStream.h"

// A real interval's bounds would be real smart ids, which have only default bodies.
template <>
ZKInterval<double>& ZKInterval<double>::operator=(const ZKSmartIdInterval<double>&) {
  throw_zk(ZKException, 303, "0");
}

template class ZKInterval<int>;
template class ZKInterval<double>;
template class ZKSmartIdInterval<int>;
template class ZKIntervalHeap<int>;
template class ZKSmartIdIntervalHeap<int>;
template class ZKArrayIntervalHeap<int>;
template class ZKArraySmartIdIntervalHeap<int>;

ZKIStream& zk_engine_input() {
  const int level = ZKZeltoStreams::use_zkinp_id;
  if (level < 1 || level > ZKZeltoStreams::zkinp_ptr_heap.GetSize() || ZKZeltoStreams::zkinp_ptr() == nullptr)
    throw_zk(ZKException, 303, "zkinp_ptr() != nullptr");
  return *ZKZeltoStreams::zkinp_ptr();
}
