# Copies the bundled example project into FOLDER and assesses it with the program's batch
# mode, as the README's main job does; the result pages' tests read what it leaves.
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
file(COPY "${PROJECT}" DESTINATION "${FOLDER}")
get_filename_component(name "${PROJECT}" NAME)
execute_process(COMMAND "${PROGRAM}" "${name}" /batch_execute /backupinpoutfiles
                WORKING_DIRECTORY "${FOLDER}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The batch assessment failed (${status}):\n${out}")
endif()
