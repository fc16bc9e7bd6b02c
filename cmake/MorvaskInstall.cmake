# The installed client, laid out as the program finds its files: the program in a folder of its
# own (chat.ini beside it), the shared sound folders in common/ beside that folder, and a
# launcher link in bin/ (the program's folder is taken from the link's target, /proc/self/exe).
# Only the client is installed: the test peers, tests and benchmarks have no install rules.
# `cpack -G DEB` in the build folder packs the same files as morvask_<version>_<arch>.deb.
if(NOT TARGET morvask)
  return()
endif()

set(MORVASK_INSTALL_DIR lib/morvask CACHE STRING
  "Folder below the prefix that holds the program's folder and the shared sound folders")
set(morvask_program_dir ${MORVASK_INSTALL_DIR}/kelto)

install(TARGETS morvask RUNTIME DESTINATION ${morvask_program_dir} COMPONENT client)

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/launcher)
file(RELATIVE_PATH launcher_target /bin /${morvask_program_dir}/morvask)
file(CREATE_LINK ${launcher_target} ${CMAKE_BINARY_DIR}/launcher/morvask SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/launcher/morvask DESTINATION bin COMPONENT client)

# The demo's sounds and stock phrases (cmake/MorvaskDemo.cmake) are the installed defaults.
if(TARGET morvask_demo_assets)
  get_target_property(morvask_binary_dir morvask BINARY_DIR)
  cmake_path(GET morvask_binary_dir PARENT_PATH morvask_family_dir)
  install(FILES ${morvask_binary_dir}/chat.ini DESTINATION ${morvask_program_dir}
          COMPONENT client)
  foreach(folder music kest dravik orvel)
    install(DIRECTORY ${morvask_family_dir}/common/${folder}
            DESTINATION ${MORVASK_INSTALL_DIR}/common COMPONENT client
            FILES_MATCHING PATTERN "*.wav")
  endforeach()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvask)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Morvask table client, a four-seat card game with wild cards")
set(CPACK_PACKAGE_CONTACT "Morvask developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The Qt and C++ libraries come from dpkg-shlibdeps; what the program loads at run time without
# linking it is named here: the audio output's GStreamer elements (appsrc, audioconvert,
# autoaudiosink) and a font for the Chinese texts. Qt's xcb and GIF plugins are in libqt6gui6.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, fonts-wqy-microhei")
# The web button opens the game information page in the default browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
