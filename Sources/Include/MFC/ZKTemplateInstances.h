// The template instances that this library compiles and exports, with the class names
// they are registered under and their schema numbers: one list per template family.
// Other libraries link against these instances instead of compiling their own copies
// (see the explicit-instantiation declarations below).
//
// Each list calls X(registered, schema, name, type) once per instance:
//   registered  1 when the library names the record and enters it in its class list at
//               load, 0 for the five instances that keep the family's generic text;
//   schema      the family's schema number;
//   name        the record's class name while the library is loaded: the type's name as
//               the 64-bit platform's run-time type information spells it, taken from
//               this table and never from this compiler's type names;
//   type        the instance (may hold commas).
#pragma once

#include <cstdint>
#include <span>

#include "ClassLib/ClassLib.h"
#include "MFC/ZKArrayBasicFixedUM.h"
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "MFC/ZKLargeArrayBasicUM_Impl.h"
#include "MFC/ZKModuleStateData.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"
#include "ZKIdsMap/ZKIdsMapFixedUM.h"
#include "ZKIdsMap/ZKIdsMapUM.h"
#include "ZKIdsMap/ZKIdsObjectMapUM.h"
#include "ZKIdsMap/ZKMasterSlavePair.h"
#include "ZKIdsMap/ZKSmartIdBase.h"
#include "ZKIdsMap/ZKSmartIdsCell.h"
#include "ZKIdsMap/ZKSmartIdsMap.h"
#include "ZKInterval/ZKInterval.h"
#include "ZKInterval/ZKIntervalHeap.h"
#include "ZKInterval/ZKSmartIdInterval.h"
#include "ZKUtils/ZKComplex.h"
#include "ZKUtils/ZKObject.h"
#include "ZKUtils/ZKPoint.h"
#include "ZKUtils/ZKThreadContainer.h"

// clang-format off
#define ZK_TEMPLATE_INSTANCES_AB_UM(X) \
  X(1, 1, "class AB_UM<int,int>", AB_UM<int, int>) \
  X(1, 1, "class AB_UM<char,char>", AB_UM<char, char>) \
  X(1, 1, "class AB_UM<int * __ptr64,int * __ptr64>", AB_UM<int*, int*>) \
  X(1, 1, "class AB_UM<float,float>", AB_UM<float, float>) \
  X(1, 1, "class AB_UM<void * __ptr64,void * __ptr64>", AB_UM<void*, void*>) \
  X(1, 1, "class AB_UM<double,double>", AB_UM<double, double>) \
  X(1, 1, "class AB_UM<__int64,__int64>", AB_UM<int64_t, int64_t>) \
  X(1, 1, "class AB_UM<double * __ptr64,double * __ptr64>", AB_UM<double*, double*>) \
  X(1, 1, \
    "class AB_UM<class ATL::CStringT<char,class StrTraitMFC_DLL<char," \
    "class ATL::ChTraitsCRT<char> > > * __ptr64,class ATL::CStringT<char,class StrTraitMFC_DLL<char," \
    "class ATL::ChTraitsCRT<char> > > * __ptr64>", \
    AB_UM<CString*, CString*>) \
  X(1, 1, "class AB_UM<class ZKComplex,class ZKComplex>", AB_UM<ZKComplex, ZKComplex>) \
  X(1, 1, "class AB_UM<class ZKPoint2D,class ZKPoint2D>", AB_UM<ZKPoint2D, ZKPoint2D>) \
  X(1, 1, "class AB_UM<class ZKPoint3D,class ZKPoint3D>", AB_UM<ZKPoint3D, ZKPoint3D>) \
  X(1, 1, "class AB_UM<long double,long double>", AB_UM<long double, long double>) \
  X(1, 1, "class AB_UM<unsigned int,unsigned int>", AB_UM<unsigned int, unsigned int>) \
  X(1, 1, \
    "class AB_UM<struct CRuntimeClass * __ptr64,struct CRuntimeClass * __ptr64>", \
    AB_UM<CRuntimeClass*, CRuntimeClass*>) \
  X(1, 1, \
    "class AB_UM<class ATL::CStringT<char,class StrTraitMFC_DLL<char," \
    "class ATL::ChTraitsCRT<char> > > const * __ptr64,class ATL::CStringT<char," \
    "class StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > > const * __ptr64>", \
    AB_UM<const CString*, const CString*>) \
  X(1, 1, \
    "class AB_UM<class SIdM<int,int> * __ptr64,class SIdM<int,int> * __ptr64>", \
    AB_UM<SIdM<int, int>*, SIdM<int, int>*>) \
  X(1, 1, "class AB_UM<unsigned __int64,unsigned __int64>", AB_UM<uint64_t, uint64_t>) \
  X(1, 1, \
    "class AB_UM<class ZKMasterSlavePair<int,int>,class ZKMasterSlavePair<int,int> >", \
    AB_UM<ZKMasterSlavePair<int, int>, ZKMasterSlavePair<int, int>>) \
  X(1, 1, \
    "class AB_UM<class ZKMasterMasterPair<int,int>,class ZKMasterMasterPair<int,int> >", \
    AB_UM<ZKMasterMasterPair<int, int>, ZKMasterMasterPair<int, int>>) \
  X(1, 1, \
    "class AB_UM<class ZKMasterSlavePair<int,void * __ptr64>,class ZKMasterSlavePair<int," \
    "void * __ptr64> >", \
    AB_UM<ZKMasterSlavePair<int, void*>, ZKMasterSlavePair<int, void*>>) \
  X(1, 1, \
    "class AB_UM<class ZKMasterSlavePair<void * __ptr64,int>,class ZKMasterSlavePair<void * __ptr64," \
    "int> >", \
    AB_UM<ZKMasterSlavePair<void*, int>, ZKMasterSlavePair<void*, int>>) \
  X(1, 1, \
    "class AB_UM<class ZKMasterSlavePair<int,double>,class ZKMasterSlavePair<int,double> >", \
    AB_UM<ZKMasterSlavePair<int, double>, ZKMasterSlavePair<int, double>>) \
  X(1, 1, \
    "class AB_UM<class ZKMasterMasterPair<double,int>,class ZKMasterMasterPair<double,int> >", \
    AB_UM<ZKMasterMasterPair<double, int>, ZKMasterMasterPair<double, int>>) \
  X(1, 1, \
    "class AB_UM<class ZKMasterMasterPair<int,double>,class ZKMasterMasterPair<int,double> >", \
    AB_UM<ZKMasterMasterPair<int, double>, ZKMasterMasterPair<int, double>>) \
  X(1, 1, \
    "class AB_UM<class ZKMasterSlavePair<int,unsigned int>,class ZKMasterSlavePair<int," \
    "unsigned int> >", \
    AB_UM<ZKMasterSlavePair<int, unsigned int>, ZKMasterSlavePair<int, unsigned int>>) \
  X(1, 1, \
    "class AB_UM<class ZKMasterSlavePair<unsigned int,int>,class ZKMasterSlavePair<unsigned int," \
    "int> >", \
    AB_UM<ZKMasterSlavePair<unsigned int, int>, ZKMasterSlavePair<unsigned int, int>>) \
  X(1, 1, \
    "class AB_UM<class ZKMasterMasterPair<int,unsigned int>,class ZKMasterMasterPair<int," \
    "unsigned int> >", \
    AB_UM<ZKMasterMasterPair<int, unsigned int>, ZKMasterMasterPair<int, unsigned int>>) \
  X(1, 1, \
    "class AB_UM<class ZKMasterMasterPair<unsigned int,int>,class ZKMasterMasterPair<unsigned int," \
    "int> >", \
    AB_UM<ZKMasterMasterPair<unsigned int, int>, ZKMasterMasterPair<unsigned int, int>>) \
  X(1, 1, \
    "class AB_UM<class ZKMasterSlavePair<char const * __ptr64,void * __ptr64>," \
    "class ZKMasterSlavePair<char const * __ptr64,void * __ptr64> >", \
    AB_UM<ZKMasterSlavePair<const char*, void*>, ZKMasterSlavePair<const char*, void*>>) \
  X(1, 1, \
    "class AB_UM<class ZKMasterSlavePair<char const * __ptr64,unsigned int>," \
    "class ZKMasterSlavePair<char const * __ptr64,unsigned int> >", \
    AB_UM<ZKMasterSlavePair<const char*, unsigned int>, ZKMasterSlavePair<const char*, unsigned int>>) \
  X(1, 1, \
    "class AB_UM<class ZKMasterMasterPair<char const * __ptr64,unsigned int>," \
    "class ZKMasterMasterPair<char const * __ptr64,unsigned int> >", \
    AB_UM<ZKMasterMasterPair<const char*, unsigned int>, ZKMasterMasterPair<const char*, unsigned int>>)

// The size is a template argument here, so AB_F_UM<int, int, 3> and AB_F_UM<int, int, 32> are
// unrelated classes, each with its own row. The two rows of size 5 have registered 0 and carry the
// same generic text, so that text does not tell the int instance from the double one. The flag
// concerns naming and registration only: both rows still get an extern template declaration below,
// like the rest of the list.
#define ZK_TEMPLATE_INSTANCES_AB_F_UM(X) \
  X(1, 1, "class AB_F_UM<int,int,3>", AB_F_UM<int, int, 3>) \
  X(0, 1, "ZKArrayBasicFixedUM<TYPE, ARG_TYPE, MAX_SIZE>::classZKArrayBasicFixedUM", AB_F_UM<int, int, 5>) \
  X(1, 1, "class AB_F_UM<int,int,32>", AB_F_UM<int, int, 32>) \
  X(1, 1, "class AB_F_UM<int,int,64>", AB_F_UM<int, int, 64>) \
  X(1, 1, "class AB_F_UM<void * __ptr64,void * __ptr64,64>", AB_F_UM<void*, void*, 64>) \
  X(1, 1, "class AB_F_UM<double,double,3>", AB_F_UM<double, double, 3>) \
  X(0, 1, "ZKArrayBasicFixedUM<TYPE, ARG_TYPE, MAX_SIZE>::classZKArrayBasicFixedUM", AB_F_UM<double, double, 5>) \
  X(1, 1, "class AB_F_UM<double,double,6>", AB_F_UM<double, double, 6>) \
  X(1, 1, "class AB_F_UM<long double,long double,3>", AB_F_UM<long double, long double, 3>)

// Each element type here also has a row in the AB_UM list, but not the other way round: int64_t,
// the points, the SIdM pointer and the id pairs have no LAB_UM row. An instance outside the list,
// such as LAB_UM<int64_t, int64_t>, is not covered by the extern declarations, so a source that
// uses it compiles its own copy. The long double row stands beside the double row because the two
// are distinct types in C++ even on a platform that gives them the same size.
#define ZK_TEMPLATE_INSTANCES_LAB_UM(X) \
  X(1, 1, "class LAB_UM<int,int>", LAB_UM<int, int>) \
  X(1, 1, "class LAB_UM<char,char>", LAB_UM<char, char>) \
  X(1, 1, "class LAB_UM<int * __ptr64,int * __ptr64>", LAB_UM<int*, int*>) \
  X(1, 1, "class LAB_UM<float,float>", LAB_UM<float, float>) \
  X(1, 1, "class LAB_UM<void * __ptr64,void * __ptr64>", LAB_UM<void*, void*>) \
  X(1, 1, "class LAB_UM<double,double>", LAB_UM<double, double>) \
  X(1, 1, "class LAB_UM<double * __ptr64,double * __ptr64>", LAB_UM<double*, double*>) \
  X(1, 1, \
    "class LAB_UM<class ATL::CStringT<char,class StrTraitMFC_DLL<char," \
    "class ATL::ChTraitsCRT<char> > > * __ptr64,class ATL::CStringT<char,class StrTraitMFC_DLL<char," \
    "class ATL::ChTraitsCRT<char> > > * __ptr64>", \
    LAB_UM<CString*, CString*>) \
  X(1, 1, "class LAB_UM<class ZKComplex,class ZKComplex>", LAB_UM<ZKComplex, ZKComplex>) \
  X(1, 1, "class LAB_UM<long double,long double>", LAB_UM<long double, long double>) \
  X(1, 1, "class LAB_UM<unsigned int,unsigned int>", LAB_UM<unsigned int, unsigned int>) \
  X(1, 1, \
    "class LAB_UM<struct CRuntimeClass * __ptr64,struct CRuntimeClass * __ptr64>", \
    LAB_UM<CRuntimeClass*, CRuntimeClass*>) \
  X(1, 1, \
    "class LAB_UM<class ATL::CStringT<char,class StrTraitMFC_DLL<char," \
    "class ATL::ChTraitsCRT<char> > > const * __ptr64,class ATL::CStringT<char," \
    "class StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > > const * __ptr64>", \
    LAB_UM<const CString*, const CString*>) \
  X(1, 1, "class LAB_UM<unsigned __int64,unsigned __int64>", LAB_UM<uint64_t, uint64_t>)

// The second argument is a reference to the element type and is part of the class: AO_UM<CString,
// CString&> and AO_UM<CString, CString> would be two different instances. Long names are split
// into adjacent string literals, which the compiler joins. A comma at a split belongs inside the
// quotes, as part of the name; outside them it would end the macro argument and push the rest of
// the name into the type. Arrays nest, up to three AO_UM levels around AB_UM<int, int> in the last
// row, and each level repeats the full inner type twice.
#define ZK_TEMPLATE_INSTANCES_AO_UM(X) \
  X(1, 1, \
    "class AO_UM<class ATL::CStringT<char,class StrTraitMFC_DLL<char," \
    "class ATL::ChTraitsCRT<char> > >,class ATL::CStringT<char,class StrTraitMFC_DLL<char," \
    "class ATL::ChTraitsCRT<char> > > & __ptr64>", \
    AO_UM<CString, CString&>) \
  X(1, 1, "class AO_UM<class SIdC<int,int>,class SIdC<int,int> & __ptr64>", AO_UM<SIdC<int, int>, SIdC<int, int>&>) \
  X(1, 1, \
    "class AO_UM<class AB_UM<int,int>,class AB_UM<int,int> & __ptr64>", \
    AO_UM<AB_UM<int, int>, AB_UM<int, int>&>) \
  X(1, 1, \
    "class AO_UM<class ZKInterval<int>,class ZKInterval<int> & __ptr64>", \
    AO_UM<ZKInterval<int>, ZKInterval<int>&>) \
  X(1, 1, \
    "class AO_UM<class Op_UM<class ZKObject * __ptr64>," \
    "class Op_UM<class ZKObject * __ptr64> & __ptr64>", \
    AO_UM<Op_UM<ZKObject*>, Op_UM<ZKObject*>&>) \
  X(1, 1, \
    "class AO_UM<class ZKIdsMapUM<int,int>,class ZKIdsMapUM<int,int> & __ptr64>", \
    AO_UM<ZKIdsMapUM<int, int>, ZKIdsMapUM<int, int>&>) \
  X(1, 1, \
    "class AO_UM<class ZKIntervalHeap<int>,class ZKIntervalHeap<int> & __ptr64>", \
    AO_UM<ZKIntervalHeap<int>, ZKIntervalHeap<int>&>) \
  X(1, 1, \
    "class AO_UM<class AB_UM<double,double>,class AB_UM<double,double> & __ptr64>", \
    AO_UM<AB_UM<double, double>, AB_UM<double, double>&>) \
  X(1, 1, \
    "class AO_UM<class ZKSmartIdInterval<int>,class ZKSmartIdInterval<int> & __ptr64>", \
    AO_UM<ZKSmartIdInterval<int>, ZKSmartIdInterval<int>&>) \
  X(1, 1, \
    "class AO_UM<class AO_UM<class ATL::CStringT<char,class StrTraitMFC_DLL<char," \
    "class ATL::ChTraitsCRT<char> > >,class ATL::CStringT<char,class StrTraitMFC_DLL<char," \
    "class ATL::ChTraitsCRT<char> > > & __ptr64>,class AO_UM<class ATL::CStringT<char," \
    "class StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > >,class ATL::CStringT<char," \
    "class StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > > & __ptr64> & __ptr64>", \
    AO_UM<AO_UM<CString, CString&>, AO_UM<CString, CString&>&>) \
  X(1, 1, \
    "class AO_UM<class Op_UM<class ZKModuleStateData * __ptr64>," \
    "class Op_UM<class ZKModuleStateData * __ptr64> & __ptr64>", \
    AO_UM<Op_UM<ZKModuleStateData*>, Op_UM<ZKModuleStateData*>&>) \
  X(1, 1, \
    "class AO_UM<class ZKIdsMapUM<double,double>,class ZKIdsMapUM<double,double> & __ptr64>", \
    AO_UM<ZKIdsMapUM<double, double>, ZKIdsMapUM<double, double>&>) \
  X(1, 1, \
    "class AO_UM<class AB_UM<class ZKPoint2D,class ZKPoint2D>,class AB_UM<class ZKPoint2D," \
    "class ZKPoint2D> & __ptr64>", \
    AO_UM<AB_UM<ZKPoint2D, ZKPoint2D>, AB_UM<ZKPoint2D, ZKPoint2D>&>) \
  X(1, 1, \
    "class AO_UM<class AB_UM<class ZKPoint3D,class ZKPoint3D>,class AB_UM<class ZKPoint3D," \
    "class ZKPoint3D> & __ptr64>", \
    AO_UM<AB_UM<ZKPoint3D, ZKPoint3D>, AB_UM<ZKPoint3D, ZKPoint3D>&>) \
  X(1, 1, \
    "class AO_UM<class ZKSmartIdIntervalHeap<int>,class ZKSmartIdIntervalHeap<int> & __ptr64>", \
    AO_UM<ZKSmartIdIntervalHeap<int>, ZKSmartIdIntervalHeap<int>&>) \
  X(1, 1, \
    "class AO_UM<class AB_UM<unsigned int,unsigned int>,class AB_UM<unsigned int," \
    "unsigned int> & __ptr64>", \
    AO_UM<AB_UM<unsigned int, unsigned int>, AB_UM<unsigned int, unsigned int>&>) \
  X(1, 1, \
    "class AO_UM<class AO_UM<class AB_UM<int,int>,class AB_UM<int,int> & __ptr64>," \
    "class AO_UM<class AB_UM<int,int>,class AB_UM<int,int> & __ptr64> & __ptr64>", \
    AO_UM<AO_UM<AB_UM<int, int>, AB_UM<int, int>&>, AO_UM<AB_UM<int, int>, AB_UM<int, int>&>&>) \
  X(1, 1, \
    "class AO_UM<class AO_UM<class AB_UM<double,double>,class AB_UM<double,double> & __ptr64>," \
    "class AO_UM<class AB_UM<double,double>,class AB_UM<double,double> & __ptr64> & __ptr64>", \
    AO_UM<AO_UM<AB_UM<double, double>, AB_UM<double, double>&>, AO_UM<AB_UM<double, double>, AB_UM<double, double>&>&>) \
  X(1, 1, \
    "class AO_UM<class AO_UM<class AB_UM<class ZKPoint2D,class ZKPoint2D>," \
    "class AB_UM<class ZKPoint2D,class ZKPoint2D> & __ptr64>,class AO_UM<class AB_UM<class ZKPoint2D," \
    "class ZKPoint2D>,class AB_UM<class ZKPoint2D,class ZKPoint2D> & __ptr64> & __ptr64>", \
    AO_UM<AO_UM<AB_UM<ZKPoint2D, ZKPoint2D>, AB_UM<ZKPoint2D, ZKPoint2D>&>, AO_UM<AB_UM<ZKPoint2D, ZKPoint2D>, AB_UM<ZKPoint2D, ZKPoint2D>&>&>) \
  X(1, 1, \
    "class AO_UM<class AO_UM<class AB_UM<class ZKPoint3D,class ZKPoint3D>," \
    "class AB_UM<class ZKPoint3D,class ZKPoint3D> & __ptr64>,class AO_UM<class AB_UM<class ZKPoint3D," \
    "class ZKPoint3D>,class AB_UM<class ZKPoint3D,class ZKPoint3D> & __ptr64> & __ptr64>", \
    AO_UM<AO_UM<AB_UM<ZKPoint3D, ZKPoint3D>, AB_UM<ZKPoint3D, ZKPoint3D>&>, AO_UM<AB_UM<ZKPoint3D, ZKPoint3D>, AB_UM<ZKPoint3D, ZKPoint3D>&>&>) \
  X(1, 1, \
    "class AO_UM<class ZKIdsMapUM<class ZKMasterSlavePair<int,int>,class ZKMasterSlavePair<int," \
    "int> >,class ZKIdsMapUM<class ZKMasterSlavePair<int,int>,class ZKMasterSlavePair<int," \
    "int> > & __ptr64>", \
    AO_UM<ZKIdsMapUM<ZKMasterSlavePair<int, int>, ZKMasterSlavePair<int, int>>, ZKIdsMapUM<ZKMasterSlavePair<int, int>, ZKMasterSlavePair<int, int>>&>) \
  X(1, 1, \
    "class AO_UM<class ZKIdsMapUM<class ZKMasterMasterPair<int,int>,class ZKMasterMasterPair<int," \
    "int> >,class ZKIdsMapUM<class ZKMasterMasterPair<int,int>,class ZKMasterMasterPair<int," \
    "int> > & __ptr64>", \
    AO_UM<ZKIdsMapUM<ZKMasterMasterPair<int, int>, ZKMasterMasterPair<int, int>>, ZKIdsMapUM<ZKMasterMasterPair<int, int>, ZKMasterMasterPair<int, int>>&>) \
  X(1, 1, \
    "class AO_UM<class ZKIdsMapUM<class ZKMasterSlavePair<int,double>,class ZKMasterSlavePair<int," \
    "double> >,class ZKIdsMapUM<class ZKMasterSlavePair<int,double>,class ZKMasterSlavePair<int," \
    "double> > & __ptr64>", \
    AO_UM<ZKIdsMapUM<ZKMasterSlavePair<int, double>, ZKMasterSlavePair<int, double>>, ZKIdsMapUM<ZKMasterSlavePair<int, double>, ZKMasterSlavePair<int, double>>&>) \
  X(1, 1, \
    "class AO_UM<class AO_UM<class AB_UM<unsigned int,unsigned int>,class AB_UM<unsigned int," \
    "unsigned int> & __ptr64>,class AO_UM<class AB_UM<unsigned int,unsigned int>," \
    "class AB_UM<unsigned int,unsigned int> & __ptr64> & __ptr64>", \
    AO_UM<AO_UM<AB_UM<unsigned int, unsigned int>, AB_UM<unsigned int, unsigned int>&>, AO_UM<AB_UM<unsigned int, unsigned int>, AB_UM<unsigned int, unsigned int>&>&>) \
  X(1, 1, \
    "class AO_UM<class ZKIdsMapUM<class ZKMasterMasterPair<int,double>,class ZKMasterMasterPair<int," \
    "double> >,class ZKIdsMapUM<class ZKMasterMasterPair<int,double>,class ZKMasterMasterPair<int," \
    "double> > & __ptr64>", \
    AO_UM<ZKIdsMapUM<ZKMasterMasterPair<int, double>, ZKMasterMasterPair<int, double>>, ZKIdsMapUM<ZKMasterMasterPair<int, double>, ZKMasterMasterPair<int, double>>&>) \
  X(1, 1, \
    "class AO_UM<class AO_UM<class AO_UM<class AB_UM<int,int>,class AB_UM<int,int> & __ptr64>," \
    "class AO_UM<class AB_UM<int,int>,class AB_UM<int,int> & __ptr64> & __ptr64>," \
    "class AO_UM<class AO_UM<class AB_UM<int,int>,class AB_UM<int,int> & __ptr64>," \
    "class AO_UM<class AB_UM<int,int>,class AB_UM<int,int> & __ptr64> & __ptr64> & __ptr64>", \
    AO_UM<AO_UM<AO_UM<AB_UM<int, int>, AB_UM<int, int>&>, AO_UM<AB_UM<int, int>, AB_UM<int, int>&>&>, AO_UM<AO_UM<AB_UM<int, int>, AB_UM<int, int>&>, AO_UM<AB_UM<int, int>, AB_UM<int, int>&>&>&>)

// This family has schema 2, unlike the arrays with 1 and the id maps with 3. The template argument
// is the pointer type itself, so the star belongs in both the name and the type. Op_UM<ZKObject*>
// is the instance that ZKSharedNote keeps as its holder, and the first two rows are also the
// element types of the AOp_UM list.
#define ZK_TEMPLATE_INSTANCES_Op_UM(X) \
  X(1, 2, "class Op_UM<class ZKObject * __ptr64>", Op_UM<ZKObject*>) \
  X(1, 2, "class Op_UM<class ZKModuleStateData * __ptr64>", Op_UM<ZKModuleStateData*>) \
  X(1, 2, "class Op_UM<class ZKIdsMapUM<int,int> * __ptr64>", Op_UM<ZKIdsMapUM<int, int>*>) \
  X(1, 2, "class Op_UM<class ZKSmartIdBase<int,int> * __ptr64>", Op_UM<ZKSmartIdBase<int, int>*>) \
  X(1, 2, "class Op_UM<class ZKIdsMapUM<double,double> * __ptr64>", Op_UM<ZKIdsMapUM<double, double>*>) \
  X(1, 2, \
    "class Op_UM<class ZKIdsObjectMapUM<class ATL::CStringT<char,class StrTraitMFC_DLL<char," \
    "class ATL::ChTraitsCRT<char> > >,class ATL::CStringT<char,class StrTraitMFC_DLL<char," \
    "class ATL::ChTraitsCRT<char> > > & __ptr64> * __ptr64>", \
    Op_UM<ZKIdsObjectMapUM<CString, CString&>*>)

// Both element types also appear as elements in the AO_UM list. AOp_UM over the same element is
// nevertheless a class of its own, with its own name and record, so a row in one list does not
// stand in for the row in the other. The ZKObject row is the heap type that one of the per-thread
// containers below is built on.
#define ZK_TEMPLATE_INSTANCES_AOp_UM(X) \
  X(1, 1, \
    "class AOp_UM<class Op_UM<class ZKObject * __ptr64>," \
    "class Op_UM<class ZKObject * __ptr64> & __ptr64>", \
    AOp_UM<Op_UM<ZKObject*>, Op_UM<ZKObject*>&>) \
  X(1, 1, \
    "class AOp_UM<class Op_UM<class ZKModuleStateData * __ptr64>," \
    "class Op_UM<class ZKModuleStateData * __ptr64> & __ptr64>", \
    AOp_UM<Op_UM<ZKModuleStateData*>, Op_UM<ZKModuleStateData*>&>)

// Each element type here also has a row in the AB_UM list. The master-slave and the master-master
// pair of the same two types are different classes, so ZKMasterSlavePair<int, double> and
// ZKMasterMasterPair<int, double> need a row each, and so does each order of the two types that is
// in use. The row for ZKMasterSlavePair<int, void*> is the base class of the owning map at the end
// of this header.
#define ZK_TEMPLATE_INSTANCES_IDS_MAP(X) \
  X(1, 3, "class ZKIdsMapUM<int,int>", ZKIdsMapUM<int, int>) \
  X(1, 3, "class ZKIdsMapUM<int * __ptr64,int * __ptr64>", ZKIdsMapUM<int*, int*>) \
  X(1, 3, "class ZKIdsMapUM<double,double>", ZKIdsMapUM<double, double>) \
  X(1, 3, "class ZKIdsMapUM<__int64,__int64>", ZKIdsMapUM<int64_t, int64_t>) \
  X(1, 3, "class ZKIdsMapUM<unsigned int,unsigned int>", ZKIdsMapUM<unsigned int, unsigned int>) \
  X(1, 3, "class ZKIdsMapUM<unsigned __int64,unsigned __int64>", ZKIdsMapUM<uint64_t, uint64_t>) \
  X(1, 3, \
    "class ZKIdsMapUM<class ZKMasterSlavePair<int,int>,class ZKMasterSlavePair<int,int> >", \
    ZKIdsMapUM<ZKMasterSlavePair<int, int>, ZKMasterSlavePair<int, int>>) \
  X(1, 3, \
    "class ZKIdsMapUM<class ZKMasterMasterPair<int,int>,class ZKMasterMasterPair<int,int> >", \
    ZKIdsMapUM<ZKMasterMasterPair<int, int>, ZKMasterMasterPair<int, int>>) \
  X(1, 3, \
    "class ZKIdsMapUM<class ZKMasterSlavePair<int,void * __ptr64>,class ZKMasterSlavePair<int," \
    "void * __ptr64> >", \
    ZKIdsMapUM<ZKMasterSlavePair<int, void*>, ZKMasterSlavePair<int, void*>>) \
  X(1, 3, \
    "class ZKIdsMapUM<class ZKMasterSlavePair<void * __ptr64,int>," \
    "class ZKMasterSlavePair<void * __ptr64,int> >", \
    ZKIdsMapUM<ZKMasterSlavePair<void*, int>, ZKMasterSlavePair<void*, int>>) \
  X(1, 3, \
    "class ZKIdsMapUM<class ZKMasterSlavePair<int,double>,class ZKMasterSlavePair<int,double> >", \
    ZKIdsMapUM<ZKMasterSlavePair<int, double>, ZKMasterSlavePair<int, double>>) \
  X(1, 3, \
    "class ZKIdsMapUM<class ZKMasterMasterPair<double,int>,class ZKMasterMasterPair<double,int> >", \
    ZKIdsMapUM<ZKMasterMasterPair<double, int>, ZKMasterMasterPair<double, int>>) \
  X(1, 3, \
    "class ZKIdsMapUM<class ZKMasterMasterPair<int,double>,class ZKMasterMasterPair<int,double> >", \
    ZKIdsMapUM<ZKMasterMasterPair<int, double>, ZKMasterMasterPair<int, double>>) \
  X(1, 3, \
    "class ZKIdsMapUM<class ZKMasterSlavePair<int,unsigned int>,class ZKMasterSlavePair<int," \
    "unsigned int> >", \
    ZKIdsMapUM<ZKMasterSlavePair<int, unsigned int>, ZKMasterSlavePair<int, unsigned int>>) \
  X(1, 3, \
    "class ZKIdsMapUM<class ZKMasterSlavePair<unsigned int,int>,class ZKMasterSlavePair<unsigned int," \
    "int> >", \
    ZKIdsMapUM<ZKMasterSlavePair<unsigned int, int>, ZKMasterSlavePair<unsigned int, int>>) \
  X(1, 3, \
    "class ZKIdsMapUM<class ZKMasterMasterPair<int,unsigned int>,class ZKMasterMasterPair<int," \
    "unsigned int> >", \
    ZKIdsMapUM<ZKMasterMasterPair<int, unsigned int>, ZKMasterMasterPair<int, unsigned int>>) \
  X(1, 3, \
    "class ZKIdsMapUM<class ZKMasterMasterPair<unsigned int,int>," \
    "class ZKMasterMasterPair<unsigned int,int> >", \
    ZKIdsMapUM<ZKMasterMasterPair<unsigned int, int>, ZKMasterMasterPair<unsigned int, int>>) \
  X(1, 3, \
    "class ZKIdsMapUM<class ZKMasterSlavePair<char const * __ptr64,void * __ptr64>," \
    "class ZKMasterSlavePair<char const * __ptr64,void * __ptr64> >", \
    ZKIdsMapUM<ZKMasterSlavePair<const char*, void*>, ZKMasterSlavePair<const char*, void*>>) \
  X(1, 3, \
    "class ZKIdsMapUM<class ZKMasterSlavePair<char const * __ptr64,unsigned int>," \
    "class ZKMasterSlavePair<char const * __ptr64,unsigned int> >", \
    ZKIdsMapUM<ZKMasterSlavePair<const char*, unsigned int>, ZKMasterSlavePair<const char*, unsigned int>>) \
  X(1, 3, \
    "class ZKIdsMapUM<class ZKMasterMasterPair<char const * __ptr64,unsigned int>," \
    "class ZKMasterMasterPair<char const * __ptr64,unsigned int> >", \
    ZKIdsMapUM<ZKMasterMasterPair<const char*, unsigned int>, ZKMasterMasterPair<const char*, unsigned int>>)

// The size 5 is again part of the type, so a map of another size would need its own row. Unlike
// the AB_F_UM rows of the same element types and size, these two are registered under their full
// names, which tell int from double.
#define ZK_TEMPLATE_INSTANCES_IDS_MAP_FIXED(X) \
  X(1, 3, "class ZKIdsMapFixedUM<int,int,5>", ZKIdsMapFixedUM<int, int, 5>) \
  X(1, 3, "class ZKIdsMapFixedUM<double,double,5>", ZKIdsMapFixedUM<double, double, 5>)

// The elements are class objects handed over by reference, and each of the four element types also
// has a row in the AO_UM list. The CString map is the class that the last Op_UM row points to, so
// the spelling of its arguments has to agree in both places: a difference there would name another
// class.
#define ZK_TEMPLATE_INSTANCES_IDS_OBJECT_MAP(X) \
  X(1, 3, \
    "class ZKIdsObjectMapUM<class ATL::CStringT<char,class StrTraitMFC_DLL<char," \
    "class ATL::ChTraitsCRT<char> > >,class ATL::CStringT<char,class StrTraitMFC_DLL<char," \
    "class ATL::ChTraitsCRT<char> > > & __ptr64>", \
    ZKIdsObjectMapUM<CString, CString&>) \
  X(1, 3, \
    "class ZKIdsObjectMapUM<class SIdC<int,int>,class SIdC<int,int> & __ptr64>", \
    ZKIdsObjectMapUM<SIdC<int, int>, SIdC<int, int>&>) \
  X(1, 3, \
    "class ZKIdsObjectMapUM<class AB_UM<int,int>,class AB_UM<int,int> & __ptr64>", \
    ZKIdsObjectMapUM<AB_UM<int, int>, AB_UM<int, int>&>) \
  X(1, 3, \
    "class ZKIdsObjectMapUM<class AB_UM<double,double>,class AB_UM<double,double> & __ptr64>", \
    ZKIdsObjectMapUM<AB_UM<double, double>, AB_UM<double, double>&>)

// Intervals, their products and arrays of products.
#define ZK_TEMPLATE_INSTANCES_INTERVAL(X) \
  X(0, 1, "ZKInterval<TYPE>::classZKInterval", ZKInterval<int>) \
  X(0, 1, "ZKInterval<TYPE>::classZKInterval", ZKInterval<double>) \
  X(1, 1, "class ZKIntervalHeap<int>", ZKIntervalHeap<int>) \
  X(1, 1, "class ZKArrayIntervalHeap<int>", ZKArrayIntervalHeap<int>) \
  X(0, 1, "ZKSmartIdInterval<TYPE>::classZKSmartIdInterval", ZKSmartIdInterval<int>) \
  X(1, 1, "class ZKSmartIdIntervalHeap<int>", ZKSmartIdIntervalHeap<int>) \
  X(1, 1, "class ZKArraySmartIdIntervalHeap<int>", ZKArraySmartIdIntervalHeap<int>)

// This list is expanded into extern declarations below, while the list for SIdM is not.
// ZKSmartIdBase<int, int> is also the class that one of the Op_UM rows points to, and SIdC<int,
// int> is the element of an AO_UM row and of an object map row.
#define ZK_TEMPLATE_INSTANCES_SMART_ID_CELL(X) \
  X(1, 1, "class ZKSmartIdBase<int,int>", ZKSmartIdBase<int, int>) \
  X(1, 1, "class SIdC<int,int>", SIdC<int, int>)

// A list with a single row still follows the common X form, so the catalogue can treat this family
// like the others. It is left out of the extern block below because the header of the map declares
// the instance itself.
#define ZK_TEMPLATE_INSTANCES_SMART_IDS_MAP(X) \
  X(1, 1, "class SIdM<int,int>", SIdM<int, int>)
// clang-format on

// One row of the catalogue.
struct ZKTemplateInstance {
  // The row holds the function and not its result, so building the table calls nothing; the class
  // record is obtained when a reader of the table calls record(). The function takes no object,
  // which is why a static member function fits this plain pointer type.
  CRuntimeClass* (*record)();  // the instance's GetThisClass
  // The text is a plain pointer that the row does not own; the lists supply string literals, which
  // live as long as the module that holds them. It is no unique key: the ZKInterval rows for int
  // and double carry the same generic text. Compare the records to tell two rows apart.
  const char* name;
  // The number is the same for all rows of a family: 2 for Op_UM, 3 for the three id map families
  // and 1 for the others. MFC uses a class's schema number to check stored objects against the
  // class that reads them, so a changed number matters to archives that were already written.
  UINT schema;
  // Holds 1 or 0 as a flag. The value is 0 for two AB_F_UM rows and three rows of the interval
  // list; code that walks the catalogue to name or enter records has to test it, since the
  // catalogue contains those rows as well.
  int registered;
};

// Every instance of the lists above, family by family in list order.
std::span<const ZKTemplateInstance> zk_template_instances();

// ---------------------------------------------------------------------------------
// Explicit-instantiation declarations: code that includes this header uses the
// library's instances. The interval family and the smart-ids map are declared by their
// own headers.

#define ZK_EXTERN_TEMPLATE_INSTANCE(registered, schema, name, ...) extern template class __VA_ARGS__;
// Each row turns into one declaration; the first gives extern template class AB_UM<int, int>; and
// the registered, schema and name arguments are dropped. The type is taken as variadic because the
// preprocessor splits AB_UM<int, int> at its comma, and __VA_ARGS__ puts the pieces back together.
// Such a declaration keeps the including source from generating the non-inline members, so each
// row also needs a matching explicit instantiation in the library, or the program fails to link. A
// row added to one of these lists is declared here without further edits.
ZK_TEMPLATE_INSTANCES_AB_UM(ZK_EXTERN_TEMPLATE_INSTANCE)
ZK_TEMPLATE_INSTANCES_AB_F_UM(ZK_EXTERN_TEMPLATE_INSTANCE)
ZK_TEMPLATE_INSTANCES_LAB_UM(ZK_EXTERN_TEMPLATE_INSTANCE)
ZK_TEMPLATE_INSTANCES_AO_UM(ZK_EXTERN_TEMPLATE_INSTANCE)
ZK_TEMPLATE_INSTANCES_Op_UM(ZK_EXTERN_TEMPLATE_INSTANCE)
ZK_TEMPLATE_INSTANCES_AOp_UM(ZK_EXTERN_TEMPLATE_INSTANCE)
ZK_TEMPLATE_INSTANCES_IDS_MAP(ZK_EXTERN_TEMPLATE_INSTANCE)
ZK_TEMPLATE_INSTANCES_IDS_MAP_FIXED(ZK_EXTERN_TEMPLATE_INSTANCE)
ZK_TEMPLATE_INSTANCES_IDS_OBJECT_MAP(ZK_EXTERN_TEMPLATE_INSTANCE)
ZK_TEMPLATE_INSTANCES_SMART_ID_CELL(ZK_EXTERN_TEMPLATE_INSTANCE)
#undef ZK_EXTERN_TEMPLATE_INSTANCE

// The per-thread containers of the three process-wide heaps (no class records).
extern template class ZKThreadContainer<AB_UM<int, int>>;
// These containers are declared by hand because the X lists describe class records, with a name
// and a schema, and there is none to describe here. The heap type inside has its own row in the
// AB_UM list, and that row does not cover the container: extern declarations apply to exactly the
// class they name.
extern template class ZKThreadContainer<AB_UM<void*, void*>>;
// The reference in the second argument is part of the type and must match the AOp_UM row exactly.
// A container spelled without it would be another class, outside this declaration, and its
// per-thread data would be separate from that of this one.
extern template class ZKThreadContainer<AOp_UM<Op_UM<ZKObject*>, Op_UM<ZKObject*>&>>;

// ---------------------------------------------------------------------------------
// Id map and basic array of (int, pointer) entries that own the objects their values
// point to: every value is null or a heap ZKObject (deleted through its virtual
// destructor), and no two maps hold the same object. Copies are deep: each object is
// copied through its own copy factory, so a copy never shares an object with its source.
// Loading an archive keeps the keys but not the values, whose addresses belong to the
// process that wrote them. Neither class has a class record of its own.

class ZKIntZKVoidPtrPairHeapWithDtor
    : public AB_UM<ZKMasterSlavePair<int, void*>, ZKMasterSlavePair<int, void*>> {
 public:
  // Declaring the copy constructor suppresses the implicit default constructor, so it is asked for
  // explicitly. A new array has no entries and therefore owns no objects.
  ZKIntZKVoidPtrPairHeapWithDtor() = default;
  // The base class sees the values as bare void pointers and knows nothing of ownership, so the
  // implicit copy would not do. An entry (7, p) of the source becomes (7, q), where q is a new
  // object made by the factory of the object at p. Source and copy can then be destroyed in either
  // order without deleting an object twice.
  ZKIntZKVoidPtrPairHeapWithDtor(const ZKIntZKVoidPtrPairHeapWithDtor& src);
  // The derived destructor runs before that of the base, so the entries can still be read while
  // their objects are deleted. A value must have been stored as a ZKObject pointer converted to
  // void*: the way back from void* is valid only to the type it came from, and a pointer to a
  // derived class may hold a different address when that class has several bases. The object must
  // come from new and have no other owner.
  ~ZKIntZKVoidPtrPairHeapWithDtor() override;

  // The objects that the target held before the call have no other owner, so the assignment is the
  // last place where they can be released. On self-assignment the objects to copy and the objects
  // to release are the same ones, which makes the order of the two steps matter in the definition.
  // Declaring this operator also hides the assignment operators of the base, which is one reason
  // why the ZKObject overload is declared again here.
  ZKIntZKVoidPtrPairHeapWithDtor& operator=(const ZKIntZKVoidPtrPairHeapWithDtor& src);
  // The argument must be of this class (std::bad_cast otherwise).
  ZKObject& operator=(const ZKObject& src) override;
  // Copies an object that is known only as a ZKObject. It is static so that its address can be
  // passed around as a plain function pointer. The result is a new heap object that belongs to the
  // caller, which is what lets an owning array or map keep such a result as a value.
  static ZKObject* copy_constructor(const ZKObject& src);
  // The virtual call picks the factory by the real class of the object: code that has only a
  // ZKObject reference asks it for this pointer and then passes the same object to the function. A
  // class derived from this one must override both this method and the factory, or copying its
  // objects would yield plain objects of this class without the derived part.
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override { return &copy_constructor; }

  // An entry written as (7, address) comes back as (7, null), because that address means nothing
  // in the reading process and the destructor would otherwise delete it. Code that loads an
  // archive has to supply the objects again, under the kept keys, before it uses the values. Since
  // the class has no record of its own, the MFC run-time class information of such an object is
  // that of its base and does not reveal that the values are owned.
  void Serialize(CArchive& ar) override;
};

// The map counterpart of the array above, with the same ownership rules on top of an id map. The
// key is the int of the pair and the value is the void pointer. Neither owning class derives from
// the other, so assigning an array to a map through ZKObject references ends in std::bad_cast and
// not in a conversion.
class ZKIntZKVoidPtrPairIdsMapWithDTor
    : public ZKIdsMapUM<ZKMasterSlavePair<int, void*>, ZKMasterSlavePair<int, void*>> {
 public:
  // An empty map has no values to delete, so the members of the base need no further setup.
  ZKIntZKVoidPtrPairIdsMapWithDTor() = default;
  // Keys are taken over as they are, and only the values change: a map with 3 -> p and 5 -> null
  // gives a copy with 3 -> q and 5 -> null, q being a new object. Each copied object has to supply
  // a factory for its own real class, or the copy would hold an object of a different class under
  // the same key.
  ZKIntZKVoidPtrPairIdsMapWithDTor(const ZKIntZKVoidPtrPairIdsMapWithDTor& src);
  // The values are deleted here because the base destructor handles pairs of int and void pointer
  // and has no type through which it could destroy the objects. Pointers to values that other code
  // took from the map are invalid from this point on.
  ~ZKIntZKVoidPtrPairIdsMapWithDTor() override;

  // The static type of the argument selects the overload. An argument declared as this class comes
  // here, with no check at run time; one declared as the plain base map goes to the ZKObject
  // overload, which accepts it only if the object really is of this class. A plain map is refused
  // there, since its values carry no promise of being owned heap objects.
  ZKIntZKVoidPtrPairIdsMapWithDTor& operator=(const ZKIntZKVoidPtrPairIdsMapWithDTor& src);
  // The argument must be of this class (std::bad_cast otherwise).
  ZKObject& operator=(const ZKObject& src) override;
  // Takes the general ZKObject type because its signature has to match the common factory pointer
  // type, whatever the class. The copy has its own objects, so the caller may delete it or keep it
  // independently of the source.
  static ZKObject* copy_constructor(const ZKObject& src);
  // With this override an owning map can itself be a value in another owning map or array: the
  // outer copy asks the inner map for its factory and gets a deep copy with its objects, and not a
  // plain base map that holds the same pointers.
  ZKCopyConstructorPtr get_copy_constructor_ptr() const override { return &copy_constructor; }

  // The override covers both directions of the archive, as is usual in MFC, but only loading needs
  // special treatment of the values. A map that was saved and loaded again has the same keys,
  // while a lookup of a key gives a null value until the caller has put a new object there, so a
  // found key does not prove that there is an object.
  void Serialize(CArchive& ar) override;
};
