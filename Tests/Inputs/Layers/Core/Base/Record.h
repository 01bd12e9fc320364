/*
 * Defines a plain record that holds a single name string.
 */
#pragma once

#include <string>

#include "ZKUtils/ZKObject.h"

struct Record {
  std::string name;
};
