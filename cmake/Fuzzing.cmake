# libFuzzer builds (clang only, scripts/fuzz): JUNTAMESA_FUZZ builds a libFuzzer binary of each
# fuzz target beside its replay test. JUNTAMESA_FUZZING says whether they are built;
# JUNTAMESA_FUZZ_SANITIZERS are the sanitizers of the fuzzer binaries and the code they test.
option(JUNTAMESA_FUZZ "Build libFuzzer binaries of the fuzz targets (clang only)" OFF)

set(JUNTAMESA_FUZZING OFF)
set(JUNTAMESA_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined)
if(JUNTAMESA_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES Clang)
    set(JUNTAMESA_FUZZING ON)
elseif(JUNTAMESA_FUZZ)
    message(WARNING "JUNTAMESA_FUZZ needs clang; only the replay tests are built")
endif()

# A library the fuzzers test needs coverage feedback too, or the fuzzer runs blind.
function(juntamesa_fuzz_instrument target)
    if(JUNTAMESA_FUZZING)
        target_compile_options(${target} PRIVATE
            -fsanitize=fuzzer-no-link ${JUNTAMESA_FUZZ_SANITIZERS} -fno-omit-frame-pointer)
        target_link_options(${target} INTERFACE -fsanitize=address,undefined)
    endif()
endfunction()
