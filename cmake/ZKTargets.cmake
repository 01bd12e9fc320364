# Helpers that give every deliverable the same shape: sources are gathered from the
# folders the deliverable owns, headers come from Sources/Include, output goes to the
# program folder with RPATH $ORIGIN.

set(ZK_WARNINGS -Wall -Wextra)

function(zk_collect_sources out)
  set(all)
  foreach(dir IN LISTS ARGN)
    file(GLOB found CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND all ${found})
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# zk_library(<Deliverable> [LOADED_WITH_PROGRAM] DIRS <source folders> LINKS <libraries>)
function(zk_library name)
  cmake_parse_arguments(Z "LOADED_WITH_PROGRAM" "" "DIRS;LINKS;PRIVATE_LINKS" ${ARGN})
  zk_collect_sources(srcs ${Z_DIRS})
  file(GLOB app CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} SHARED ${srcs} ${app})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/Sources/Include)
  foreach(dir IN LISTS Z_DIRS)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/${dir})
  endforeach()
  target_compile_options(${name} PRIVATE ${ZK_WARNINGS} -fnon-call-exceptions)
  target_compile_definitions(${name} PRIVATE ZK_MODULE_TARGET="${name}")
  # A library every program links (never one opened later, as the plug-ins are) keeps its
  # thread-local variables in the static block: a read is one load from the thread
  # pointer, not a call to the loader, and the element loop reads them for every element.
  if(Z_LOADED_WITH_PROGRAM)
    target_compile_options(${name} PRIVATE -ftls-model=initial-exec)
  endif()
  target_link_libraries(${name} PRIVATE ${Z_LINKS} OpenMP::OpenMP_CXX ${Z_PRIVATE_LINKS})
  # The links between deliverables are part of the architecture: keep them even where a
  # library does not use its dependency yet.
  target_link_options(${name} PRIVATE "LINKER:--no-as-needed")
  set_target_properties(${name} PROPERTIES BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
endfunction()

# zk_executable(<name> DIRS <source folders> LINKS <libraries>)
function(zk_executable name)
  cmake_parse_arguments(Z "" "" "DIRS;LINKS" ${ARGN})
  zk_collect_sources(srcs ${Z_DIRS})
  file(GLOB app CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs} ${app})
  target_compile_options(${name} PRIVATE ${ZK_WARNINGS} -fnon-call-exceptions)
  target_link_libraries(${name} PRIVATE ${Z_LINKS})
  # Named by the executable, the allocator takes every allocation of the process, those of
  # the plug-ins it loads included.
  if(ZK_JEMALLOC_LIBRARY)
    target_link_libraries(${name} PRIVATE ${ZK_JEMALLOC_LIBRARY})
  endif()
  # The links between deliverables are part of the architecture: keep them even where a
  # library does not use its dependency yet.
  target_link_options(${name} PRIVATE "LINKER:--no-as-needed")
  set_target_properties(${name} PROPERTIES BUILD_RPATH "$ORIGIN" INSTALL_RPATH "$ORIGIN")
endfunction()
