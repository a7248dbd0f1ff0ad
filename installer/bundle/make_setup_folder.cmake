# Makes the setup folder of DrelmFTP from the built programs:
#   installer     the setup program
#   SETUP.INI     the setup description
#   SETUP.DAT     the text of the first page
#   SETUP.RAR     the programs, as a gzip-compressed pax tar archive (the
#                 setup program reads any format libarchive reads)
#   SETUP.UNI     the uninstaller
# Run by the target setup_folder with these variables set:
#   OUT, STAGE, SOURCE_DIR, BINARY_DIR, CLIENT, CLI, INSTALLER, ERASER, HELP, STRIP
file(REMOVE_RECURSE "${OUT}" "${STAGE}")
file(MAKE_DIRECTORY "${OUT}" "${STAGE}")

file(COPY "${CLIENT}" "${CLI}" DESTINATION "${STAGE}" FILE_PERMISSIONS
     OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(COPY "${HELP}" DESTINATION "${STAGE}")
file(COPY "${SOURCE_DIR}/installer/bundle/drelmftp.svg" DESTINATION "${STAGE}")
if(STRIP)
  get_filename_component(client_name "${CLIENT}" NAME)
  get_filename_component(cli_name "${CLI}" NAME)
  execute_process(COMMAND "${STRIP}" --strip-debug "${STAGE}/${client_name}" "${STAGE}/${cli_name}")
endif()

file(GLOB staged RELATIVE "${STAGE}" "${STAGE}/*")
list(SORT staged)
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar czf "${OUT}/SETUP.RAR" --format=pax -- ${staged}
                WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE packed)
if(NOT packed EQUAL 0)
  message(FATAL_ERROR "could not pack ${OUT}/SETUP.RAR")
endif()

configure_file("${SOURCE_DIR}/installer/bundle/SETUP.INI.in" "${OUT}/SETUP.INI" @ONLY)
file(COPY "${SOURCE_DIR}/installer/bundle/SETUP.DAT" DESTINATION "${OUT}")
file(COPY "${INSTALLER}" DESTINATION "${OUT}")
configure_file("${ERASER}" "${OUT}/SETUP.UNI" COPYONLY)
if(STRIP)
  get_filename_component(installer_name "${INSTALLER}" NAME)
  execute_process(COMMAND "${STRIP}" --strip-debug "${OUT}/${installer_name}" "${OUT}/SETUP.UNI")
endif()
file(CHMOD "${OUT}/SETUP.UNI" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)
file(REMOVE_RECURSE "${STAGE}")
message(STATUS "setup folder: ${OUT}")
