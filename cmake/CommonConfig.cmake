# Compile settings shared by every target of the project's own code. Warnings are errors only in
# the project's own checks (JUNTAMESA_WERROR=ON, set by scripts/test and .ci/run): a packager's
# build with another compiler or optimisation level warns and goes on.
option(JUNTAMESA_WERROR "Treat compiler warnings as errors (the project's own checks)" OFF)
option(JUNTAMESA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

# The warnings and sanitizers, for C and C++ alike.
add_library(juntamesa_build_flags INTERFACE)
target_compile_options(juntamesa_build_flags INTERFACE
    -Wall -Wextra -pedantic $<$<BOOL:${JUNTAMESA_WERROR}>:-Werror>)
if(JUNTAMESA_SANITIZE)
    # -O1 and line tables, as the sanitizers' own documentation advises: the same findings and
    # stack traces, in about half the compile time of -O2 with full debug information.
    target_compile_options(juntamesa_build_flags INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
        -O1 -g1)
    target_link_options(juntamesa_build_flags INTERFACE -fsanitize=address,undefined)
endif()

# The C++ code's settings: the standard and Qt's safety switches.
add_library(juntamesa_common INTERFACE)
target_link_libraries(juntamesa_common INTERFACE juntamesa_build_flags)
target_compile_features(juntamesa_common INTERFACE cxx_std_20)
target_compile_definitions(juntamesa_common INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_FOREACH)
