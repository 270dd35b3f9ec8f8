if(WIN32)
  include(${PROJECT_SOURCE_DIR}/cmake/PackageWindows.cmake)
  return()
endif()

# The Debian package of the program: `cpack -G DEB` in the build folder.
# Debian wants the copyright and the changelog beside the program.
colordemo_install_gzipped(${PROJECT_SOURCE_DIR}/CHANGELOG changelog.gz ${CMAKE_INSTALL_DOCDIR}
                          runtime)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT runtime)

set(COLORDEMO_MAINTAINER "the colordemo authors <maintainers@colordemo.example>"
    CACHE STRING "The Debian package's maintainer")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME colordemo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME colordemo)
set(CPACK_DEBIAN_RUNTIME_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_CONTACT ${COLORDEMO_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${COLORDEMO_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive text-mode colour chooser")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "colordemo shows all 128 combinations of the 16 foreground and 8 background
colours of the PC text palette on an 80 x 25 terminal screen, lets you move
a frame over them with the keyboard, optionally offers the blinking form,
and hands the choice back as foreground, background and attribute value.
.
'colordemo pick' runs the chooser alone on the controlling terminal and
prints the choice for scripts: as numbers, shell variables, an SGR escape
sequence or JSON with the colours' names, RGB values and contrast ratio.")
include(CPack)
