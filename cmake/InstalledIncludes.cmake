# Run by the install, after the headers are copied. In the source tree the
# headers name each other "console/..." and "chooser/..."; installed, they
# name each other "colordemo/console/..." and "colordemo/chooser/...", so a
# program needs only the include folder on its path, and a folder of its own
# called console or chooser is never taken for ours.
set(dir "${COLORDEMO_INCLUDE_DIR}")
if(NOT IS_ABSOLUTE "${dir}")
  set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
endif()
file(GLOB_RECURSE headers "$ENV{DESTDIR}${dir}/colordemo/*.h")
foreach(header IN LISTS headers)
  file(READ "${header}" text)
  string(REGEX REPLACE "#include \"(console|chooser)/" "#include \"colordemo/\\1/" text "${text}")
  file(WRITE "${header}" "${text}")
endforeach()
