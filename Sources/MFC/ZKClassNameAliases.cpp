// Alias tables of old class names. Table B is built from the rules by which the
// spellings changed (64-bit pointer and reference qualifiers, long smart-id
// spellings with member-function pointers), so each row follows one rule.
#include "ZKClassNameAliases.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {

// Old container and id-map names written by 32-bit builds: the current name has
// " __ptr64" after every " *" and " &".
const char* const kPointerQualifiedOldNames[] = {
    "class AO_UM<class AO_UM<class ATL::CStringT<char,class StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > >,class ATL::CStringT<char,class StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > > &>,class AO_UM<class ATL::CStringT<char,class StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > >,class ATL::CStringT<char,class StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > > &> &>",
    "class ZKIdsObjectMapUM<class ATL::CStringT<char,class StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > >,class ATL::CStringT<char,class StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > > &>",
    "class AO_UM<class ATL::CStringT<char,class StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > >,class ATL::CStringT<char,class StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > > &>",
    "class AB_UM<class SIdM<int,int> *,class SIdM<int,int> *>",
    "class ZKIdsObjectMapUM<class SIdC<int,int>,class SIdC<int,int> &>",
    "class AO_UM<class SIdC<int,int>,class SIdC<int,int> &>",
    "class AO_UM<class ZKSmartIdIntervalHeap<int>,class ZKSmartIdIntervalHeap<int> &>",
    "class AO_UM<class ZKSmartIdInterval<int>,class ZKSmartIdInterval<int> &>",
    "class Op_UM<class ZKSmartIdBase<int,int> *>",
    "class AO_UM<class AO_UM<class AB_UM<double,double>,class AB_UM<double,double> &>,class AO_UM<class AB_UM<double,double>,class AB_UM<double,double> &> &>",
    "class AO_UM<class AB_UM<double,double>,class AB_UM<double,double> &>",
    "class AOp_UM<class Op_UM<class ZKObject *>,class Op_UM<class ZKObject *> &>",
    "class AO_UM<class Op_UM<class ZKObject *>,class Op_UM<class ZKObject *> &>",
    "class Op_UM<class ZKObject *>",
    "class AO_UM<class Op_UM<class ZKModuleStateData *>,class Op_UM<class ZKModuleStateData *> &>",
    "class AOp_UM<class Op_UM<class ZKModuleStateData *>,class Op_UM<class ZKModuleStateData *> &>",
    "class Op_UM<class ZKModuleStateData *>",
    "class LAB_UM<void *,void *>",
    "class LAB_UM<double *,double *>",
    "class LAB_UM<int *,int *>",
    "class LAB_UM<struct CRuntimeClass *,struct CRuntimeClass *>",
    "class AO_UM<class ZKIdsMapUM<class ZKMasterSlavePair<int,double>,class ZKMasterSlavePair<int,double> >,class ZKIdsMapUM<class ZKMasterSlavePair<int,double>,class ZKMasterSlavePair<int,double> > &>",
    "class AO_UM<class ZKIdsMapUM<class ZKMasterSlavePair<int,int>,class ZKMasterSlavePair<int,int> >,class ZKIdsMapUM<class ZKMasterSlavePair<int,int>,class ZKMasterSlavePair<int,int> > &>",
    "class ZKIdsMapUM<class ZKMasterSlavePair<char const *,void *>,class ZKMasterSlavePair<char const *,void *> >",
    "class ZKIdsMapUM<class ZKMasterSlavePair<void *,int>,class ZKMasterSlavePair<void *,int> >",
    "class AB_UM<class ZKMasterSlavePair<char const *,void *>,class ZKMasterSlavePair<char const *,void *> >",
    "class AB_UM<class ZKMasterSlavePair<char const *,unsigned int>,class ZKMasterSlavePair<char const *,unsigned int> >",
    "class AB_UM<class ZKMasterSlavePair<void *,int>,class ZKMasterSlavePair<void *,int> >",
    "class ZKIdsMapUM<class ZKMasterSlavePair<int,void *>,class ZKMasterSlavePair<int,void *> >",
    "class AB_UM<class ZKMasterSlavePair<int,void *>,class ZKMasterSlavePair<int,void *> >",
    "class AO_UM<class ZKIdsMapUM<class ZKMasterMasterPair<int,double>,class ZKMasterMasterPair<int,double> >,class ZKIdsMapUM<class ZKMasterMasterPair<int,double>,class ZKMasterMasterPair<int,double> > &>",
    "class AO_UM<class ZKIdsMapUM<class ZKMasterMasterPair<int,int>,class ZKMasterMasterPair<int,int> >,class ZKIdsMapUM<class ZKMasterMasterPair<int,int>,class ZKMasterMasterPair<int,int> > &>",
    "class ZKIdsMapUM<class ZKMasterMasterPair<char const *,unsigned int>,class ZKMasterMasterPair<char const *,unsigned int> >",
    "class AB_UM<class ZKMasterMasterPair<char const *,unsigned int>,class ZKMasterMasterPair<char const *,unsigned int> >",
    "class AO_UM<class ZKIntervalHeap<int>,class ZKIntervalHeap<int> &>",
    "class AO_UM<class ZKInterval<int>,class ZKInterval<int> &>",
    "class AO_UM<class AO_UM<class AB_UM<unsigned int,unsigned int>,class AB_UM<unsigned int,unsigned int> &>,class AO_UM<class AB_UM<unsigned int,unsigned int>,class AB_UM<unsigned int,unsigned int> &> &>",
    "class AO_UM<class AB_UM<unsigned int,unsigned int>,class AB_UM<unsigned int,unsigned int> &>",
    "class AO_UM<class AO_UM<class AO_UM<class AB_UM<int,int>,class AB_UM<int,int> &>,class AO_UM<class AB_UM<int,int>,class AB_UM<int,int> &> &>,class AO_UM<class AO_UM<class AB_UM<int,int>,class AB_UM<int,int> &>,class AO_UM<class AB_UM<int,int>,class AB_UM<int,int> &> &> &>",
    "class AO_UM<class AO_UM<class AB_UM<int,int>,class AB_UM<int,int> &>,class AO_UM<class AB_UM<int,int>,class AB_UM<int,int> &> &>",
    "class AO_UM<class AB_UM<int,int>,class AB_UM<int,int> &>",
    "class AO_UM<class ZKIdsMapUM<double,double>,class ZKIdsMapUM<double,double> &>",
    "class AO_UM<class ZKIdsMapUM<int,int>,class ZKIdsMapUM<int,int> &>",
    "class ZKIdsObjectMapUM<class AB_UM<double,double>,class AB_UM<double,double> &>",
    "class ZKIdsObjectMapUM<class AB_UM<int,int>,class AB_UM<int,int> &>",
    "class ZKIdsMapUM<int *,int *>",
    "class Op_UM<class ZKIdsObjectMapUM<class ATL::CStringT<char,class StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > >,class ATL::CStringT<char,class StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > > &> *>",
    "class Op_UM<class ZKIdsMapUM<double,double> *>",
    "class Op_UM<class ZKIdsMapUM<int,int> *>",
    "class AB_UM<void *,void *>",
    "class AB_UM<double *,double *>",
    "class AB_UM<int *,int *>",
    "class AB_UM<class ATL::CStringT<char,class StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > > const *,class ATL::CStringT<char,class StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > > const *>",
    "class AB_UM<class ATL::CStringT<char,class StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > > *,class ATL::CStringT<char,class StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > > *>",
    "class AB_UM<struct CRuntimeClass *,struct CRuntimeClass *>",
    "class AB_F_UM<void *,void *,64>",
    "class AO_UM<class AO_UM<class AB_UM<class ZKPoint3D,class ZKPoint3D>,class AB_UM<class ZKPoint3D,class ZKPoint3D> &>,class AO_UM<class AB_UM<class ZKPoint3D,class ZKPoint3D>,class AB_UM<class ZKPoint3D,class ZKPoint3D> &> &>",
    "class AO_UM<class AB_UM<class ZKPoint3D,class ZKPoint3D>,class AB_UM<class ZKPoint3D,class ZKPoint3D> &>",
    "class AO_UM<class AO_UM<class AB_UM<class ZKPoint2D,class ZKPoint2D>,class AB_UM<class ZKPoint2D,class ZKPoint2D> &>,class AO_UM<class AB_UM<class ZKPoint2D,class ZKPoint2D>,class AB_UM<class ZKPoint2D,class ZKPoint2D> &> &>",
    "class AO_UM<class AB_UM<class ZKPoint2D,class ZKPoint2D>,class AB_UM<class ZKPoint2D,class ZKPoint2D> &>",
    "class AO_RM<class RM,class RM &>",
    "class AO_RM<class RCV,class RCV &>",
    "class AO<class ZKTimeTempHumid,class ZKTimeTempHumid &>",
    "class ZKIdsObjectMap<class ZKTimeTempHumid,class ZKTimeTempHumid &>",
    "class AOp<class Op<class ZKSupport *>,class Op<class ZKSupport *> &>",
    "class AO<class Op<class ZKSupport *>,class Op<class ZKSupport *> &>",
    "class Op<class ZKSupport *>",
    "class AOp<class Op<class ZKStep *>,class Op<class ZKStep *> &>",
    "class AO<class Op<class ZKStep *>,class Op<class ZKStep *> &>",
    "class Op<class ZKStep *>",
    "class AO<class SId<int,int,class ZKObject>,class SId<int,int,class ZKObject> &>",
    "class AO<class SId<int,int,class ZKStep>,class SId<int,int,class ZKStep> &>",
    "class AO<class SId<int,int,class ZKNode>,class SId<int,int,class ZKNode> &>",
    "class AO<class SId<int,int,class ZKMaterial>,class SId<int,int,class ZKMaterial> &>",
    "class AO<class SId<int,int,class ZKLoadCase>,class SId<int,int,class ZKLoadCase> &>",
    "class AO<class SId<int,int,class ZKGeometry>,class SId<int,int,class ZKGeometry> &>",
    "class AO<class SId<int,int,class ZKFunction>,class SId<int,int,class ZKFunction> &>",
    "class AO<class SId<int,int,class ZKElementTypeDef>,class SId<int,int,class ZKElementTypeDef> &>",
    "class AO<class SId<int,int,class ZKElementGroup>,class SId<int,int,class ZKElementGroup> &>",
    "class AO<class SId<int,int,class ZKElement>,class SId<int,int,class ZKElement> &>",
    "class AO<class ZKRhsBC,class ZKRhsBC &>",
    "class Op<class ZKOutputRequest *>",
    "class Op<class ZKOutputRegister *>",
    "class AO<class ZKNode,class ZKNode &>",
    "class Op<class ZKMaterState *>",
    "class AO<class Op<class ZKMaterPoint *>,class Op<class ZKMaterPoint *> &>",
    "class AOp<class Op<class ZKMaterPoint *>,class Op<class ZKMaterPoint *> &>",
    "class Op<class ZKMaterPoint *>",
    "class AO<class Op<class ZKMaterial *>,class Op<class ZKMaterial *> &>",
    "class AOp<class Op<class ZKMaterial *>,class Op<class ZKMaterial *> &>",
    "class Op<class ZKMaterial *>",
    "class ZKIdsObjectMap<class ZKMasterSlaveDeps,class ZKMasterSlaveDeps &>",
    "class AO<class ZKMasterSlaveDeps,class ZKMasterSlaveDeps &>",
    "class AO<class ZKLoadCase,class ZKLoadCase &>",
    "class AOp<class Op<class ZKLoad *>,class Op<class ZKLoad *> &>",
    "class AO<class Op<class ZKLoad *>,class Op<class ZKLoad *> &>",
    "class Op<class ZKLoad *>",
    "class AO<class ZKLhsBC,class ZKLhsBC &>",
    "class AOp<class Op<class ZKGeometry *>,class Op<class ZKGeometry *> &>",
    "class AO<class Op<class ZKGeometry *>,class Op<class ZKGeometry *> &>",
    "class Op<class ZKGeometry *>",
    "class AO<class Op<class ZKFunction *>,class Op<class ZKFunction *> &>",
    "class AOp<class Op<class ZKFunction *>,class Op<class ZKFunction *> &>",
    "class Op<class ZKFunction *>",
    "class AO<class Op<class ZKFEModel *>,class Op<class ZKFEModel *> &>",
    "class AOp<class Op<class ZKFEModel *>,class Op<class ZKFEModel *> &>",
    "class Op<class ZKFEModel *>",
    "class AO<class ZKElementTypeDef,class ZKElementTypeDef &>",
    "class AOp<class Op<class ZKElementType *>,class Op<class ZKElementType *> &>",
    "class AO<class Op<class ZKElementType *>,class Op<class ZKElementType *> &>",
    "class Op<class ZKElementType *>",
    "class AO<class ZKElementSurfaceData,class ZKElementSurfaceData &>",
    "class Op<class ZKElementState *>",
    "class AO<class ZKElementGroup,class ZKElementGroup &>",
    "class AO<class ZKElement,class ZKElement &>",
    "class AO<class ZKDataAttrRecord,class ZKDataAttrRecord &>",
    "class AO<class Op<class ZKDataAttrLocation *>,class Op<class ZKDataAttrLocation *> &>",
    "class Op<class ZKDataAttrLocation *>",
    "class AOp<class Op<class ZKDataAttr *>,class Op<class ZKDataAttr *> &>",
    "class AO<class Op<class ZKDataAttr *>,class Op<class ZKDataAttr *> &>",
    "class Op<class ZKDataAttr *>",
    "class AO<class ZKOutlineSurfaceData,class ZKOutlineSurfaceData &>",
    "class AO_FG<class ZKSelection,class ZKSelection &>",
    "class AO_FG<class ZKMacroNode,class ZKMacroNode &>",
    "class AOp_FG<class Op_FG<class ZKMacroElement *>,class Op_FG<class ZKMacroElement *> &>",
    "class AO_FG<class Op_FG<class ZKMacroElement *>,class Op_FG<class ZKMacroElement *> &>",
    "class Op_FG<class ZKMacroElement *>",
    "class AO_FG<class AO_FG<class ZKMacroNodeSmartId,class ZKMacroNodeSmartId &>,class AO_FG<class ZKMacroNodeSmartId,class ZKMacroNodeSmartId &> &>",
    "class AO_FG<class ZKMacroNodeSmartId,class ZKMacroNodeSmartId &>",
    "class AO_FG<class ZKMacroElementSmartId,class ZKMacroElementSmartId &>",
    "class AO_SG<class SIdSG<int,int,class ZKDiscreteReinforcementME>,class SIdSG<int,int,class ZKDiscreteReinforcementME> &>",
    "class ZKIdsObjectMapSG<class ZKNodeId,class ZKNodeId &>",
    "class AO_SG<class ZKNodeId,class ZKNodeId &>",
    "class AO_SG<class ZKDiscreteReinforcement,class ZKDiscreteReinforcement &>",
    "class ZKObjectPtrSC<class ZKStructuresCreep *>",
    "class ZKArrayObjectSC<class ZKHumidTempMap,class ZKHumidTempMap &>",
    "class ZKArrayObjectSC<class ZKDirichletParams,class ZKDirichletParams &>",
    "class ZKArrayObjectPtrSC<class ZKObjectPtrSC<class ZKCreepMaterial *>,class ZKObjectPtrSC<class ZKCreepMaterial *> &>",
    "class ZKArrayObjectSC<class ZKObjectPtrSC<class ZKCreepMaterial *>,class ZKObjectPtrSC<class ZKCreepMaterial *> &>",
    "class ZKObjectPtrSC<class ZKCreepMaterial *>",
    "class ZKObjectPtrSD<class ZKStructuresDynamic *>",
    "class ZKObjectPtrST<class ZKWater *>",
    "class ZKObjectPtrST<class ZKTemper *>",
    "class ZKObjectPtrST<class ZKStructuresTransport *>",
    "class ZKArrayObjectST<class ZKPsi,class ZKPsi &>",
    "class ZKObjectPtrST<class ZKConcrete *>",
};

// Copies the name and inserts the qualifier after each matching sign, so "class AB_UM<int *,int
// *>" becomes "class AB_UM<int * __ptr64,int * __ptr64>". The input must be a 32-bit spelling: a
// name that already has the qualifier would get it a second time, because the sign and the space
// before it are still there.
std::string add_ptr64(const std::string& old_name) {
  std::string out;
  // Each insertion adds 8 characters, so this covers eight of them. Deeply nested names may need
  // more, and the string then simply grows.
  out.reserve(old_name.size() + 64);
  for (std::size_t i = 0; i < old_name.size(); ++i) {
    out += old_name[i];
    // Only a sign with a space before it is a pointer or reference declarator. An address-of sign,
    // as in "<int,int,&class ...", follows a comma and stays as it is. The test i > 0 keeps the
    // look back inside the string.
    if ((old_name[i] == '*' || old_name[i] == '&') && i > 0 && old_name[i - 1] == ' ')
      out += " __ptr64";
  }
  return out;
}

// A smart-id class X of an owner class O, bound by the member pair (H, M).
struct SmartIdPair {
  // Stored whole because it cannot be built from the family: the generator pairs name plain
  // classes such as "class ZKMacroNodeSmartId", with no template arguments.
  const char* target;  // short spelling of the smart id, "class SId<int,int,class X>"
  // This and the map name are plain text inside the long spelling. The compiler does not check
  // them against the owner class, and a changed letter only shows as a lookup that finds nothing.
  const char* holder;  // member returning the object heap
  const char* map;     // member returning the smart-id map
};

// Spellings of one smart-id family: its templates and its owner class.
struct SmartIdFamily {
  const char* sid_template;    // "SId"
  const char* array_template;  // "AO"
  const char* owner;           // "ZKFEModel"
};

// The target class does not appear in the long spelling; only the member pair tells one smart id
// from another. For ZKNode the result is "class SId<int,int,&class ZKObject * __ptr64 (__cdecl
// ZKFEModel::* __ptr64 gpNodeH)(void) __ptr64,&class SIdM<int,int> * __ptr64 (__cdecl ZKFEModel::*
// __ptr64 gpNodeSIdM)(void) __ptr64>". Lookups compare whole names, so each space counts.
std::string long_sid_64(const SmartIdFamily& f, const SmartIdPair& p) {
  return std::string("class ") + f.sid_template + "<int,int,&class ZKObject * __ptr64 (__cdecl " +
         f.owner + "::* __ptr64 " + p.holder + ")(void) __ptr64,&class SIdM<int,int> * __ptr64 (__cdecl " +
         f.owner + "::* __ptr64 " + p.map + ")(void) __ptr64>";
}

// Written out separately because add_ptr64 could not turn this form into the 64-bit one: the
// calling convention changes too, from __thiscall to __cdecl, and the 64-bit form has a further
// qualifier after each "(void)".
std::string long_sid_32(const SmartIdFamily& f, const SmartIdPair& p) {
  return std::string("class ") + f.sid_template + "<int,int,&class ZKObject * (__thiscall " + f.owner +
         "::* " + p.holder + ")(void),&class SIdM<int,int> * (__thiscall " + f.owner + "::* " + p.map +
         ")(void)>";
}

// The element goes in twice, as the stored type and as the reference type. With "class
// ZKMacroNodeSmartId" and the generator family this gives "class AO_FG<class
// ZKMacroNodeSmartId,class ZKMacroNodeSmartId & __ptr64>". The element is always followed by a
// comma or " &", so the "> >" spacing of directly nested templates is not needed here.
std::string array_64(const SmartIdFamily& f, const std::string& element) {
  return std::string("class ") + f.array_template + "<" + element + "," + element + " & __ptr64>";
}

// Differs from array_64 only in the missing qualifier, and only for the array's own reference. The
// element is taken as given, so for a pure 32-bit name the caller must pass a 32-bit element.
std::string array_32(const SmartIdFamily& f, const std::string& element) {
  return std::string("class ") + f.array_template + "<" + element + "," + element + " &>";
}

// Long spellings to short ones: 64-bit rows of all pairs (array, then smart id),
// then the 32-bit rows.
void add_long_to_short(std::vector<ZKClassNameAlias>& t, const SmartIdFamily& f,
                       const SmartIdPair* pairs, std::size_t n) {
  // Arrays need rows of their own because a lookup replaces a whole name and never a part of it:
  // the row for the smart id alone would not match the same id inside an array name. Both loops
  // together add four rows per pair, 40 for the ten model pairs.
  for (std::size_t i = 0; i < n; ++i) {
    t.push_back({array_64(f, long_sid_64(f, pairs[i])), array_64(f, pairs[i].target)});
    t.push_back({long_sid_64(f, pairs[i]), pairs[i].target});
  }
  for (std::size_t i = 0; i < n; ++i) {
    // Only the old name is in the 32-bit form. The current name is built with array_64, so the
    // 32-bit and 64-bit long spellings of an array end at the same short name.
    t.push_back({array_32(f, long_sid_32(f, pairs[i])), array_64(f, pairs[i].target)});
    t.push_back({long_sid_32(f, pairs[i]), pairs[i].target});
  }
}

// Short spellings with the 32-bit reference back to the long spellings: first the
// 32-bit ones, then the 64-bit ones (those rows are shadowed by the first ones).
void add_short_to_long(std::vector<ZKClassNameAlias>& t, const SmartIdFamily& f,
                       const SmartIdPair* pairs, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    t.push_back({array_32(f, pairs[i].target), array_32(f, long_sid_32(f, pairs[i]))});
    // This is the reverse of a row from add_long_to_short, so the table contains cycles: "class
    // SId<int,int,class ZKNode>" leads to its long 32-bit spelling, and that leads back. A lookup
    // therefore has to be a single step; repeating it until nothing is found would not end.
    t.push_back({pairs[i].target, long_sid_32(f, pairs[i])});
  }
  // The loop order decides the result, because both loops push the same old names and the first
  // row wins. With the loops exchanged, "class SId<int,int,class ZKNode>" would resolve to the
  // __cdecl spelling instead of the __thiscall one.
  for (std::size_t i = 0; i < n; ++i) {
    t.push_back({array_32(f, pairs[i].target), array_64(f, long_sid_64(f, pairs[i]))});
    t.push_back({pairs[i].target, long_sid_64(f, pairs[i])});
  }
}

// The families and pairs hold only addresses of string literals, so they are initialised at
// compile time. build_table_b can read them even when the first lookup comes from a static
// initialiser in another source file.
const SmartIdFamily kModelFamily{"SId", "AO", "ZKFEModel"};
// The member names are listed because they do not follow from the class names: ZKLoadCase goes
// with gpLCaseH, ZKElementTypeDef with gpETypeH and ZKObject with gpDummyH. A new smart id of this
// owner needs one line here; the row builders take the count from std::size.
const SmartIdPair kModelPairs[] = {
    {"class SId<int,int,class ZKObject>", "gpDummyH", "gpDummySIdM"},
    {"class SId<int,int,class ZKStep>", "gpStepH", "gpStepSIdM"},
    {"class SId<int,int,class ZKNode>", "gpNodeH", "gpNodeSIdM"},
    {"class SId<int,int,class ZKMaterial>", "gpMaterialH", "gpMaterialSIdM"},
    {"class SId<int,int,class ZKLoadCase>", "gpLCaseH", "gpLCaseSIdM"},
    {"class SId<int,int,class ZKGeometry>", "gpGeometryH", "gpGeometrySIdM"},
    {"class SId<int,int,class ZKFunction>", "gpFunctionH", "gpFunctionSIdM"},
    {"class SId<int,int,class ZKElementTypeDef>", "gpETypeH", "gpETypeSIdM"},
    {"class SId<int,int,class ZKElementGroup>", "gpEGroupH", "gpEGroupSIdM"},
    {"class SId<int,int,class ZKElement>", "gpElementH", "gpElementSIdM"},
};

const SmartIdFamily kGeneratorFamily{"SIdFG", "AO_FG", "ZKFEModelGenerate"};
// The macro node pair has to stay first, since add_nested_macro_node_arrays picks it by index 0.
const SmartIdPair kGeneratorPairs[] = {
    {"class ZKMacroNodeSmartId", "gpMNodeH", "gpMNodeSIdM"},
    {"class ZKMacroElementSmartId", "gpMElementH", "gpMElementSIdM"},
};

const SmartIdFamily kStructuresFamily{"SIdSG", "AO_SG", "ZKStructuresGenerate"};
const SmartIdPair kStructuresPairs[] = {
    {"class SIdSG<int,int,class ZKDiscreteReinforcementME>", "gpDiscrReinfH", "gpDiscrReinfSIdM"},
};

// The macro nodes are also kept in arrays of arrays.
void add_nested_macro_node_arrays(std::vector<ZKClassNameAlias>& t) {
  const SmartIdFamily& f = kGeneratorFamily;
  const SmartIdPair& p = kGeneratorPairs[0];
  // The current name of both rows below. The short nested spelling with plain " &" needs no row
  // here: it stands in kPointerQualifiedOldNames, and add_ptr64 turns it into exactly this name.
  const std::string inner_short = array_64(f, p.target);
  t.push_back({array_64(f, array_64(f, long_sid_64(f, p))), array_64(f, inner_short)});
  // Both levels use array_32, because in a 32-bit name neither the inner nor the outer reference
  // has the qualifier. Mixing the two builders in the old name would give a spelling that belongs
  // to neither build.
  t.push_back({array_32(f, array_32(f, long_sid_32(f, p))), array_64(f, inner_short)});
}

// Must match the spelling in kPointerQualifiedOldNames character by character, including the
// spaces between the closing brackets, as it becomes part of old names that are compared exactly.
const char kCString[] =
    "class ATL::CStringT<char,class StrTraitMFC_DLL<char,class ATL::ChTraitsCRT<char> > >";

// The order of the calls is part of the result, because a lookup returns the first row with a
// given old name. Rows added later cannot change the answer for a name that is already present, so
// a new rule that must win has to be pushed before the existing one.
std::vector<ZKClassNameAlias> build_table_b() {
  std::vector<ZKClassNameAlias> t;
  // These rows take precedence over all that follow. The short array "class AO<class
  // SId<int,int,class ZKNode>,class SId<int,int,class ZKNode> &>" is in this list and is pushed
  // again by add_short_to_long; since this row comes first, the name resolves to the same short
  // array with " & __ptr64".
  for (const char* old_name : kPointerQualifiedOldNames) t.push_back({old_name, add_ptr64(old_name)});
  add_long_to_short(t, kModelFamily, kModelPairs, std::size(kModelPairs));
  add_short_to_long(t, kModelFamily, kModelPairs, std::size(kModelPairs));
  add_long_to_short(t, kGeneratorFamily, kGeneratorPairs, std::size(kGeneratorPairs));
  add_short_to_long(t, kGeneratorFamily, kGeneratorPairs, std::size(kGeneratorPairs));
  add_nested_macro_node_arrays(t);
  add_long_to_short(t, kStructuresFamily, kStructuresPairs, std::size(kStructuresPairs));
  add_short_to_long(t, kStructuresFamily, kStructuresPairs, std::size(kStructuresPairs));

  // Misspelt names of a few old builds. The first two rows cross over on purpose:
  // that is how those builds wrote them.
  const std::string cstr(kCString);
  // Only the first template argument is misspelt, in "Char" and "strtraitMFC_DLL"; the second is
  // the regular string class. The old name has no const, while the current one points to const
  // strings.
  t.push_back({"class LAB_UM<class ATL::CStringT<Char,class strtraitMFC_DLL<char,class "
               "ATL::ChTraitsCRT<char> > > *," + cstr + " *>",
               "class LAB_UM<" + cstr + " const * __ptr64," + cstr + " const * __ptr64>"});
  // The opposite case: const is dropped on the way to the current name. This row cannot move to
  // kPointerQualifiedOldNames, because add_ptr64 would keep the const.
  t.push_back({"class LAB_UM<" + cstr + " const *," + cstr + " const *>",
               "class LAB_UM<" + cstr + " * __ptr64," + cstr + " * __ptr64>"});
  // Here too only the first argument is misspelt, as "ZKMasterslaVEPair". The comparison is
  // case-sensitive, so the odd capitals must stay exactly as they are.
  t.push_back({"class ZKIdsMapUM<class ZKMasterslaVEPair<char const *,unsigned int>,class "
               "ZKMasterSlavePair<char const *,unsigned int> >",
               "class ZKIdsMapUM<class ZKMasterSlavePair<char const * __ptr64,unsigned int>,class "
               "ZKMasterSlavePair<char const * __ptr64,unsigned int> >"});
  return t;
}

}  // namespace

// The table is built on the first call and then stays at one address until the program ends.
// index_of recognises it by that address, so callers must pass on the reference and not a copy.
const std::vector<ZKClassNameAlias>& zk_class_alias_table_a() {
  // Several old names may share a current one, as the three spellings that lead to
  // ZKIsoLongitudinalTruss2_ASym do. Singular and plural are different names:
  // ZKIsoLongitudinalTrusses2_ASym leads to ZKIsoTruss2_2D. A current name can itself be an old
  // name of table B: "class AO_RM<class RCV,class RCV &>" gets its __ptr64 only there.
  static const std::vector<ZKClassNameAlias> table = {
      {"class AB<int,int>", "class AB_UM<int,int>"},
      {"class AB<double,double>", "class AB_UM<double,double>"},
      {"class AOp<class Op<class ZKObject *>,class Op<class ZKObject *> &>",
       "class AOp_UM<class Op_UM<class ZKObject *>,class Op_UM<class ZKObject *> &>"},
      {"classZKRealColumnVector", "classRCV"},
      {"class AO<class ZKRealColumnVector,class ZKRealColumnVector &>", "class AO_RM<class RCV,class RCV &>"},
      {"ZKIsoTruss2_ASym", "ZKIsoLongitudinalTruss2_ASym"},
      {"ZKIsoTruss3_ASym", "ZKIsoLongitudinalTruss3_ASym"},
      {"ZKIsoASymTruss2_ASym", "ZKIsoLongitudinalTruss2_ASym"},
      {"ZKIsoASymTruss3_ASym", "ZKIsoLongitudinalTruss3_ASym"},
      {"ZKIsoLogitudinalTruss2_ASym", "ZKIsoLongitudinalTruss2_ASym"},
      {"ZKIsoLogitudinalTruss3_ASym", "ZKIsoLongitudinalTruss3_ASym"},
      {"ZKIsoLongitudinalTrusses2_ASym", "ZKIsoTruss2_2D"},
      {"ZKIsoLongitudinalTrusses3_ASym", "ZKIsoTruss3_2D"},
      {"IsoTrusses2_Asym", "IsoTruss2_2D"},
      {"IsoTrusses3_ASym", "IsoTruss3_2D"},
      {"IsoLongitudinalTrusses2_ASym", "IsoTruss2_2D"},
      {"IsoLongitudinalTrusses3_ASym", "IsoTruss3_2D"},
      {"IsoTrussesTransport2_ASym", "IsoTrussTransport2_2D"},
      {"IsoTrussesTransport3_ASym", "IsoTrussTransport3_2D"},
  };
  return table;
}

const std::vector<ZKClassNameAlias>& zk_class_alias_table_b() {
  // All strings are put together once, on the first call. The vector is const from then on, so the
  // addresses of its rows stay fixed, which the index built over it depends on.
  static const std::vector<ZKClassNameAlias> table = build_table_b();
  return table;
}

// This table has no index, so zk_find_class_alias walks it row by row. That suits its handful of
// rows; a much longer table would call for an entry in index_of.
const std::vector<ZKClassNameAlias>& zk_earlier_class_names() {
  // The old names are matched as literal text. INST_PARAMS_LIST_ZKGenPlasticHVState is not
  // expanded, since macros are not replaced inside string literals, and "::classGPS" has no space
  // after "class". Some rows only add the "class " prefix, while others, such as ZKUserState, lead
  // to a full template spelling.
  static const std::vector<ZKClassNameAlias> table = {
      {"ZKGenPlasticHVState<INST_PARAMS_LIST_ZKGenPlasticHVState>::classGPS",
       "class GPS<class Sig3D,class EEps3D,class SEEps<3,3,1>,3,3>"},
      {"ZK3DGenPlasticHVState::classGPS_3D", "class GPS_3D"},
      {"ZKGenPlasticHV2State<INST_PARAMS_LIST_ZKGenPlasticHV2State>::classGPS2",
       "class GPS2<class Sig3D,class EEps3D,class SEEps<3,3,1>,3,3>"},
      {"ZK3DGenPlasticHV2State::classGPS2_3D", "class GPS2_3D"},
      {"ZKGenPlasticHV3State<INST_PARAMS_LIST_ZKGenPlasticHV3State>::classGPS3",
       "class GPS3<class Sig3D,class EEps3D,class SEEps<3,3,1>,3,3>"},
      {"ZK3DGenPlasticHV3State::classGPS3_3D", "class GPS3_3D"},
      {"ZKPlaneStressSteelState", "class ZKPlaneStressSteelState"},
      {"ZKReinforcementState", "class ZKReinforcementState"},
      {"ZKTARNOMaterialState", "class ZKTARNOMaterialState"},
      {"ZKUserState", "class ZKUS<3,3,class Sig3D,class EEps3D,class ZKUserStateData>"},
      // The interface states' cracking flag, now the one-direction crack status record.
      {"ZKFRDirInfo", "class ZKFRDirInfo<1>"},
  };
  return table;
}

namespace {

// The first row of every old name, by name: an archive reader looks up each class name it
// meets in both tables, in every module before the one that holds it.
class AliasIndex {
 public:
  // Stores views and pointers into the rows and copies no text, so the table must outlive the
  // index and must not grow or change after this. The function-local static tables meet both
  // conditions.
  explicit AliasIndex(const std::vector<ZKClassNameAlias>& table) {
    // emplace leaves an existing key alone, and this is what lets the first row of an old name
    // win. Assigning with operator[] would let the last row win and reverse the precedence set up
    // in build_table_b. The loop variable has to be a reference: views into a copied row would
    // dangle after each pass.
    for (const ZKClassNameAlias& row : table) rows_.emplace(row.old_name, &row.current_name);
  }
  // Looks up through a view, so no temporary string is allocated per query. The name must not be
  // null, because the view measures its length up to the terminating zero; zk_find_class_alias
  // checks that beforehand.
  const std::string* find(const char* name) const {
    const auto at = rows_.find(std::string_view(name));
    return at != rows_.end() ? at->second : nullptr;
  }

 private:
  // Both sides point into the indexed table: the key views old_name and the value is the address
  // of current_name in the same row.
  std::unordered_map<std::string_view, const std::string*> rows_;
};

// The first call builds both indexes, and with them both tables, whichever table is asked for. The
// tables are complete before the indexes that refer to them, so at program exit they are destroyed
// after them.
const AliasIndex* index_of(const std::vector<ZKClassNameAlias>& table) {
  static const AliasIndex a(zk_class_alias_table_a());
  static const AliasIndex b(zk_class_alias_table_b());
  // Compares addresses, not contents: an equal copy of a table is not recognised and takes the
  // row-by-row path, with the same answer.
  if (&table == &zk_class_alias_table_a()) return &a;
  if (&table == &zk_class_alias_table_b()) return &b;
  return nullptr;
}

}  // namespace

// Makes one exact, case-sensitive step from an old name to its current one. The result is null for
// a null name or when no row matches; otherwise it points into the table, which keeps ownership,
// so it is valid only as long as the table exists unchanged.
const std::string* zk_find_class_alias(const std::vector<ZKClassNameAlias>& table, const char* name) {
  if (name == nullptr) return nullptr;
  // For an indexed table the answer of the index is final. A miss returns null at once, without
  // walking the rows, which keeps names that have no alias cheap to ask for.
  if (const AliasIndex* index = index_of(table)) return index->find(name);
  // Stops at the first match, the same precedence the index gets from emplace, so a table may gain
  // or lose its index without changing any result.
  for (const ZKClassNameAlias& row : table)
    if (std::strcmp(row.old_name.c_str(), name) == 0) return &row.current_name;
  return nullptr;
}
