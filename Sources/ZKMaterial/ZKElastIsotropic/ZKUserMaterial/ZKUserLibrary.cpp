// Binding of a user material library and the guarded calls of its entry points.
#include "ZKMaterial/ZKElastIsotropic/ZKUserMaterial/ZKUserLibrary.h"

#include <dlfcn.h>

#include <cstring>
#include <new>
#include <string>

#include "Platform/Library.h"
#include "ZKUtils/ZKException.h"
#include "ZKUtils/ZKFPExc.h"
#include "ZKUtils/ZKStream.h"

namespace {

using CountFn = uint32_t (*)();
using NameValFn = const char* (*)(uint32_t);
using NameRefFn = void (*)(char*, int32_t*, int32_t*);
using ResponseValFn = void (*)(double*, double*, double*, double, double, double*, double*);
using ResponseRefFn = void (*)(double*, double*, double*, double*, double*, double*, double*);
using ResetValFn = uint32_t (*)(double, double, double*, double*);
using ResetRefFn = uint32_t (*)(double*, double*, double*, double*);
using TangentValFn = void (*)(double*, double, double, double*, double*);
using TangentRefFn = void (*)(double*, double*, double*, double*, double*);
using ElasticValFn = void (*)(double*, double, double, double*);
using ElasticRefFn = void (*)(double*, double*, double*, double*);
using TransformValFn = int32_t (*)(double*, double*, double*, double, double, double*, double*);
using TransformRefFn = int32_t (*)(double*, double*, double*, double*, double*, double*, double*);

// The last byte is kept for the terminator, so a name has at most 49 characters.
constexpr int kNameBuffer = 50;

// Nothing checks that F matches the real signature; the caller must pick the value or reference
// type according to the library's convention.
template <class F>
F entry(void* address) {
  return reinterpret_cast<F>(address);
}

// The library's own fault goes on with the entry point's name in the report; anything
// else becomes a fault of the utility library's message 200.
template <class Call>
auto guarded(const char* name, Call call) -> decltype(call()) {
  return zk_fp_guarded(name, "ZKUtils_MFC", call);
}

CString copied_name(const char* text) { return CString(text != nullptr ? text : ""); }

}  // namespace

// The search ignores case and starts at the first backslash, or at the beginning if there is none.
// "C:\Fortran\a.dll" therefore matches, while "fortran\a.dll" does not, because the word stands
// before the backslash.
bool zk_user_library_reference_convention(const CString& path) {
  CString upper = path;
  upper.MakeUpper();
  const int slash = upper.Find('\\');
  return upper.Find("FORTRAN", slash < 0 ? 0 : slash) >= 0;
}

// Loads the library, settles its calling convention from the path and looks up the entry points
// that the other methods call. The result is shared, and the library is unloaded with its last
// owner, so the stored addresses must not be used after that. A failed load or a missing required
// entry point throws, and no half-bound object is returned.
std::shared_ptr<const ZKUserLibrary> ZKUserLibrary::bind(const CString& path) {
  std::shared_ptr<ZKUserLibrary> library(new (std::nothrow) ZKUserLibrary);
  if (!library) throw_zk_m(ZKAllocExc, "ZKUtils_MFC", 401);
  library->reference = zk_user_library_reference_convention(path);
  library->handle = zk::platform::load_library(static_cast<const char*>(path));
  if (library->handle == nullptr) throw_zk_m(ZKException, "ZKUtils_MFC", 302, path);
  struct Slot {
    const char* name;
    void** address;
    bool required;
  };
  // Each slot points at a member of the new object, so the loop fills the addresses in place. Only
  // the elastic stiffness may be absent.
  const Slot slots[] = {
      {"UserDLLCalculateResponse", &library->response, true},
      {"UserDLLResetState", &library->reset, true},
      {"UserDLLTangentStiff", &library->tangent, true},
      {"UserDLLElasticStiff", &library->elastic, false},
      {"UserDLLTransformState", &library->transform, true},
      {"UserDLLMaterialParamsCount", &library->params_count, true},
      {"UserDLLStateVarsCount", &library->vars_count, true},
      {"UserDLLMaterialParamName", &library->param_name_entry, true},
      {"UserDLLStateVarName", &library->var_name_entry, true},
  };
  for (const Slot& slot : slots) {
    // Clears any earlier loader error, so that the text read after a failed lookup belongs to this
    // symbol.
    dlerror();
    *slot.address = zk::platform::find_symbol(library->handle, slot.name);
    if (*slot.address != nullptr) continue;
    if (slot.required) {
      const char* loader = dlerror();
      // The loader's text is copied at once, because its buffer may be overwritten when the
      // library is released below.
      std::string reason = loader != nullptr ? loader : "symbol not found";
      if (reason.size() > 199) reason.resize(199);
      const CString text = path + " : " + reason.c_str();
      library.reset();  // releases the library before the error goes out
      throw_zk_m(ZKException, "ZKUtils_MFC", 305, text, slot.name);
    }
    // The address stays null after this warning, and elastic_stiff does not test it, so its
    // presence must be established before that call.
    const CString warning = CString("\nWarning: User function ") + slot.name + " not found in " + path + ".\n";
    zkerr << warning;
    zkmsg << warning;
  }
  return library;
}

ZKUserLibrary::~ZKUserLibrary() {
  if (handle != nullptr) zk::platform::free_library(handle);
}

int ZKUserLibrary::param_count() const { return static_cast<int>(entry<CountFn>(params_count)()); }

int ZKUserLibrary::state_var_count() const { return static_cast<int>(entry<CountFn>(vars_count)()); }

// Gives the same count as state_var_count, but a fault is reported under the entry point's name.
int ZKUserLibrary::guarded_state_var_count() const {
  return guarded("UserDLLStateVarsCount", [&] { return state_var_count(); });
}

// k counts from 1. The value convention receives k - 1 and returns a pointer to the text; the
// reference convention receives k itself and fills the buffer. The first name is thus index 0 in
// one and 1 in the other.
CString ZKUserLibrary::param_name(int k) const {
  return guarded("UserDLLMaterialParamName", [&] {
    if (!reference) return copied_name(entry<NameValFn>(param_name_entry)(static_cast<uint32_t>(k - 1)));
    char buffer[kNameBuffer] = {};
    int32_t length = kNameBuffer, index = k;
    entry<NameRefFn>(param_name_entry)(buffer, &length, &index);
    // Ends the text even if the library filled the whole buffer without a terminator.
    buffer[kNameBuffer - 1] = '\0';
    return copied_name(buffer);
  });
}

CString ZKUserLibrary::state_var_name(int k) const {
  return guarded("UserDLLStateVarName", [&] {
    if (!reference) return copied_name(entry<NameValFn>(var_name_entry)(static_cast<uint32_t>(k - 1)));
    char buffer[kNameBuffer] = {};
    int32_t length = kNameBuffer, index = k;
    entry<NameRefFn>(var_name_entry)(buffer, &length, &index);
    buffer[kNameBuffer - 1] = '\0';
    return copied_name(buffer);
  });
}

// In the reference convention E and mu go by the addresses of the caller's copies, so
// that no library can change the material's own values under other threads.
void ZKUserLibrary::calculate_response(double* de, double* eps, double* sig, double E, double mu, double* p,
                                       double* v) const {
  // The arrays go by pointer in both conventions, so the library works directly on the caller's
  // storage; only the scalars are passed differently.
  guarded("UserDLLCalculateResponse", [&] {
    if (reference)
      entry<ResponseRefFn>(response)(de, eps, sig, &E, &mu, p, v);
    else
      entry<ResponseValFn>(response)(de, eps, sig, E, mu, p, v);
  });
}

// The convention chosen in bind decides the signature. With the wrong one, the library would take
// the value of E for an address or the reverse.
void ZKUserLibrary::reset_state(double E, double mu, double* p, double* v) const {
  guarded("UserDLLResetState", [&] {
    if (reference)
      entry<ResetRefFn>(reset)(&E, &mu, p, v);
    else
      entry<ResetValFn>(reset)(E, mu, p, v);
  });
}

void ZKUserLibrary::tangent_stiff(double* D, double E, double mu, double* p, double* v) const {
  guarded("UserDLLTangentStiff", [&] {
    if (reference)
      entry<TangentRefFn>(tangent)(D, &E, &mu, p, v);
    else
      entry<TangentValFn>(tangent)(D, E, mu, p, v);
  });
}

// Takes no state array, unlike the tangent, so the matrix can depend only on E, mu and the
// parameters p handed over.
void ZKUserLibrary::elastic_stiff(double* D, double E, double mu, double* p) const {
  guarded("UserDLLElasticStiff", [&] {
    if (reference)
      entry<ElasticRefFn>(elastic)(D, &E, &mu, p);
    else
      entry<ElasticValFn>(elastic)(D, E, mu, p);
  });
}

int ZKUserLibrary::transform_state(double* T, double* eps, double* sig, double E, double mu, double* p,
                                   double* v) const {
  // The library's integer result goes back to the caller unchanged, without being interpreted
  // here.
  return guarded("UserDLLTransformState", [&] {
    if (reference) return static_cast<int>(entry<TransformRefFn>(transform)(T, eps, sig, &E, &mu, p, v));
    return static_cast<int>(entry<TransformValFn>(transform)(T, eps, sig, E, mu, p, v));
  });
}
