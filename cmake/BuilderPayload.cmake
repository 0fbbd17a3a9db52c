# Finds the image builder installed on the build machine and the shared libraries it needs
# beyond the C runtime, copies them into the build tree and describes them as Qt resources:
# EXEFILE/MKISOFS for the builder, DLLFILE/<soname> for each library. Nothing binary is kept
# in the source tree.
#
# Sets TAVRENIX_PAYLOAD_FILES (absolute paths in the build tree) and gives each file its
# resource alias through the QT_RESOURCE_ALIAS source property. The global property
# TAVRENIX_PAYLOAD_SOURCES lists where each file was found, for the package's copyright texts.

find_program(TAVRENIX_BUILDER_PROGRAM NAMES genisoimage mkisofs
    DOC "The ISO 9660 image builder that is embedded in the program")
if(NOT TAVRENIX_BUILDER_PROGRAM)
    message(FATAL_ERROR
        "No image builder found: install Debian's genisoimage (apt-get install genisoimage) "
        "or set TAVRENIX_BUILDER_PROGRAM to the builder's path.")
endif()

find_program(TAVRENIX_LDD ldd REQUIRED)
execute_process(
    COMMAND ${TAVRENIX_LDD} ${TAVRENIX_BUILDER_PROGRAM}
    OUTPUT_VARIABLE ldd_output
    RESULT_VARIABLE ldd_result)
if(NOT ldd_result EQUAL 0)
    message(FATAL_ERROR "ldd could not list the libraries of ${TAVRENIX_BUILDER_PROGRAM}")
endif()

set(payload_dir ${CMAKE_CURRENT_BINARY_DIR}/payload)
file(MAKE_DIRECTORY ${payload_dir})

# configure_file follows symbolic links, so the copy holds the library itself under its soname.
configure_file(${TAVRENIX_BUILDER_PROGRAM} ${payload_dir}/mkisofs COPYONLY)
set_source_files_properties(${payload_dir}/mkisofs PROPERTIES QT_RESOURCE_ALIAS EXEFILE/MKISOFS)
set(TAVRENIX_PAYLOAD_FILES ${payload_dir}/mkisofs)
set_property(GLOBAL PROPERTY TAVRENIX_PAYLOAD_SOURCES ${TAVRENIX_BUILDER_PROGRAM})

# The C runtime (glibc and the dynamic loader) belongs to the system and must match it.
set(c_runtime_pattern "^(linux-vdso|ld-linux|libc|libm|libpthread|libdl|librt|libresolv|libutil)[.-]")

string(REPLACE "\n" ";" ldd_lines "${ldd_output}")
foreach(line IN LISTS ldd_lines)
    if(line MATCHES "^[ \t]*([^ \t]+) => (/[^ \t]+) ")
        set(soname ${CMAKE_MATCH_1})
        set(library_path ${CMAKE_MATCH_2})
        if(soname MATCHES "${c_runtime_pattern}")
            continue()
        endif()
        configure_file(${library_path} ${payload_dir}/${soname} COPYONLY)
        set_source_files_properties(${payload_dir}/${soname}
            PROPERTIES QT_RESOURCE_ALIAS DLLFILE/${soname})
        list(APPEND TAVRENIX_PAYLOAD_FILES ${payload_dir}/${soname})
        set_property(GLOBAL APPEND PROPERTY TAVRENIX_PAYLOAD_SOURCES ${library_path})
        message(STATUS "Builder payload library: ${soname} (${library_path})")
    endif()
endforeach()

message(STATUS "Builder payload: ${TAVRENIX_BUILDER_PROGRAM}")
