// Registered names of this library's object-array, owning-pointer and owning-pointer
// array instances, entered in the library's class list at load.
#include "MFC/ZKArrayBasicUM_Impl.h"
#include "MFC/ZKArrayObjectPtrUM_Impl.h"
#include "MFC/ZKArrayObjectUM_Impl.h"
#include "MFC/ZKModuleStateData.h"
#include "MFC/ZKObjectPtrUM_ComDef.h"

#define ZK_CSTRING_NAME "class ATL::CStringT<char,class StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > >"

typedef AO_UM<CString, CString&> ZKStringArray;
typedef AO_UM<AB_UM<int, int>, AB_UM<int, int>&> ZKIntArrays;
typedef AO_UM<AB_UM<unsigned int, unsigned int>, AB_UM<unsigned int, unsigned int>&> ZKUIntArrays;
typedef AO_UM<AB_UM<double, double>, AB_UM<double, double>&> ZKRealArrays;

IMPLEMENT_TEMPLATE_CLASS_NAME("class Op_UM<class ZKObject * __ptr64>", Op_UM<ZKObject*>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class Op_UM<class ZKModuleStateData * __ptr64>", Op_UM<ZKModuleStateData*>)
IMPLEMENT_TEMPLATE_CLASS_NAME(
    "class AO_UM<class Op_UM<class ZKObject * __ptr64>,class Op_UM<class ZKObject * __ptr64> & __ptr64>",
    AO_UM<Op_UM<ZKObject*>, Op_UM<ZKObject*>&>)
IMPLEMENT_TEMPLATE_CLASS_NAME(
    "class AOp_UM<class Op_UM<class ZKObject * __ptr64>,class Op_UM<class ZKObject * __ptr64> & __ptr64>",
    AOp_UM<Op_UM<ZKObject*>, Op_UM<ZKObject*>&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class AO_UM<class Op_UM<class ZKModuleStateData * __ptr64>,class Op_UM<class "
                              "ZKModuleStateData * __ptr64> & __ptr64>",
                              AO_UM<Op_UM<ZKModuleStateData*>, Op_UM<ZKModuleStateData*>&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class AOp_UM<class Op_UM<class ZKModuleStateData * __ptr64>,class Op_UM<class "
                              "ZKModuleStateData * __ptr64> & __ptr64>",
                              AOp_UM<Op_UM<ZKModuleStateData*>, Op_UM<ZKModuleStateData*>&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class AO_UM<" ZK_CSTRING_NAME "," ZK_CSTRING_NAME " & __ptr64>", ZKStringArray)
IMPLEMENT_TEMPLATE_CLASS_NAME("class AO_UM<class AO_UM<" ZK_CSTRING_NAME "," ZK_CSTRING_NAME
                              " & __ptr64>,class AO_UM<" ZK_CSTRING_NAME "," ZK_CSTRING_NAME " & __ptr64> & __ptr64>",
                              AO_UM<ZKStringArray, ZKStringArray&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class AO_UM<class AB_UM<int,int>,class AB_UM<int,int> & __ptr64>", ZKIntArrays)
IMPLEMENT_TEMPLATE_CLASS_NAME(
    "class AO_UM<class AB_UM<unsigned int,unsigned int>,class AB_UM<unsigned int,unsigned int> & __ptr64>",
    ZKUIntArrays)
IMPLEMENT_TEMPLATE_CLASS_NAME("class AO_UM<class AB_UM<double,double>,class AB_UM<double,double> & __ptr64>",
                              ZKRealArrays)
IMPLEMENT_TEMPLATE_CLASS_NAME("class AO_UM<class AO_UM<class AB_UM<int,int>,class AB_UM<int,int> & __ptr64>,class "
                              "AO_UM<class AB_UM<int,int>,class AB_UM<int,int> & __ptr64> & __ptr64>",
                              AO_UM<ZKIntArrays, ZKIntArrays&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class AO_UM<class AO_UM<class AB_UM<unsigned int,unsigned int>,class AB_UM<unsigned "
                              "int,unsigned int> & __ptr64>,class AO_UM<class AB_UM<unsigned int,unsigned int>,class "
                              "AB_UM<unsigned int,unsigned int> & __ptr64> & __ptr64>",
                              AO_UM<ZKUIntArrays, ZKUIntArrays&>)
IMPLEMENT_TEMPLATE_CLASS_NAME("class AO_UM<class AO_UM<class AB_UM<double,double>,class AB_UM<double,double> & "
                              "__ptr64>,class AO_UM<class AB_UM<double,double>,class AB_UM<double,double> & __ptr64> & "
                              "__ptr64>",
                              AO_UM<ZKRealArrays, ZKRealArrays&>)
IMPLEMENT_TEMPLATE_CLASS_NAME(
    "class AO_UM<class AO_UM<class AO_UM<class AB_UM<int,int>,class AB_UM<int,int> & __ptr64>,class AO_UM<class "
    "AB_UM<int,int>,class AB_UM<int,int> & __ptr64> & __ptr64>,class AO_UM<class AO_UM<class AB_UM<int,int>,class "
    "AB_UM<int,int> & __ptr64>,class AO_UM<class AB_UM<int,int>,class AB_UM<int,int> & __ptr64> & __ptr64> & __ptr64>",
    AO_UM<AO_UM<ZKIntArrays, ZKIntArrays&>, AO_UM<ZKIntArrays, ZKIntArrays&>&>)
