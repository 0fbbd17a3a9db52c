# Every target links tavrenix_compiler_flags, so warnings and sanitizers are set in one place.
add_library(tavrenix_compiler_flags INTERFACE)

target_compile_options(tavrenix_compiler_flags INTERFACE -Wall -Wextra -Wpedantic)
target_compile_definitions(tavrenix_compiler_flags INTERFACE
    QT_DISABLE_DEPRECATED_BEFORE=0x060400
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

# The program's own code states every conversion between bytes and text: file names are bytes
# in the locale's encoding, and a silent Latin-1 or UTF-8 guess would corrupt them. Tests are
# left out: they compare against many literal texts, which stay readable as plain literals.
add_library(tavrenix_explicit_strings INTERFACE)
target_compile_definitions(tavrenix_explicit_strings INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY)

# Tests and their helpers are compiled for build time, not speed: their heavy templates cost
# twice as much at full optimization and debug level, and what they measure is the code under
# test, which keeps the build's own flags. Line tables still name the line of a failure.
# gold links each test in half the time where binutils still ships it (Debian 12); newer
# releases dropped it from binutils, and there the tests link with the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=gold TAVRENIX_HAVE_GOLD)
add_library(tavrenix_test_flags INTERFACE)
target_compile_options(tavrenix_test_flags INTERFACE -g1)
if(TAVRENIX_HAVE_GOLD)
    target_link_options(tavrenix_test_flags INTERFACE -fuse-ld=gold)
endif()
if(TAVRENIX_SANITIZE)
    # Instrumented, the tests' templates cost most at any optimization.
    target_compile_options(tavrenix_test_flags INTERFACE -O0)
else()
    # Hardening flags such as _FORTIFY_SOURCE need some optimization.
    target_compile_options(tavrenix_test_flags INTERFACE -O1)
endif()

if(TAVRENIX_WERROR)
    target_compile_options(tavrenix_compiler_flags INTERFACE -Werror)
endif()

if(TAVRENIX_SANITIZE)
    set(sanitizer_flags -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_compile_options(tavrenix_compiler_flags INTERFACE ${sanitizer_flags})
    target_link_options(tavrenix_compiler_flags INTERFACE ${sanitizer_flags})
endif()

# The fuzz build instruments the whole core for libFuzzer's coverage and checks every access;
# only the fuzz target links libFuzzer itself (tests/fuzz).
if(TAVRENIX_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TAVRENIX_BUILD_FUZZERS needs clang, which brings libFuzzer")
    endif()
    target_compile_options(tavrenix_compiler_flags INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(tavrenix_compiler_flags INTERFACE -fsanitize=address,undefined)
endif()
