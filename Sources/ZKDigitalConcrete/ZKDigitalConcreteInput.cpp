/*
 * Turns the text of the shared stream zkinp into numbers, directions, thickness settings and file
 * paths. Each reader consumes its words and leaves the stream at the next one, so calls must
 * follow the order of the input. A required number that cannot be read ends in an exception from
 * syntax_error, so callers get no error code to test.
 */
#include "ZKDigitalConcreteInput.h"

#include "ZKFEModel/ZKFEModel.h"
#include "ZKUtils/ZKFileNames.h"
#include "ZKUtils/ZKIStream.h"
#include "ZKUtils/ZKInpFExc.h"
#include "ZKUtils/ZKStream.h"

namespace zk_printed_track_input {

namespace {
const char* const kThicknessWords[] = {"VARIABLE", "MIN_COS_ANGLE", "VOLUME", "NONE", "THICK_MIN_COEFF",
                                       "THICK_MAX_COEFF"};
}  // namespace

void syntax_error() { throw_zk_in(zkinp, ZKInpFExc, 501); }

double read_number() {
  double x = 0.0;
  zkinp >> x;
  if (zkinp.fail()) syntax_error();
  return x;
}

int read_integer() {
  int x = 0;
  zkinp >> x;
  if (zkinp.fail()) syntax_error();
  return x;
}

void read_direction(ZKDigitalConcrete::Point& direction) {
  direction = {0.0, 0.0, 0.0};
  direction[0] = read_number();
  direction[1] = read_number();
  double z = 0.0;
  zkinp >> z;
  // A failed read before the end of the input means that no third number was given; the fail state
  // must be cleared or every later read would fail too.
  if (zkinp.fail() && !zkinp.eof()) {
    // Two numbers: the word after them belongs to the next keyword.
    zkinp.clear();
    z = 0.0;
  }
  direction[2] = z;
}

void read_thickness(double& thickness, int32_t& mode, double& min_cos_angle, double& thick_min_coeff,
                    double& thick_max_coeff) {
  thickness = read_number();
  for (;;) {
    switch (zkinp.read_keyword(6, kThicknessWords)) {
      case 0: mode = 1; break;
      case 1: min_cos_angle = read_number(); break;
      case 2: mode = 2; break;
      // NONE ends the list at once, whereas the other words may follow in any order, a later mode
      // replacing an earlier one.
      case 3: mode = 0; return;
      case 4: thick_min_coeff = read_number(); break;
      case 5: thick_max_coeff = read_number(); break;
      default: return;
    }
  }
}

CString read_gcode_file_name(const ZKFEModel& model, bool empty_allowed) {
  CString file;
  if (zkinp.read_quotation(file) < 0 || (!empty_allowed && file.IsEmpty())) syntax_error();
  if (find_filename_extension(file) < 0) file += ".gcode";
  get_full_path(file, model.work_directory, 0);
  return file;
}

}  // namespace zk_printed_track_input
