// Checks shared by the tension-softening laws' sources.
#pragma once

#include "ZKFEModel/ZKSmartId.h"

class ZKFunction;

namespace zk_tsl {

// ZKInpFExc number with the value as text.
[[noreturn]] void refuse(int number, double value);
// 503 unless v > 0.
void positive(double v);
// Assertion error 303 "0": an operation the law does not provide.
[[noreturn]] void missing();
// Assertion error 303 "stiff>0." unless k > 0.
void check_stiffness(double k);
// ZKInpFExc 504 with the integer as text.
[[noreturn]] void refuse_integer(int value);
// The model function a law's smart id refers to; 303 with the user id when it names none.
const ZKFunction& model_function(const SId<int, int, ZKFunction>& id);
// Hordijk's curve of strength ft and critical opening wc at w, at least 0.001 ft.
double hordijk(double ft, double w, double wc);

}  // namespace zk_tsl
