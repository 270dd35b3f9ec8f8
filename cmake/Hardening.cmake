# The flags distributions build with: fortified libc calls (they need the
# optimiser), a stack protector, a position-independent program, and a
# read-only relocation table resolved at start.
add_compile_options(-fstack-protector-strong
                    $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
add_link_options(-Wl,-z,relro,-z,now)
