# The flags distributions build with: fortified libc calls (they need the
# optimiser), a stack protector, a position-independent program, and a
# read-only relocation table resolved at start.
add_compile_options(-fstack-protector-strong
                    $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
if(WIN32)
  # PE has no relro: the loader's address randomisation (high-entropy 64-bit
  # too) and a stack and heap that cannot run code instead. mingw-w64's
  # stack protector and fortified calls live in libssp, linked by the flag.
  add_link_options(-fstack-protector-strong -Wl,--dynamicbase,--nxcompat,--high-entropy-va)
else()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported()
  add_link_options(-Wl,-z,relro,-z,now)
endif()
