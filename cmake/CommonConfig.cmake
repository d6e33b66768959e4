# Compile settings shared by every target of the project's own code. Warnings are errors only in
# the project's own checks (JUNTAMESA_WERROR=ON, set by scripts/test and .ci/run): a packager's
# build with another compiler or optimisation level warns and goes on.
option(JUNTAMESA_WERROR "Treat compiler warnings as errors (the project's own checks)" OFF)
set(JUNTAMESA_WARNINGS -Wall -Wextra -pedantic $<$<BOOL:${JUNTAMESA_WERROR}>:-Werror>)

add_library(juntamesa_common INTERFACE)
target_compile_features(juntamesa_common INTERFACE cxx_std_20)
target_compile_options(juntamesa_common INTERFACE ${JUNTAMESA_WARNINGS})
target_compile_definitions(juntamesa_common INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_FOREACH)
if(JUNTAMESA_SANITIZE)
    target_compile_options(juntamesa_common INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(juntamesa_common INTERFACE -fsanitize=address,undefined)
endif()
