# Compile settings shared by every target of the project's own code.
add_library(juntamesa_common INTERFACE)
target_compile_features(juntamesa_common INTERFACE cxx_std_20)
target_compile_options(juntamesa_common INTERFACE -Wall -Wextra -pedantic -Werror)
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
