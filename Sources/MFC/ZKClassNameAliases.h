// Old class names that archives may still hold, and the names they stand for now.
#pragma once

#include <string>
#include <vector>

struct ZKClassNameAlias {
  std::string old_name;
  std::string current_name;
};

// Renamed classes (table A) in row order; the first equal old name decides.
const std::vector<ZKClassNameAlias>& zk_class_alias_table_a();

// Old spellings of container, id-map and smart-id type names (table B), row order.
const std::vector<ZKClassNameAlias>& zk_class_alias_table_b();

// Names that earlier builds of the engine registered for classes that now carry their
// run-time type names. Only archives are read through it: a lookup by name for the input
// language or the catalogue knows the current names alone.
const std::vector<ZKClassNameAlias>& zk_earlier_class_names();

// Current name for an old name: the first row of the table whose old name equals
// name, or nullptr.
const std::string* zk_find_class_alias(const std::vector<ZKClassNameAlias>& table,
                                       const char* name);
