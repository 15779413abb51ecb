# JUCE as this build compiles it: Debian's modules with the fixes in this folder applied.
#
# Every module that a patch here touches is copied into the build tree at configure time and
# the patches are applied to the copy, strictly (no fuzz). The module's targets then compile the
# copy, and every JUCE target finds its headers there before Debian's, so the wrappers, the
# product's shared code and the hosting library all see one JUCE. A patch that no longer applies
# stops the configure step with patch's own report.
#
# A patch is a unified diff against the modules folder (paths a/<module>/..., b/<module>/...);
# text before the first "---" line says what it mends. TAVRO_JUCE_PATCHES names another folder
# of patches; an empty value builds Debian's JUCE as it stands (to see what a patch mends).

set(TAVRO_JUCE_PATCHES ${CMAKE_CURRENT_LIST_DIR} CACHE PATH "Folder of patches applied to JUCE; empty for none")

function(tavro_patch_juce)
  set(patches)
  if(TAVRO_JUCE_PATCHES)
    file(GLOB patches CONFIGURE_DEPENDS ${TAVRO_JUCE_PATCHES}/*.patch)
    list(SORT patches)
  endif()
  set(root ${CMAKE_BINARY_DIR}/juce-patched)
  # An edited patch configures again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patches})
  if(NOT patches)
    file(REMOVE_RECURSE ${root})
    return()
  endif()
  find_program(TAVRO_PATCH patch REQUIRED)

  set(modules)
  foreach(p IN LISTS patches)
    file(STRINGS ${p} targets REGEX "^\\+\\+\\+ b/[^/]+/")
    if(NOT targets)
      message(FATAL_ERROR "JUCE patch ${p} names no file as b/<module>/...")
    endif()
    foreach(t IN LISTS targets)
      string(REGEX REPLACE "^\\+\\+\\+ b/([^/]+)/.*" "\\1" m "${t}")
      list(APPEND modules ${m})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES modules)

  # The copy is made again whenever a patch, the JUCE version or the module list changes.
  set(stamp_text "${JUCE_VERSION} ${JUCE_MODULES_DIR} ${modules}")
  foreach(p IN LISTS patches)
    file(SHA256 ${p} hash)
    string(APPEND stamp_text " ${hash}")
  endforeach()
  string(SHA256 stamp "${stamp_text}")
  set(old_stamp "")
  if(EXISTS ${root}/.stamp)
    file(READ ${root}/.stamp old_stamp)
  endif()
  if(NOT old_stamp STREQUAL stamp)
    file(REMOVE_RECURSE ${root})
    foreach(m IN LISTS modules)
      if(NOT IS_DIRECTORY ${JUCE_MODULES_DIR}/${m})
        message(FATAL_ERROR "A JUCE patch touches module ${m}, which ${JUCE_MODULES_DIR} does not hold")
      endif()
      file(COPY ${JUCE_MODULES_DIR}/${m} DESTINATION ${root})
    endforeach()
    foreach(p IN LISTS patches)
      foreach(mode --dry-run "")
        execute_process(COMMAND ${TAVRO_PATCH} -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch ${mode} -i ${p}
                        WORKING_DIRECTORY ${root} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
        if(NOT rc EQUAL 0)
          file(REMOVE_RECURSE ${root})
          message(FATAL_ERROR "JUCE patch ${p} does not apply to JUCE ${JUCE_VERSION} in ${JUCE_MODULES_DIR}:\n${out}")
        endif()
      endforeach()
    endforeach()
    file(WRITE ${root}/.stamp "${stamp}")
    list(LENGTH patches count)
    message(STATUS "JUCE: ${count} patch(es) applied to ${modules} in ${root}")
  endif()

  # The module targets and JUCE's helper targets that name the patched modules' files.
  string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" dir "${JUCE_MODULES_DIR}")
  get_property(module_targets GLOBAL PROPERTY _juce_module_names)
  set(targets ${module_targets} juce_audio_plugin_client_utils juce_vst3_headers juce_lilv_headers juce_ara_headers)
  foreach(kind AU AUv3 AAX LV2 Standalone Unity VST VST3)
    list(APPEND targets juce_audio_plugin_client_${kind})
  endforeach()
  foreach(t IN LISTS targets)
    if(NOT TARGET ${t})
      continue()
    endif()
    foreach(property INTERFACE_SOURCES INTERFACE_INCLUDE_DIRECTORIES)
      get_target_property(values ${t} ${property})
      if(NOT values)
        continue()
      endif()
      foreach(m IN LISTS modules)
        list(TRANSFORM values REPLACE "^${dir}/${m}(/|$)" "${root}/${m}\\1")
        # Generator expressions name paths inside them.
        list(TRANSFORM values REPLACE ":${dir}/${m}(/|>)" ":${root}/${m}\\1")
      endforeach()
      set_property(TARGET ${t} PROPERTY ${property} ${values})
    endforeach()
  endforeach()
  foreach(m IN LISTS modules)
    set_property(TARGET ${m} PROPERTY INTERFACE_JUCE_MODULE_PATH ${root})
  endforeach()
  # <module/header.h> of a patched module must resolve to the copy in every JUCE user.
  foreach(t IN LISTS module_targets)
    get_target_property(dirs ${t} INTERFACE_INCLUDE_DIRECTORIES)
    set_property(TARGET ${t} PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${root} ${dirs})
  endforeach()
endfunction()
