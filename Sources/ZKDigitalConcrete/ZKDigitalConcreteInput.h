// The input words that the printed-track command and the printed-track macro element
// read alike: numbers, the build direction, the thickness with its words and G-code file
// names. Errors are the input error 501 with the input position.
#pragma once

#include <cstdint>

#include "ZKDigitalConcrete/ZKDigitalConcrete.h"

namespace zk_printed_track_input {

[[noreturn]] void syntax_error();
double read_number();
int read_integer();
// Two or three numbers; without a third z is 0 and the word stays in the input.
void read_direction(ZKDigitalConcrete::Point& direction);
// The thickness, then VARIABLE, MIN_COS_ANGLE, VOLUME, NONE, THICK_MIN_COEFF and
// THICK_MAX_COEFF until another word.
void read_thickness(double& thickness, int32_t& mode, double& min_cos_angle, double& thick_min_coeff,
                    double& thick_max_coeff);
// A quoted file name, ".gcode" added when it has no extension, completed in the model's folder.
CString read_gcode_file_name(const ZKFEModel& model, bool empty_allowed);

}  // namespace zk_printed_track_input
