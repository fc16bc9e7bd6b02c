# The installed client, laid out as Debian lays out a game and as the program finds its files:
# the program in a folder of its own below lib/games/morvask, with chat.ini beside it and the
# shared sound folders in common/ beside that folder; both are links into share/games/morvask,
# where the files that are the same on every architecture live. games/morvask is a link to the
# program (the program's folder is taken from the link's target, /proc/self/exe). The manual
# page, the copyright and the changelog go where Debian looks for them.
# Only the client is installed: the test peers, tests and benchmarks have no install rules.
# `cpack -G DEB` in the build folder packs the same files as morvask_<version>_<arch>.deb.
if(NOT TARGET morvask)
  return()
endif()

set(MORVASK_GAME_DIR lib/games/morvask CACHE STRING
  "Folder below the prefix that holds the program's folder and the links to its shared files")
set(MORVASK_DATA_DIR share/games/morvask CACHE STRING
  "Folder below the prefix that holds the sounds and the stock phrases")
set(MORVASK_PACKAGE_MAINTAINER "Morvask developers <developers@morvask.net>" CACHE STRING
  "The package's maintainer, as a name and an address in angle brackets")
set(morvask_program_dir ${MORVASK_GAME_DIR}/kelto)
set(morvask_doc_dir share/doc/morvask)

install(TARGETS morvask RUNTIME DESTINATION ${morvask_program_dir} COMPONENT client)
# A stripped program (cpack, `cmake --install --strip`) also loses the compilers' version strings
# in .comment, which strip keeps.
if(CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${morvask_program_dir}/morvask\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT client)
endif()

# morvask_install_link(<link below the prefix> <target below the prefix>): a relative link, so
# that the installation works under any prefix and in a package.
set(morvask_links_dir ${CMAKE_BINARY_DIR}/install-links)
function(morvask_install_link link target)
  cmake_path(GET link PARENT_PATH link_dir)
  cmake_path(GET link FILENAME link_name)
  file(RELATIVE_PATH relative /${link_dir} /${target})
  file(MAKE_DIRECTORY ${morvask_links_dir}/${link_dir})
  file(CREATE_LINK ${relative} ${morvask_links_dir}/${link} SYMBOLIC)
  install(FILES ${morvask_links_dir}/${link} DESTINATION ${link_dir} COMPONENT client)
endfunction()
morvask_install_link(games/morvask ${morvask_program_dir}/morvask)

# The demo's sounds and stock phrases (cmake/MorvaskDemo.cmake) are the installed defaults.
if(TARGET morvask_demo_assets)
  get_target_property(morvask_binary_dir morvask BINARY_DIR)
  cmake_path(GET morvask_binary_dir PARENT_PATH morvask_family_dir)
  install(FILES ${morvask_binary_dir}/chat.ini DESTINATION ${MORVASK_DATA_DIR}/kelto
          COMPONENT client)
  foreach(folder music kest dravik orvel)
    install(DIRECTORY ${morvask_family_dir}/common/${folder}
            DESTINATION ${MORVASK_DATA_DIR}/common COMPONENT client
            FILES_MATCHING PATTERN "*.wav")
  endforeach()
  morvask_install_link(${morvask_program_dir}/chat.ini ${MORVASK_DATA_DIR}/kelto/chat.ini)
  morvask_install_link(${MORVASK_GAME_DIR}/common ${MORVASK_DATA_DIR}/common)
endif()

# The manual page and the changelog compressed as Debian wants them (gzip -9n: no name, no
# time, so the package is the same on every build); the copyright names the maintainer.
find_program(MORVASK_GZIP gzip REQUIRED)
set(morvask_docs_out ${CMAKE_BINARY_DIR}/doc)
string(REGEX REPLACE " *<[^>]*>$" "" MORVASK_COPYRIGHT_HOLDER "${MORVASK_PACKAGE_MAINTAINER}")
configure_file(${PROJECT_SOURCE_DIR}/doc/copyright.in ${morvask_docs_out}/copyright @ONLY)
add_custom_command(
  OUTPUT ${morvask_docs_out}/morvask.6.gz ${morvask_docs_out}/changelog.gz
  COMMAND sh -c "\"$0\" -9n -c \"$1\" > \"$2\" && \"$0\" -9n -c \"$3\" > \"$4\""
          ${MORVASK_GZIP}
          ${PROJECT_SOURCE_DIR}/doc/morvask.6 ${morvask_docs_out}/morvask.6.gz
          ${PROJECT_SOURCE_DIR}/doc/changelog ${morvask_docs_out}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/morvask.6 ${PROJECT_SOURCE_DIR}/doc/changelog
  COMMENT "Compressing the manual page and the changelog"
  VERBATIM)
add_custom_target(morvask_docs ALL
  DEPENDS ${morvask_docs_out}/morvask.6.gz ${morvask_docs_out}/changelog.gz)
install(FILES ${morvask_docs_out}/morvask.6.gz DESTINATION share/man/man6 COMPONENT client)
install(FILES ${morvask_docs_out}/copyright ${morvask_docs_out}/changelog.gz
        DESTINATION ${morvask_doc_dir} COMPONENT client)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvask)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "table client of a four-seat online card game with wild cards")
set(CPACK_PACKAGE_DESCRIPTION [[
The table client of Morvask, a four-seat online card game with wild cards.
A lobby program starts it with the player's line; it logs in to a table
server over TCP, directly or through a SOCKS5 proxy, shows the table, checks
and sends the player's plays, counts down turns, reconnects after drops,
chats with typed text and stock phrases, and keeps the score boards of the
games at the table.

The package holds the program, its sounds and its stock phrases.]])
set(CPACK_PACKAGE_CONTACT "${MORVASK_PACKAGE_MAINTAINER}")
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
