# The Windows package: `cpack -G ZIP` in the build folder gives a ZIP with
# colordemo.exe and the manual as text at the top, and the library (the
# static libraries, headers, CMake package and pkg-config file) beside them.
install(FILES ${PROJECT_SOURCE_DIR}/cmake/copyright DESTINATION . RENAME copyright.txt
        COMPONENT runtime)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME colordemo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_SYSTEM_NAME windows-x86_64)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
