// The Python functions of reals that the bridge hands out (ZKPythonBridge_functions.cpp).
#pragma once

double zk_python_function_value(const char* module_name, const char* function_name, double x);
double zk_python_coordinate_value(const char* module, const char* function, const double* coords, int n);
