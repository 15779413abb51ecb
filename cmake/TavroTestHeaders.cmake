# Precompiled headers for the tests: JUCE's and GoogleTest's headers are read once per JUCE
# configuration instead of once per test source.
# tavro_precompile_test_headers(<library> <header>...): precompiles GoogleTest and <header>s in
# <library>. A precompiled header only serves code compiled with the same code model, so the
# library, whose code only goes into the test programs, is compiled as they are: -fPIE after the
# -fPIC of library code.
function(tavro_precompile_test_headers lib)
  target_compile_options(${lib} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
  target_precompile_headers(${lib} PRIVATE <gtest/gtest.h> ${ARGN})
  tavro_fit_pch_compile(${lib})
endfunction()

# tavro_reuse_test_headers(<program> <library>): <program> compiles with <library>'s precompiled
# headers (it must use the same JUCE configuration).
function(tavro_reuse_test_headers target lib)
  target_precompile_headers(${target} REUSE_FROM ${lib})
  tavro_fit_pch_compile(${target})
endfunction()

# GCC passes over a precompiled header that does not fit without a word; ccache only caches
# compiles that read one when told that their macros and time stamps may differ.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER_LAUNCHER} --get-config sloppiness
                  OUTPUT_VARIABLE tavro_ccache_sloppiness OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REPLACE " " "" tavro_ccache_sloppiness "${tavro_ccache_sloppiness},pch_defines,time_macros")
  string(REGEX REPLACE "^," "" tavro_ccache_sloppiness "${tavro_ccache_sloppiness}")
endif()
function(tavro_fit_pch_compile target)
  target_compile_options(${target} PRIVATE -Winvalid-pch)
  if(tavro_ccache_sloppiness)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=${tavro_ccache_sloppiness};${CMAKE_CXX_COMPILER_LAUNCHER}")
  endif()
endfunction()
