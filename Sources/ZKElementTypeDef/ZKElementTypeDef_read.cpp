// The ELEMENT TYPE command: keywords, placeholder expansion and creation of the element
// type object by registered class name.
#include <cstring>
#include <memory>
#include <strings.h>

#include "ZKFEModel/ZKFEModel.h"
#include "ZKFEModel/ZKElementTypeDef.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"
#include "ZKUtils/ZKTLSPointer.h"

namespace {
// Reads the ELEMENT TYPE command and applies it to the definition. read() first collects the
// settings in local variables while it goes through the keywords, and then creates or updates the
// type object. The class name comes from expand_type_name, which turns a pattern of nodes into a
// count and a bit mask and adds a suffix for the model's space type. Input errors are thrown as
// 501, 502 or 506.
constexpr double kNotGiven = 1e20;
// A gamma value counts as given when it lies below this bound, which leaves room for rounding
// under the 1e20 mark.
constexpr double kGivenBelow = 9e19;

// The order must match ZK_ELEMENT_TYPE_KEYWORDS, since the index found there is used as a Keyword.
// LINEAR to SEMINONLINEAR and the flags from STRAIN_SOLID on must also stay consecutive, because
// read() subtracts the first of each run.
enum Keyword {
  ID, NAME, TYPE, LINEAR, NONLINEAR, SEMINONLINEAR, GAMMA_REF, GAMMA_COEFF, PREPARE_CALCULATION,
  DEFAULT_PROCESSING, STRAIN_SOLID, STRESS_SOLID, STRAIN_REINF, STRESS_REINF, IGNORE_JACOBIAN, IGNORE_EXCEPTION
};
constexpr int kKeywordCount = static_cast<int>(sizeof(ZK_ELEMENT_TYPE_KEYWORDS) / sizeof(ZK_ELEMENT_TYPE_KEYWORDS[0]));

// True when no word is left in the input (a failed word stays pending).
bool nothing_left(ZKIStream& in) {
  CString pending;
  in.query_pending_input_data(&pending);
  pending.Trim();
  return pending.IsEmpty();
}

// A number after a keyword: 502 at the end of the input, 501 when it cannot be read.
template <class T>
void read_number(ZKIStream& in, T& value) {
  in >> value;
  if (in.fail()) throw_zk_in(in, ZKInpFExc, nothing_left(in) ? 502 : 501);
}

bool ends_with_no_case(const CString& text, const char* suffix) {
  const int n = text.GetLength(), m = static_cast<int>(std::strlen(suffix));
  return n >= m && ::strcasecmp(text.GetString() + (n - m), suffix) == 0;
}

ZKFEModel* current_model() {
  ZKFEModel* model = FE_Model_Ptr.get();
  if (model == nullptr) throw_zk(ZKAllocExc, 401);
  return model;
}
}  // namespace

// "Quad<xx_x>_2D" sets bits 0, 1 and 3, so mask is 11, the count is 3 and the result is
// "Quad3_2D". Without a suffix and with space type 3, "Quad<xx_x>" becomes "Quad3_3D". A text
// without '<' leaves mask at 0.
CString ZKElementTypeDef::expand_type_name(const CString& text, int space_type, unsigned& mask) {
  mask = 0;
  CString class_name;
  const int open = text.Find('<');
  const bool placeholder = open >= 0;
  if (placeholder) {
    class_name = text.Left(open);
    for (int p = open + 1; p < text.GetLength() && text[p] != '>'; ++p)
      if (text[p] == 'X' || text[p] == 'x') mask |= 1u << ((p - open - 1) % 32);  // bit (p - open), from 1
    class_name.AppendFormat("%i", __builtin_popcount(mask));
  } else {
    class_name = text;
  }
  static const char* const suffixes[] = {"_1D", "_2D", "_ASym", "_3D"};
  for (const char* suffix : suffixes)
    if (ends_with_no_case(text, suffix)) {
      // Here class_name ends with the count, so the suffix is added again in the user's spelling;
      // without a placeholder it is still part of the name.
      if (placeholder) class_name += text.Right(static_cast<int>(std::strlen(suffix)));
      return class_name;
    }
  switch (space_type) {
    case 1: class_name += "_1D"; break;
    case 2: class_name += "_2D"; break;
    case 3: class_name += "_3D"; break;
    case 4: class_name += "_ASym"; break;
    default: break;
  }
  return class_name;
}

void ZKElementTypeDef::read() {
  ZKFEModel* model = current_model();
  ZKIStream& in = zkinp;
  int linearity = ZK_ELTYPE_NONLINEAR, processing = 0;
  double gamma_ref = kNotGiven, gamma_coeff = kNotGiven;
  // The settings of a type that is already present are the starting values, so they carry over to
  // a new object created by TYPE.
  if (element_type_ptr != nullptr) {
    linearity = element_type_ptr->linearity;
    processing = element_type_ptr->processing_flags;
    gamma_ref = element_type_ptr->gamma_ref;
    gamma_coeff = element_type_ptr->gamma_coeff;
  }
  bool linearity_given = false, processing_given = false, prepare_pending = false;
  CString type_text;
  // A new id is set up only once nothing of the command can fail any more, so that a
  // failed command leaves no empty definition and no id cell behind.
  bool new_id = false;
  int new_ref_id = 0;
  auto set_up_new_id = [&] {
    if (!new_id) return;
    id.set_ref_id(new_ref_id, -1);
    new_id = false;
  };

  for (int k; (k = in.read_keyword(kKeywordCount, ZK_ELEMENT_TYPE_KEYWORDS)) >= 0;) {
    switch (k) {
      case ID: {
        int n = 0;
        read_number(in, n);
        const int found = id.get_id(n, 0);
        AO<ZKElementTypeDef>* defs =
            static_cast<AO<ZKElementTypeDef>*>(SId<int, int, ZKElementTypeDef>::data_heap_of(model));
        if (found > 0 && defs != nullptr && found <= defs->GetSize()) {
          *this = (*defs)(found);  // the rest of the command modifies that definition
          // The assignment replaced the whole definition, including a name read earlier in the
          // command, so NAME takes effect when it follows ID.
          id.attach_id(found);
          new_id = false;
        } else {
          new_id = true;
          new_ref_id = n;
        }
        break;
      }
      case NAME:
        if (in.read_quotation(name) < 0) throw_zk_in(in, ZKInpFExc, 501);
        break;
      case TYPE:
        if (in.read_quotation(type_text) < 0) {
          throw_zk_in(in, ZKInpFExc, nothing_left(in) ? 502 : 501);
        }
        break;
      case LINEAR: case NONLINEAR: case SEMINONLINEAR:
        // Gives 0, 1 or 2 for the three keywords in their enum order.
        linearity = k - LINEAR;
        linearity_given = true;
        break;
      case GAMMA_REF: read_number(in, gamma_ref); break;
      case GAMMA_COEFF: read_number(in, gamma_coeff); break;
      case PREPARE_CALCULATION:
        // Without a type object the request waits until TYPE has created one below.
        if (element_type_ptr != nullptr)
          element_type_ptr->prepare_calculation(model, static_cast<int>(id));
        else
          prepare_pending = true;
        break;
      case DEFAULT_PROCESSING:
        // Clears the flags collected so far; flag keywords that follow are added again.
        processing = 0;
        processing_given = true;
        break;
      default:  // the flag keywords, in bit order
        // STRAIN_SOLID sets bit 0 and STRESS_REINF bit 3, which is the value 8.
        processing |= 1 << (k - STRAIN_SOLID);
        processing_given = true;
        break;
    }
  }

  if (!type_text.IsEmpty()) {
    unsigned mask = 0;
    const CString class_name = expand_type_name(type_text, model->get_space_type(), mask);
    // A registered class that is no element type is as unusable as an unregistered one.
    std::unique_ptr<ZKObject> object(
        ZKObject::create_object_of_kind(class_name.GetString(), ZKElementType::GetThisClass(), 0));
    // A throw here frees the new object through unique_ptr and leaves the present element_type_ptr
    // as it was.
    if (object == nullptr || dynamic_cast<ZKElementType*>(object.get()) == nullptr)
      throw_zk_in(in, ZKInpFExc, 506, class_name);
    ZKElementType* type = static_cast<ZKElementType*>(object.get());
    type->preset_finite_element(mask);
    type->eltype_name = type_text;
    type->linearity = linearity;
    type->processing_flags = processing;
    // The id must be set before prepare_calculation, which receives it as an argument.
    set_up_new_id();
    element_type_ptr = static_cast<ZKElementType*>(object.release());
    if (prepare_pending) element_type_ptr->prepare_calculation(model, static_cast<int>(id));
  } else if (element_type_ptr != nullptr) {
    // Without TYPE, the existing object changes just in the settings that the command named.
    if (processing_given) element_type_ptr->processing_flags = processing;
    if (linearity_given) element_type_ptr->linearity = linearity;
  }
  if (element_type_ptr != nullptr) {
    // Applied last, so that it covers both a new and an existing object; a gamma that was not
    // given leaves the object's own value.
    if (gamma_ref < kGivenBelow) element_type_ptr->gamma_ref = gamma_ref;
    if (gamma_coeff < kGivenBelow) element_type_ptr->gamma_coeff = gamma_coeff;
  }
  // Covers a command without TYPE. After the earlier call new_id is false and this one does
  // nothing.
  set_up_new_id();
}
