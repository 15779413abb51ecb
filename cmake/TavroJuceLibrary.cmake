# tavro_add_juce_library(<name> MODULES <module>... DEFINITIONS <definition>...)
# JUCE modules compiled once into a static library for the programs that link it. The library's
# configuration (its definitions, the modules' definitions and include folders) is part of its
# usage requirements, so the programs' own sources see the same JUCE as the library was built with.
# A library of JUCE's code only: it takes none of our warnings.
function(tavro_add_juce_library name)
  cmake_parse_arguments(arg "" "" "MODULES;DEFINITIONS" ${ARGN})
  add_library(${name} STATIC)
  foreach(m ${arg_MODULES})
    target_link_libraries(${name} PRIVATE juce::${m})
    target_compile_definitions(${name} INTERFACE $<TARGET_PROPERTY:${m},INTERFACE_COMPILE_DEFINITIONS>)
  endforeach()
  # Debian's JUCE decodes images with the system's libraries, which JUCE's own targets link.
  target_link_libraries(${name} PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
  target_compile_definitions(${name} PUBLIC ${arg_DEFINITIONS})
  target_compile_definitions(${name} INTERFACE $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
  target_include_directories(${name} INTERFACE $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
  if(NOT TAVRO_SANITIZER)
    target_link_libraries(${name} PRIVATE juce::juce_recommended_config_flags)
  endif()
endfunction()
