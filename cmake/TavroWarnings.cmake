# tavro_warnings: the warnings of all our own code. Every target of ours links it PRIVATE, and no
# target sets warning flags of its own (JUCE's module sources compiled inside a target of ours get
# them too, but for one false report of GCC's: see plugin/CMakeLists.txt). The set is the one JUCE
# recommends to its users.
if(TARGET tavro_warnings)
  return()
endif()
add_library(tavro_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(tavro_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wstrict-aliasing -Wuninitialized -Wunused-parameter
    -Wsign-compare -Wsign-conversion -Wunreachable-code -Wcast-align -Wswitch-enum
    -Wredundant-decls -Wshadow
    -Wno-implicit-fallthrough -Wno-ignored-qualifiers -Wno-strict-overflow
    $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>
    $<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual -Wreorder -Wzero-as-null-pointer-constant>)
endif()
