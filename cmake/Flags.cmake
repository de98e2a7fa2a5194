# Compiler flags shared by every target.
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# Both machines of a network match must compute the same floats: no contraction into FMA, no
# fast-math, no machine-specific instruction sets.
add_compile_options(-ffp-contract=off -fno-fast-math)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-fno-strict-aliasing)
endif()

if(KESTRANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
if(KESTRANE_FUZZ)
  # Everything is built with coverage for libFuzzer; the fuzz targets add -fsanitize=fuzzer.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
