// The generator's services for other libraries: macro nodes and macro-elements by
// position or input id, their counts and reference ids, and the mesher's registry,
// curve and surface evaluation, the surface normal, vertex, curve, patch, interface,
// surface, shell and region lookups, the list steps of each kind and the file-name block.
#include <cstdarg>
#include <cstdlib>
#include <new>

#include "Vmesh/vmesh_curve.h"
#include "Vmesh/vmesh_interface.h"
#include "Vmesh/vmesh_patch.h"
#include "Vmesh/vmesh_region.h"
#include "Vmesh/vmesh_shell.h"
#include "Vmesh/vmesh_surface.h"
#include "Vmesh/vmesh_vertex.h"
#include "Vmesh/zelto_glue.h"
#include "ZKFEModelGenerate/ZKFEModelGenerate.h"

// Every code has its own argument list and va_arg checks nothing, so a caller must pass exactly
// the types read here, in the same order. Answers go out through a pointer argument, except for
// code 12, whose macro-element is the return value; the other codes return null even when they
// succeed. Cases leave the switch by break and not by return, so that va_end below runs.
void* ZKFEModelGenerate::execute_generator_service(int code, int n, ...) {
  va_list args;
  va_start(args, n);
  void* result = nullptr;
  switch (code) {
    case 2: *va_arg(args, void**) = &vmesh_model.registry; break;
    // The out argument points to a function pointer whose type decltype takes from the function's
    // declaration, so a changed signature also changes what callers must pass.
    case 3: *va_arg(args, decltype(&vmesh_get_curve_point)*) = &vmesh_get_curve_point; break;
    case 4: *va_arg(args, decltype(&vmesh_lookup_vertex)*) = &vmesh_lookup_vertex; break;
    case 5: *va_arg(args, decltype(&vmesh_get_curve_by_id)*) = &vmesh_get_curve_by_id; break;
    case 6: *va_arg(args, decltype(&vmesh_lookup_patch)*) = &vmesh_lookup_patch; break;
    case 7: *va_arg(args, decltype(&vmesh_lookup_interface)*) = &vmesh_lookup_interface; break;
    case 8: *va_arg(args, decltype(&vmesh_lookup_surface)*) = &vmesh_lookup_surface; break;
    case 9: *va_arg(args, decltype(&vmesh_lookup_shell)*) = &vmesh_lookup_shell; break;
    case 10: *va_arg(args, decltype(&vmesh_get_region_by_id)*) = &vmesh_get_region_by_id; break;
    case 13: {
      // Codes 13 to 18 read the out pointer first, then the direction: above 0 selects the next
      // step, 0 or less the previous one. One out type serves both, so the two functions must keep
      // the same signature.
      auto* out = va_arg(args, decltype(&vmesh_get_next_vertex)*);
      *out = va_arg(args, int) > 0 ? &vmesh_get_next_vertex : &vmesh_get_prev_vertex;
      break;
    }
    case 14: {
      auto* out = va_arg(args, decltype(&vmesh_get_next_curve)*);
      *out = va_arg(args, int) > 0 ? &vmesh_get_next_curve : &vmesh_get_prev_curve;
      break;
    }
    case 15: {
      auto* out = va_arg(args, decltype(&vmesh_get_next_surface)*);
      *out = va_arg(args, int) > 0 ? &vmesh_get_next_surface : &vmesh_get_prev_surface;
      break;
    }
    case 16: {
      auto* out = va_arg(args, decltype(&vmesh_get_next_shell)*);
      *out = va_arg(args, int) > 0 ? &vmesh_get_next_shell : &vmesh_get_prev_shell;
      break;
    }
    case 17: {
      auto* out = va_arg(args, decltype(&vmesh_get_next_region)*);
      *out = va_arg(args, int) > 0 ? &vmesh_get_next_region : &vmesh_get_prev_region;
      break;
    }
    case 18: {
      auto* out = va_arg(args, decltype(&vmesh_get_next_patch)*);
      *out = va_arg(args, int) > 0 ? &vmesh_get_next_patch : &vmesh_get_prev_patch;
      break;
    }
    case 29: *va_arg(args, decltype(&vmesh_get_surface_point)*) = &vmesh_get_surface_point; break;
    case 30: *va_arg(args, decltype(&vmesh_get_surface_normal)*) = &vmesh_get_surface_normal; break;
    case 31: *va_arg(args, void**) = &vmesh_settings.o.names; break;
    case 11: {
      int i = va_arg(args, int);
      // A position of 1 or more is used as it is. Otherwise, with three arguments, the second is
      // an input id and -i the hint for its cell: (-5, 12, out) looks up id 12 with hint 5.
      if (i <= 0 && n >= 3) {
        const int input_id = va_arg(args, int);
        ZKMacroNodeSmartId temporary;
        // An input id the map lacks does not fail: set_ref_id makes a new cell and a placeholder
        // in macro_nodes, marked as not yet defined. The placeholder's own id holds the cell, so
        // it stays when the temporary goes, and the caller gets its address.
        temporary.set_ref_id(input_id, -i);
        i = std::abs(static_cast<int>(temporary));
      }
      auto** out = va_arg(args, ZKMacroNode**);
      // A position outside the array gives no node rather than an out-of-range address.
      if (out != nullptr) *out = i >= 1 && i <= macro_nodes.GetSize() ? &macro_nodes(i) : nullptr;
      break;
    }
    case 12: {
      int i = va_arg(args, int);
      // Two arguments suffice here because there is no out pointer. The temporary binds in the
      // thread's current generator, which has to be this object for the position to fit
      // macro_elements.
      if (i < 1 && n >= 2) {
        const int input_id = va_arg(args, int);
        ZKMacroElementSmartId temporary;
        temporary.set_ref_id(input_id, -i);
        i = std::abs(static_cast<int>(temporary));
      }
      if (i >= 1 && i <= macro_elements.GetSize()) result = static_cast<ZKMacroElement*>(macro_elements(i));
      break;
    }
    case 19: *va_arg(args, int*) = macro_nodes.GetSize(); break;
    case 20: *va_arg(args, int*) = macro_elements.GetSize(); break;
    case 21: {
      const int i = va_arg(args, int);
      // The copy is made with new and kept nowhere here, so the caller must delete it. Until then
      // it stays registered in the node's cell, and the node counts as referenced.
      auto** out = va_arg(args, ZKMacroNodeSmartId**);
      *out = i >= 1 && i <= macro_nodes.GetSize() ? new (std::nothrow) ZKMacroNodeSmartId(macro_nodes(i).id) : nullptr;
      break;
    }
    case 22: {
      const int i = va_arg(args, int);
      auto** out = va_arg(args, ZKMacroElementSmartId**);
      ZKMacroElement* me = i >= 1 && i <= macro_elements.GetSize() ? static_cast<ZKMacroElement*>(macro_elements(i))
                                                                   : nullptr;
      *out = me != nullptr ? new (std::nothrow) ZKMacroElementSmartId(me->id) : nullptr;
      break;
    }
    case 23:
    case 24: {
      auto* me = va_arg(args, ZKMacroElement*);
      const int index = va_arg(args, int);
      int* out = va_arg(args, int*);
      *out = 0;
      if (me != nullptr && index >= 1 && index <= me->principal_nodes.GetSize()) {
        // The sign only marks whether the node is defined, so it is dropped: an id of -7 gives 7
        // for code 24 and the reference id of cell 7 for code 23.
        const int k = std::abs(static_cast<int>(me->principal_nodes(index)));
        *out = code == 23 ? (k >= 1 ? macro_nodes_smart_ids_map.get_ref_id(k) : 0) : k;
      }
      break;
    }
    case 25: {
      const int i = va_arg(args, int);
      *va_arg(args, int*) = i >= 1 && i <= macro_nodes_smart_ids_map.GetSize() ? macro_nodes_smart_ids_map.get_ref_id(i) : 0;
      break;
    }
    case 26: {
      const int i = va_arg(args, int);
      *va_arg(args, int*) =
          i >= 1 && i <= macro_elements_smart_ids_map.GetSize() ? macro_elements_smart_ids_map.get_ref_id(i) : 0;
      break;
    }
    case 27: {
      auto* me = va_arg(args, ZKMacroElement*);
      int* out = va_arg(args, int*);
      const int k = me != nullptr ? std::abs(static_cast<int>(me->id)) : 0;
      *out = k >= 1 ? macro_elements_smart_ids_map.get_ref_id(k) : 0;
      break;
    }
    case 28: {
      auto* node = va_arg(args, ZKMacroNode*);
      *va_arg(args, int*) = node != nullptr ? std::abs(static_cast<int>(node->id)) : 0;
      break;
    }
    default: break;  // unknown codes
  }
  va_end(args);
  return result;
}
