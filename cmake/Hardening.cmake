# The hardening Debian builds its packages with (dpkg-buildflags with
# hardening=+all): fortified string and stdio calls, the strong stack
# protector, stack-clash protection, format-string errors, read-only
# relocations bound at start, and a position-independent executable.
# _FORTIFY_SOURCE needs the optimiser, so a Debug build goes without it; the
# sanitizer and fuzz builds bring their own instrumentation and go without
# all of it.
if(NOT QLN_HARDEN OR QLN_SANITIZE OR QLN_FUZZ)
  return()
endif()

# Every object ends up in an executable, so all of it is compiled as
# position-independent executable code. (CMake's POSITION_INDEPENDENT_CODE
# would compile the folder libraries with -fPIC, as for shared libraries,
# and calls between them could no longer be inlined: a fifth more
# instructions a word in the speller.)
add_compile_options(-fPIE)
add_link_options(-pie)

# A compiler that defines _FORTIFY_SOURCE itself would warn of a second
# definition: take its own away first.
set(_optimised "$<NOT:$<CONFIG:Debug>>")
add_compile_options("$<${_optimised}:-U_FORTIFY_SOURCE>" "$<${_optimised}:-D_FORTIFY_SOURCE=2>"
                    -fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
  add_compile_options(-fcf-protection)
endif()
add_link_options(-Wl,-z,relro -Wl,-z,now)
