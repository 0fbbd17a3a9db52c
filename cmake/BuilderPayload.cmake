# Finds the image builders installed on the build machine and the shared libraries each needs
# beyond the C runtime, copies them into the build tree and describes them as Qt resources:
# EXEFILE/<NAME> for a builder (GENISOIMAGE for genisoimage, XORRISO for xorriso), DLLFILE/<soname>
# for each library (one copy when both builders need it) and LIBLIST/<NAME>, the sonames that
# builder needs, one a line. Nothing binary is kept in the source tree.
#
# TAVRENIX_BUILDERS chooses which builders to embed: "auto" (the default) embeds each one found,
# and at least one must be; a list ("genisoimage;xorriso", "xorriso") requires exactly those.
#
# Sets TAVRENIX_PAYLOAD_FILES (absolute paths in the build tree) and gives each file its
# resource alias through the QT_RESOURCE_ALIAS source property. The global property
# TAVRENIX_PAYLOAD_SOURCES lists where each file was found, for the package's copyright texts.
# TAVRENIX_EMBEDDED_BUILDERS lists the builders embedded.
#
# Each builder's version is read from its -version line. The program follows the rules measured
# on one version of each (tests/data/xorriso-sweep, tests/data/link-targets): the newest measured
# version that is not newer than the embedded one, or the oldest measured for an older one, said
# at configure time when the embedded version was not measured itself.
# TAVRENIX_XORRISO_VERSION and TAVRENIX_XORRISO_RULES_VERSION hold xorriso's ("0.0.0": none).

set(TAVRENIX_BUILDERS auto CACHE STRING
    "The image builders to embed: auto (each one found), or a list of genisoimage and xorriso")

# Keep in step with MeasuredXorrisoVersions (src/core/builders/xorriso/XorrisoRules.cpp).
set(TAVRENIX_MEASURED_VERSIONS_genisoimage 1.1.11)
set(TAVRENIX_MEASURED_VERSIONS_xorriso 1.5.4 1.5.6 1.5.8)
set(TAVRENIX_XORRISO_VERSION 0.0.0)
set(TAVRENIX_XORRISO_RULES_VERSION 1.5.4)

# Reads the version of builder at program ("xorriso 1.5.8.pl02 : …", "genisoimage 1.1.11
# (Linux)") into version and the measured version whose rules it gets into rules.
function(tavrenix_builder_version builder program version_var rules_var)
    execute_process(
        COMMAND ${program} -version
        OUTPUT_VARIABLE version_output
        ERROR_VARIABLE version_output
        RESULT_VARIABLE version_result)
    set(measured ${TAVRENIX_MEASURED_VERSIONS_${builder}})
    list(GET measured 0 rules)
    if(version_output MATCHES "${builder} ([0-9]+\\.[0-9]+\\.[0-9]+)")
        set(version ${CMAKE_MATCH_1})
    else()
        message(WARNING "${program} -version gave no version (exit ${version_result}): "
            "built with the rules of ${builder} ${rules}, the oldest measured")
        set(version 0.0.0)
    endif()
    foreach(candidate IN LISTS measured)
        if(version VERSION_GREATER_EQUAL candidate)
            set(rules ${candidate})
        endif()
    endforeach()
    if(version STREQUAL rules)
        message(STATUS "Builder version: ${builder} ${version}, measured")
    elseif(NOT version STREQUAL "0.0.0")
        message(WARNING "Builder version: ${builder} ${version} has not been measured: built with "
            "the rules of ${builder} ${rules}, the nearest measured version")
    endif()
    set(${version_var} ${version} PARENT_SCOPE)
    set(${rules_var} ${rules} PARENT_SCOPE)
endfunction()

find_program(TAVRENIX_LDD ldd REQUIRED)
set(payload_dir ${CMAKE_CURRENT_BINARY_DIR}/payload)
file(MAKE_DIRECTORY ${payload_dir})
set(TAVRENIX_PAYLOAD_FILES)
set(TAVRENIX_EMBEDDED_BUILDERS)
set_property(GLOBAL PROPERTY TAVRENIX_PAYLOAD_SOURCES)

# The C runtime (glibc and the dynamic loader) belongs to the system and must match it.
set(c_runtime_pattern "^(linux-vdso|ld-linux|libc|libm|libpthread|libdl|librt|libresolv|libutil)[.-]")

# Embeds the builder at program under the resource name, with the libraries ldd lists for it.
function(tavrenix_embed_builder builder program resource)
    execute_process(
        COMMAND ${TAVRENIX_LDD} ${program}
        OUTPUT_VARIABLE ldd_output
        RESULT_VARIABLE ldd_result)
    if(NOT ldd_result EQUAL 0)
        message(FATAL_ERROR "ldd could not list the libraries of ${program}")
    endif()
    string(TOLOWER ${resource} file_name)
    # configure_file follows symbolic links, so the copy holds the file itself.
    configure_file(${program} ${payload_dir}/${file_name} COPYONLY)
    set_source_files_properties(${payload_dir}/${file_name}
        PROPERTIES QT_RESOURCE_ALIAS EXEFILE/${resource})
    set(files ${TAVRENIX_PAYLOAD_FILES} ${payload_dir}/${file_name})
    set_property(GLOBAL APPEND PROPERTY TAVRENIX_PAYLOAD_SOURCES ${program})

    set(sonames)
    string(REPLACE "\n" ";" ldd_lines "${ldd_output}")
    foreach(line IN LISTS ldd_lines)
        if(line MATCHES "^[ \t]*([^ \t]+) => (/[^ \t]+) ")
            set(soname ${CMAKE_MATCH_1})
            set(library_path ${CMAKE_MATCH_2})
            if(soname MATCHES "${c_runtime_pattern}")
                continue()
            endif()
            list(APPEND sonames ${soname})
            if(NOT ${payload_dir}/${soname} IN_LIST files)
                configure_file(${library_path} ${payload_dir}/${soname} COPYONLY)
                set_source_files_properties(${payload_dir}/${soname}
                    PROPERTIES QT_RESOURCE_ALIAS DLLFILE/${soname})
                list(APPEND files ${payload_dir}/${soname})
                set_property(GLOBAL APPEND PROPERTY TAVRENIX_PAYLOAD_SOURCES ${library_path})
            endif()
            message(STATUS "Builder payload library of ${builder}: ${soname} (${library_path})")
        endif()
    endforeach()
    list(JOIN sonames "\n" soname_lines)
    file(WRITE ${payload_dir}/${file_name}.libraries "${soname_lines}\n")
    set_source_files_properties(${payload_dir}/${file_name}.libraries
        PROPERTIES QT_RESOURCE_ALIAS LIBLIST/${resource})
    list(APPEND files ${payload_dir}/${file_name}.libraries)
    set(TAVRENIX_PAYLOAD_FILES ${files} PARENT_SCOPE)
    set(TAVRENIX_EMBEDDED_BUILDERS ${TAVRENIX_EMBEDDED_BUILDERS} ${builder} PARENT_SCOPE)
    message(STATUS "Builder payload: ${builder} (${program})")
endfunction()

if(TAVRENIX_BUILDERS STREQUAL "auto")
    set(wanted genisoimage xorriso)
    set(required FALSE)
else()
    set(wanted ${TAVRENIX_BUILDERS})
    set(required TRUE)
endif()

foreach(builder IN LISTS wanted)
    if(builder STREQUAL "genisoimage")
        find_program(TAVRENIX_GENISOIMAGE_PROGRAM NAMES genisoimage
            DOC "Debian's genisoimage, embedded as the default image builder")
        set(program ${TAVRENIX_GENISOIMAGE_PROGRAM})
        set(resource GENISOIMAGE)
    elseif(builder STREQUAL "xorriso")
        find_program(TAVRENIX_XORRISO_PROGRAM NAMES xorriso
            DOC "xorriso, embedded as the image builder for what genisoimage cannot build")
        set(program ${TAVRENIX_XORRISO_PROGRAM})
        set(resource XORRISO)
    else()
        message(FATAL_ERROR "Unknown image builder in TAVRENIX_BUILDERS: ${builder} "
            "(genisoimage and xorriso are known)")
    endif()
    if(program)
        tavrenix_embed_builder(${builder} ${program} ${resource})
        tavrenix_builder_version(${builder} ${program} version rules)
        if(builder STREQUAL "xorriso")
            set(TAVRENIX_XORRISO_VERSION ${version})
            set(TAVRENIX_XORRISO_RULES_VERSION ${rules})
        endif()
    elseif(required)
        message(FATAL_ERROR "Image builder ${builder} not found: install it "
            "(apt-get install ${builder}) or leave it out of TAVRENIX_BUILDERS.")
    endif()
endforeach()

if(NOT TAVRENIX_EMBEDDED_BUILDERS)
    message(FATAL_ERROR
        "No image builder found: install Debian's genisoimage or xorriso "
        "(apt-get install genisoimage xorriso).")
endif()
# For the texts configured elsewhere (the manual pages), which name only these.
set_property(GLOBAL PROPERTY TAVRENIX_EMBEDDED_BUILDERS ${TAVRENIX_EMBEDDED_BUILDERS})
