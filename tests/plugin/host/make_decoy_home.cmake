# A user's home folder with another Tavro.lv2 in ~/.lv2, where the README tells users to copy it:
# a copy of the built bundle that claims a newer version, so lilv prefers it whenever it sees it.
# The hosted tests run with it as HOME and must still load the build's own binary.
#   cmake -DBUNDLE=<built Tavro.lv2> -DHOME_DIR=<folder> -P make_decoy_home.cmake
file(REMOVE_RECURSE ${HOME_DIR})
file(COPY ${BUNDLE} DESTINATION ${HOME_DIR}/.lv2)
get_filename_component(name ${BUNDLE} NAME)
set(data ${HOME_DIR}/.lv2/${name}/dsp.ttl)
file(READ ${data} ttl)
string(REGEX REPLACE "lv2:minorVersion [0-9]+" "lv2:minorVersion 98" decoy "${ttl}")
if(decoy STREQUAL ttl)
  message(FATAL_ERROR "${data} names no lv2:minorVersion to raise")
endif()
file(WRITE ${data} "${decoy}")
