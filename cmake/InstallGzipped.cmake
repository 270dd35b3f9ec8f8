# Installs a source file gzipped as `name`, compressed by the install itself:
# an install after a build of one target (`scripts/run-demo` builds only the
# program) finds it all the same. -n: no name or time in the header, so the
# package is the same on every build.
function(colordemo_install_gzipped source name destination component)
  set(gzipped ${PROJECT_BINARY_DIR}/gzipped/${name})
  install(CODE "file(MAKE_DIRECTORY [[${PROJECT_BINARY_DIR}/gzipped]])
execute_process(COMMAND gzip -9 -n -c [[${source}]] OUTPUT_FILE [[${gzipped}]]
                COMMAND_ERROR_IS_FATAL ANY)" COMPONENT ${component})
  install(FILES ${gzipped} DESTINATION ${destination} COMPONENT ${component})
endfunction()
