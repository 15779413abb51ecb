# cmake -DSOURCE=<file or folder> -DDESTINATION=<folder> [-DEXECUTABLE=1] -P stage_package_tree.cmake
# Copies one file, or a folder's contents, into a package's tree with the bits an install should
# give them whatever the build's file-creation mask: folders 0755, files 0644 (0755 when
# EXECUTABLE is set), so everybody on the machine can read what is installed.
set(folder_bits OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(file_bits OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
if(EXECUTABLE)
  set(file_bits ${folder_bits})
endif()
if(IS_DIRECTORY "${SOURCE}")
  set(SOURCE "${SOURCE}/")
endif()
file(MAKE_DIRECTORY "${DESTINATION}")
file(CHMOD "${DESTINATION}" PERMISSIONS ${folder_bits})
file(COPY "${SOURCE}" DESTINATION "${DESTINATION}" FILE_PERMISSIONS ${file_bits} DIRECTORY_PERMISSIONS ${folder_bits})
