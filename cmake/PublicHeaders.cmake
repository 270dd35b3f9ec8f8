# The headers a program uses, under src/: the one call, the chooser, the
# terminal interface, the way to open the platform's terminal and its POSIX
# implementation, the console operations and what their signatures name, the
# colour tables. Only these are installed, and
# only these are reachable as <colordemo/...> from a project that adds this
# one with add_subdirectory or FetchContent. The rest are the console's and
# the chooser's own and may change at any time.
set(COLORDEMO_PUBLIC_HEADERS
  chooser/pick.h
  chooser/pick_color.h
  console/console.h
  console/console_types.h
  console/input/mouse.h
  console/platform/${COLORDEMO_PLATFORM_TERMINAL_HEADER}
  console/render/blink_style.h
  console/screen/fatal_error.h
  console/screen/requires_cxx20.h
  console/sequences/colours.h
  console/terminal/no_terminal.h
  console/terminal/open_terminal.h
  console/terminal/terminal.h
)
