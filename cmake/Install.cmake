# What `cmake --install` puts where, in the usual places of GNUInstallDirs:
# the program in bin, the supplied data in share/quillon (where the program
# looks, ../share/quillon from its own folder), the manual page in man1 and
# the README with the documentation.
if(NOT DEFINED CMAKE_INSTALL_DOCDIR)
  set(CMAKE_INSTALL_DOCDIR share/doc/quillon CACHE PATH "Documentation (DOCDIR)")
endif()
include(GNUInstallDirs)

# The manual page, with this build's version in its header.
set(QLN_VERSION ${PROJECT_VERSION})
set(QLN_MANUAL_PAGE ${PROJECT_BINARY_DIR}/doc/qln.1)
configure_file(${PROJECT_SOURCE_DIR}/doc/qln.1 ${QLN_MANUAL_PAGE} @ONLY)

install(TARGETS qln RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QLN_DICT_FILE} ${QLN_THES_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/quillon)
# Installed compressed, as Debian keeps manual pages (man -l reads it so).
find_program(QLN_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${QLN_MANUAL_PAGE}.gz
                   COMMAND ${QLN_GZIP} -n -9 -k -f ${QLN_MANUAL_PAGE}
                   DEPENDS ${QLN_MANUAL_PAGE}
                   COMMENT "Compressing the manual page"
                   VERBATIM)
add_custom_target(manual_page ALL DEPENDS ${QLN_MANUAL_PAGE}.gz)
install(FILES ${QLN_MANUAL_PAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
