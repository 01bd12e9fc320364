// Registered names of the id-map, smart-id and interval instances of this library (and of
// the arrays and owning pointers over their types), entered in the library's class list
// at load. ZKInterval<int>, ZKInterval<double>, ZKSmartIdInterval<int> and the in-object
// arrays under the fixed maps keep their generic names and are not entered.
// The instances the library exports are declared first, so that their inline members are
// not compiled here again as the library's own hidden copies.
#include "MFC/ZKTemplateInstances.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKIdsMap/ZKIdsMapFixedUM.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKIdsMap/ZKIdsObjectMapUM.h"
#include "ZKIdsMap/ZKMasterSlavePair.h"
#include "ZKIdsMap/ZKSmartIdBase.h"
#include "ZKIdsMap/ZKSmartIdsCell.h"
#include "ZKIdsMap/ZKSmartIdsMap.h"
#include "ZKInterval/ZKIntervalHeap.h"

// Pairs the spelled-out name of each listed template instance with the C++ type it belongs to.
// Names are assembled from adjacent string literals, which the compiler joins, so a long spelling
// such as this one is written once and reused wherever CString is a template argument. ZK_PAIR_MAP
// and ZK_PAIR_MAP_ARRAY build the repetitive names of the pair maps, and the remaining instances
// are written out singly. The text follows the compiler's own type spelling, with the class
// keyword, __ptr64 after pointers and references, and a blank between two closing angle brackets.
#define ZK_CSTRING_NAME "class ATL::CStringT<char,class StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > >"

// Pair map instances and their base arrays: one line each, the pair's spelled name first.
#define ZK_PAIR_MAP(PAIR_NAME, ...)                                                              \
  IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKIdsMapUM<" PAIR_NAME "," PAIR_NAME " >",                \
                                ZKIdsMapUM<__VA_ARGS__, __VA_ARGS__>)                            \
  IMPLEMENT_TEMPLATE_CLASS_NAME("class AB_UM<" PAIR_NAME "," PAIR_NAME " >", AB_UM<__VA_ARGS__, __VA_ARGS__>)

// Each line enters two names, the map and its AB_UM array. The first one here yields "class
// ZKIdsMapUM<class ZKMasterSlavePair<int,int>,class ZKMasterSlavePair<int,int> >" and the same
// text with AB_UM in front. The type comes last and is taken as __VA_ARGS__ because the
// preprocessor splits ZKMasterSlavePair<int, int> at its comma; the variadic part puts both halves
// together again. ZK_PAIR_MAP passes text and type on without comparing them, so a new line must
// spell the same pair twice, with no blank after the comma in the text.
ZK_PAIR_MAP("class ZKMasterSlavePair<int,int>", ZKMasterSlavePair<int, int>)
ZK_PAIR_MAP("class ZKMasterSlavePair<int,unsigned int>", ZKMasterSlavePair<int, unsigned int>)
ZK_PAIR_MAP("class ZKMasterSlavePair<unsigned int,int>", ZKMasterSlavePair<unsigned int, int>)
ZK_PAIR_MAP("class ZKMasterSlavePair<int,double>", ZKMasterSlavePair<int, double>)
ZK_PAIR_MAP("class ZKMasterSlavePair<int,void * __ptr64>", ZKMasterSlavePair<int, void*>)
ZK_PAIR_MAP("class ZKMasterSlavePair<void * __ptr64,int>", ZKMasterSlavePair<void*, int>)
ZK_PAIR_MAP("class ZKMasterSlavePair<char const * __ptr64,unsigned int>", ZKMasterSlavePair<const char*, unsigned int>)
ZK_PAIR_MAP("class ZKMasterSlavePair<char const * __ptr64,void * __ptr64>", ZKMasterSlavePair<const char*, void*>)
ZK_PAIR_MAP("class ZKMasterMasterPair<int,int>", ZKMasterMasterPair<int, int>)
ZK_PAIR_MAP("class ZKMasterMasterPair<int,unsigned int>", ZKMasterMasterPair<int, unsigned int>)
ZK_PAIR_MAP("class ZKMasterMasterPair<unsigned int,int>", ZKMasterMasterPair<unsigned int, int>)
ZK_PAIR_MAP("class ZKMasterMasterPair<int,double>", ZKMasterMasterPair<int, double>)
ZK_PAIR_MAP("class ZKMasterMasterPair<double,int>", ZKMasterMasterPair<double, int>)
ZK_PAIR_MAP("class ZKMasterMasterPair<char const * __ptr64,unsigned int>", ZKMasterMasterPair<const char*, unsigned int>)

// Arrays of pair maps.
#define ZK_PAIR_MAP_ARRAY(PAIR_NAME, ...)                                                                  \
  IMPLEMENT_TEMPLATE_CLASS_NAME("class AO_UM<class ZKIdsMapUM<" PAIR_NAME "," PAIR_NAME " >,class ZKIdsMapUM<" \
                                PAIR_NAME "," PAIR_NAME " > & __ptr64>",                                   \
                                AO_UM<ZKIdsMapUM<__VA_ARGS__, __VA_ARGS__>, ZKIdsMapUM<__VA_ARGS__, __VA_ARGS__>&>)

ZK_PAIR_MAP_ARRAY("class ZKMasterSlavePair<int,int>", ZKMasterSlavePair<int, int>)
ZK_PAIR_MAP_ARRAY("class ZKMasterSlavePair<int,double>", ZKMasterSlavePair<int, double>)
ZK_PAIR_MAP_ARRAY("class ZKMasterMasterPair<int,int>", ZKMasterMasterPair<int, int>)
ZK_PAIR_MAP_ARRAY("class ZKMasterMasterPair<int,double>", ZKMasterMasterPair<int, double>)

// Fixed and object maps.
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKIdsMapFixedUM<int,int,5>", ZKIdsMapFixedUM<int, int, 5>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKIdsMapFixedUM<double,double,5>", ZKIdsMapFixedUM<double, double, 5>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKIdsObjectMapUM<" ZK_CSTRING_NAME "," ZK_CSTRING_NAME " & __ptr64>",
                              ZKIdsObjectMapUM<CString, CString&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKIdsObjectMapUM<class SIdC<int,int>,class SIdC<int,int> & __ptr64>",
                              ZKIdsObjectMapUM<SIdC<int, int>, SIdC<int, int>&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKIdsObjectMapUM<class AB_UM<int,int>,class AB_UM<int,int> & __ptr64>",
                              ZKIdsObjectMapUM<AB_UM<int, int>, AB_UM<int, int>&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKIdsObjectMapUM<class AB_UM<double,double>,class AB_UM<double,double> & __ptr64>",
                              ZKIdsObjectMapUM<AB_UM<double, double>, AB_UM<double, double>&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class Op_UM<class ZKIdsObjectMapUM<" ZK_CSTRING_NAME "," ZK_CSTRING_NAME
                              " & __ptr64> * __ptr64>",
                              Op_UM<ZKIdsObjectMapUM<CString, CString&>*>)

// Smart ids.
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKSmartIdBase<int,int>", ZKSmartIdBase<int, int>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class Op_UM<class ZKSmartIdBase<int,int> * __ptr64>", Op_UM<ZKSmartIdBase<int, int>*>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class SIdC<int,int>", SIdC<int, int>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class AO_UM<class SIdC<int,int>,class SIdC<int,int> & __ptr64>",
                              AO_UM<SIdC<int, int>, SIdC<int, int>&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class SIdM<int,int>", SIdM<int, int>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class AB_UM<class SIdM<int,int> * __ptr64,class SIdM<int,int> * __ptr64>",
                              AB_UM<SIdM<int, int>*, SIdM<int, int>*>)

// Interval products and arrays of them.
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKIntervalHeap<int>", ZKIntervalHeap<int>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKArrayIntervalHeap<int>", ZKArrayIntervalHeap<int>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKSmartIdIntervalHeap<int>", ZKSmartIdIntervalHeap<int>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class ZKArraySmartIdIntervalHeap<int>", ZKArraySmartIdIntervalHeap<int>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class AO_UM<class ZKInterval<int>,class ZKInterval<int> & __ptr64>",
                              AO_UM<ZKInterval<int>, ZKInterval<int>&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class AO_UM<class ZKIntervalHeap<int>,class ZKIntervalHeap<int> & __ptr64>",
                              AO_UM<ZKIntervalHeap<int>, ZKIntervalHeap<int>&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class AO_UM<class ZKSmartIdInterval<int>,class ZKSmartIdInterval<int> & __ptr64>",
                              AO_UM<ZKSmartIdInterval<int>, ZKSmartIdInterval<int>&>)
IMPLEMENT_TEMPLATE_CLASS_NAME(
    "class AO_UM<class ZKSmartIdIntervalHeap<int>,class ZKSmartIdIntervalHeap<int> & __ptr64>",
    AO_UM<ZKSmartIdIntervalHeap<int>, ZKSmartIdIntervalHeap<int>&>)
