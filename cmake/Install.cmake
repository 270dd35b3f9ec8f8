# The program and its manual page (component "runtime", when the program is
# built: COLORDEMO_PROGRAM); the libraries, headers under include/colordemo, a
# CMake package and a pkg-config file (component "development").
include(CMakePackageConfigHelpers)
include(${PROJECT_SOURCE_DIR}/cmake/InstallGzipped.cmake)

# Shared, the installed program and libraries find the libraries from where
# they stand, wherever the prefix is moved, without LD_LIBRARY_PATH.
if(BUILD_SHARED_LIBS)
  file(RELATIVE_PATH colordemo_bin_to_lib /${CMAKE_INSTALL_BINDIR} /${COLORDEMO_LIBDIR})
  set_target_properties(colordemo_console colordemo_posix colordemo_chooser colordemo_pick
                        PROPERTIES INSTALL_RPATH "$ORIGIN")
  if(COLORDEMO_PROGRAM)
    set_target_properties(colordemo PROPERTIES INSTALL_RPATH "$ORIGIN/${colordemo_bin_to_lib}")
  endif()
endif()

if(COLORDEMO_PROGRAM)
  install(TARGETS colordemo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  if(WIN32)
    # Windows has no man: the manual as plain text (no overstrikes) beside the
    # program, formatted by the install as the gzipped page is.
    set(manual ${PROJECT_BINARY_DIR}/colordemo.txt)
    install(CODE "execute_process(COMMAND groff -man -Tascii -P-cbou [[${PROJECT_SOURCE_DIR}/docs/colordemo.1]]
                OUTPUT_FILE [[${manual}]] COMMAND_ERROR_IS_FATAL ANY)" COMPONENT runtime)
    install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
  else()
    colordemo_install_gzipped(${PROJECT_SOURCE_DIR}/docs/colordemo.1 colordemo.1.gz
                              ${CMAKE_INSTALL_MANDIR}/man1 runtime)
  endif()
endif()

# Shared, the versioned libraries are the program's too (runtime: in the
# Debian package); the unversioned link is for building against them.
install(TARGETS colordemo_console ${COLORDEMO_PLATFORM_LIBRARY} colordemo_chooser colordemo_pick
        EXPORT colordemoTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        LIBRARY DESTINATION ${COLORDEMO_LIBDIR} COMPONENT runtime
                NAMELINK_COMPONENT development)
# The public headers only (cmake/PublicHeaders.cmake).
foreach(header IN LISTS COLORDEMO_PUBLIC_HEADERS)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/src/${header}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/colordemo/${folder} COMPONENT development)
endforeach()
# For CI, which checks that the install holds these and nothing else.
list(JOIN COLORDEMO_PUBLIC_HEADERS "\n" COLORDEMO_PUBLIC_HEADER_LINES)
file(WRITE ${PROJECT_BINARY_DIR}/public_headers.txt "${COLORDEMO_PUBLIC_HEADER_LINES}\n")
install(CODE "set(COLORDEMO_INCLUDE_DIR [[${CMAKE_INSTALL_INCLUDEDIR}]])" COMPONENT development)
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstalledIncludes.cmake COMPONENT development)

set(COLORDEMO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/colordemo)
install(EXPORT colordemoTargets NAMESPACE colordemo:: DESTINATION ${COLORDEMO_CMAKE_DIR}
        COMPONENT development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/colordemoConfig.cmake.in
  ${PROJECT_BINARY_DIR}/colordemoConfig.cmake INSTALL_DESTINATION ${COLORDEMO_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/colordemoConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/colordemoConfig.cmake
              ${PROJECT_BINARY_DIR}/colordemoConfigVersion.cmake
        DESTINATION ${COLORDEMO_CMAKE_DIR} COMPONENT development)

# pkg-config: `pkg-config --cflags --libs colordemo`. Shared, the libraries
# are in their own folder, which the program built with them is told.
if(BUILD_SHARED_LIBS)
  set(COLORDEMO_PC_LIBDIR ${COLORDEMO_LIBDIR})
  set(COLORDEMO_PC_RPATH " -Wl,-rpath,\${libdir}")
else()
  set(COLORDEMO_PC_LIBDIR ${CMAKE_INSTALL_LIBDIR})
  set(COLORDEMO_PC_RPATH "")
endif()
file(RELATIVE_PATH COLORDEMO_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
configure_file(${PROJECT_SOURCE_DIR}/cmake/colordemo.pc.in ${PROJECT_BINARY_DIR}/colordemo.pc
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/colordemo.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
