// The shared helpers of the fracture-plastic materials: input blocks, units of the
// output items, checks, the order test and the state records of the first instances.
#include <cmath>
#include <string>

#include "ZKMaterial/ZKElastIsotropic/ZKFractPlastic/ZKFractPlasticMaterials.h"

// Gives the fracture-plastic materials the common steps around their computation: recognising a
// part's block in the input, naming units for output, testing stresses against crack strengths and
// raising errors with the material's id. The functions keep no state of their own. The first
// instance of the combined state is also instantiated and registered under its class name here.
template class FPS<3, 3, Sig3D, EEps3D, SEEps<3, 3, 0>, SEEps<3, 3, 1>, FRS, GPS_3D>;

namespace {

const AFX_TEMPLATE_CLASSINIT init_state(
    &FPS_FRS_GPS::classFPS,
    "class FPS<3,3,class Sig3D,class EEps3D,class SEEps<3,3,0>,class SEEps<3,3,1>,class FRS_3D,class GPS_3D>");

const char* const kParts[] = {"FRACTURING", "PLASTIC"};
const char* const kPart[] = {"PART"};
const char* const kMultiplier[] = {"FT_MULTIP", "FT_MULT", "FT_MULTIPLIER"};

}  // namespace

namespace zk_fp_detail {

// Returns 0 for FRACTURING, 1 for PLASTIC and -1 if neither keyword stands next.
int read_part_keyword() {
  const int block = zkinp.read_keyword(2, kParts);
  if (block < 0) return -1;
  // The result is not used, so the word PART may be left out.
  zkinp.read_keyword(1, kPart);
  CString next;
  // Looks one word ahead to make sure that something follows the keyword. The word is put back
  // below for the part's own reader.
  zkinp >> next;
  if (zkinp.fail()) {
    // The failed state is cleared before the exception is built from the stream.
    zkinp.clear();
    throw zk_make_exception_in<ZKInpFExc>(zkinp, block == 0 ? 67 : 73, "read_(ZKFractPlastic)", __TIMESTAMP__,
                                          "ZKUtils_MFC", 502);
  }
  zkinp.putback(next);
  return block;
}

bool is_multiplier_name(const CString& name) {
  for (const char* word : kMultiplier)
    if (name.CompareNoCase(word) == 0) return true;
  return false;
}

// Without a model the unit texts are empty, but NONE_TEXT still gives "None".
CString units_text(Units units) {
  const ZKFEModel* model = FE_Model_Ptr.get();
  switch (units) {
    case STRESS:
      return model != nullptr ? model->units[ZK_UNITS_STRESS].name : CString();
    case LENGTH:
      return model != nullptr ? model->units[ZK_UNITS_LENGTH].name : CString();
    case FORCE_PER_LENGTH:
      return model != nullptr ? model->units[ZK_UNITS_FORCE].name + "/" + model->units[ZK_UNITS_LENGTH].name
                              : CString();
    case NONE_TEXT:
      return "None";
    default:
      return CString();
  }
}

// The source and line come from the caller, so the exception names the place of the failed check
// and not this helper.
void raise_check(int number, const ZKMaterial& material, const char* source, int line) {
  const std::string id = std::to_string(material.id.get_ref_id());
  throw zk_make_exception<ZKMaterialExtendedAExc>(line, source, __TIMESTAMP__, "ZKMaterials_Extended_A", number,
                                                  id.c_str());
}

double max_crack_strain(const RCV& max_fract_strain) {
  // Starting at zero makes an empty vector or purely negative strains give 0.
  double largest = 0.0;
  for (int i = 1; i <= 3 && i <= max_fract_strain.rows(); ++i) largest = std::max(largest, max_fract_strain(i));
  return largest;
}

// Returns 1 if no crack direction exceeds its strength and 0 at the first that does. The
// directions are the rows of M.
int check_sigma(const Sig3D& sigma, const RM& M, const RCV& strength) {
  // The normal stress n_i . sigma n_i of crack direction i (engineering order xx, yy,
  // zz, xy, yz, xz of the stress components).
  const int row[3][3] = {{1, 4, 6}, {4, 2, 5}, {6, 5, 3}};
  for (int i = 1; i <= 3; ++i) {
    double s = 0.0;
    // For the direction (0.707, 0.707, 0) and a shear stress xy of 3 alone, the two mixed terms
    // give s = 2 * 0.5 * 3 = 3.
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) s += M(i, a + 1) * sigma(row[a][b]) * M(i, b + 1);
    // Compression passes whatever the strength is, and a stress equal to the strength passes too.
    if (s >= 0.0 && s > strength(i)) return 0;
  }
  return 1;
}

void raise_abandoned(const ZKMaterial& material) {
  const std::string id = std::to_string(material.id.get_ref_id());
  throw zk_make_exception<ZKFEModelExc>(416, "ZKFractPlastic_(ZK3DNonLinCementitious)", __TIMESTAMP__, "ZKFEModel",
                                        351, "material", id.c_str(), "ZK3DNonLinCementitiousMaterial");
}

// Error 303 is given the condition that should have held, not a description of the failure.
void raise_not_a_number() { throw_zk(ZKException, 303, "strain increment is a number"); }

}  // namespace zk_fp_detail
