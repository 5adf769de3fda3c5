# The Debian package, made by CPack from the install rules: quillon_VERSION_ARCH.deb
# with the program in /usr/bin, its data in /usr/share/quillon, the manual
# page and the README. The libraries it needs are found by dpkg-shlibdeps
# (dpkg-dev); scripts/build-package.sh builds it from a clean checkout.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillon)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quillon")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "menu-driven word processor for the terminal")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillon is a word processor in the classic 80 x 25 design: a menu bar with
pull-down groups, Write mode with word wrap, bold, underline and paragraph
formats, a spelling checker with suggestions (also usable by other programs
through qln -l and the ispell pipe protocol, qln -a), a thesaurus, a
calculator, printing to a printer, a file or a command, and settings screens.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quillon maintainers <maintainers@quillon.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Printing goes to lp when nothing else is set.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "cups-client")
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/packages)
include(CPack)
