# Run by CPack on the staged package: strips the executable as Debian's dh_strip does, which
# also drops the compiler's notes that a plain strip keeps.
find_program(strip_program strip REQUIRED)
file(GLOB_RECURSE executables LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
foreach(executable IN LISTS executables)
    execute_process(
        COMMAND ${strip_program} --remove-section=.comment --remove-section=.note ${executable}
        COMMAND_ERROR_IS_FATAL ANY)
    message(STATUS "Stripped ${executable}")
endforeach()
