# The demo's installation beside the client: ../common/... sound files and chat.ini, made by
# scripts/make-demo-assets with sox and espeak-ng (scripts/install-deps). Without the tools the
# client runs silent and without stock phrases, so the build goes on with a note.
find_program(MORVASK_SOX sox)
find_program(MORVASK_ESPEAK espeak-ng)
if(MORVASK_SOX AND MORVASK_ESPEAK AND TARGET morvask)
  add_custom_target(morvask_demo_assets ALL
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/make-demo-assets $<TARGET_FILE_DIR:morvask>
    COMMENT "Demo sounds and stock phrases beside the client"
    VERBATIM)
else()
  message(STATUS "sox or espeak-ng missing: no demo sounds (scripts/install-deps installs them)")
endif()
