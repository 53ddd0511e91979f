# Installing and packaging.
#
#   cmake --install BUILD [--prefix P]   bin/debitor, share/man/man1/debitor.1.gz,
#                                        share/doc/debitor/{README.md,copyright,changelog.gz}
#   cpack -G DEB  (in BUILD)             debitor_<version>_<arch>.deb, its
#                                        Depends computed from the binary
#
# The version is the project's (project() in the top CMakeLists.txt): the
# program prints it for --version, the package carries it, and the newest
# entry of doc/changelog names it (the package test checks).  The manual page
# and the changelog go out compressed as Debian has them (gzip -9n: the same
# bytes at every build).  The package's binary is stripped of its symbols and
# of the sections a program does not need (.comment, .note), as dh_strip does.

include(GNUInstallDirs)

target_compile_definitions(debitor PRIVATE DEBITOR_VERSION="${PROJECT_VERSION}")

find_program(GZIP_PROGRAM gzip REQUIRED)
set(DEBITOR_MAN_GZ ${PROJECT_BINARY_DIR}/debitor.1.gz)
set(DEBITOR_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${DEBITOR_MAN_GZ}
                   COMMAND ${GZIP_PROGRAM} -9n -c ${PROJECT_SOURCE_DIR}/doc/debitor.1 > ${DEBITOR_MAN_GZ}
                   DEPENDS ${PROJECT_SOURCE_DIR}/doc/debitor.1 VERBATIM)
add_custom_command(OUTPUT ${DEBITOR_CHANGELOG_GZ}
                   COMMAND ${GZIP_PROGRAM} -9n -c ${PROJECT_SOURCE_DIR}/doc/changelog > ${DEBITOR_CHANGELOG_GZ}
                   DEPENDS ${PROJECT_SOURCE_DIR}/doc/changelog VERBATIM)
add_custom_target(debitor_docs ALL DEPENDS ${DEBITOR_MAN_GZ} ${DEBITOR_CHANGELOG_GZ})

install(TARGETS debitor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${DEBITOR_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/doc/copyright ${DEBITOR_CHANGELOG_GZ}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(DEBITOR_PACKAGE_MAINTAINER "Debitor maintainers <debitor@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME debitor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${DEBITOR_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "accounts-receivable ledger for a text terminal")
set(CPACK_PACKAGE_DESCRIPTION
    "Debitor records the sales of a small trading firm to its customers and the\n"
    "payments received from them, keeps dictionaries of customers, goods and\n"
    "payment forms, and makes balance reports per customer and for all\n"
    "customers, shown on screen and printed through CUPS.  It runs full screen\n"
    "in a UTF-8 terminal of at least 80 x 25 in Russian, driven by the keyboard\n"
    "and the mouse.  The books are fixed-width CP866 files in the directory in\n"
    "which it is started.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The PDF font is read from its file at run time: no library names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# After cpack's own strip, the sections Debian's tools also take out.
set(DEBITOR_STRIP_SECTIONS_SCRIPT ${PROJECT_BINARY_DIR}/strip_sections.cmake)
file(WRITE ${DEBITOR_STRIP_SECTIONS_SCRIPT}
     "file(GLOB_RECURSE files \"\${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*\")\n"
     "set(programs \${files})\n"
     "list(FILTER programs INCLUDE REGEX \"/bin/debitor$\")\n"
     "if(NOT programs)\n"
     "  message(FATAL_ERROR \"no bin/debitor under \${CPACK_TEMPORARY_INSTALL_DIRECTORY}\")\n"
     "endif()\n"
     "foreach(program \${programs})\n"
     "  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note\n"
     "                          \"\${program}\" RESULT_VARIABLE failed)\n"
     "  if(failed)\n"
     "    message(FATAL_ERROR \"objcopy could not strip \${program}\")\n"
     "  endif()\n"
     "endforeach()\n")
set(CPACK_PRE_BUILD_SCRIPTS ${DEBITOR_STRIP_SECTIONS_SCRIPT})
include(CPack)

# Whether the libc calls are fortified in this build (an optimised build
# without the sanitizers, as the top CMakeLists.txt sets it): the package
# test expects fortified calls only then.
set(DEBITOR_FORTIFIED plain)
if(NOT DEBITOR_SANITIZE AND NOT DEBITOR_TSAN AND NOT DEBITOR_FUZZ AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  set(DEBITOR_FORTIFIED fortified)
endif()

if(BUILD_TESTING)
  add_test(NAME install.into_prefix
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/install_test.sh
                   ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
  add_test(NAME install.debian_package
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/deb_test.sh
                   ${CMAKE_CPACK_COMMAND} ${PROJECT_BINARY_DIR} ${PROJECT_VERSION} ${PROJECT_SOURCE_DIR}
                   ${DEBITOR_FORTIFIED})
  add_test(NAME install.man_page
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install/man_test.sh ${PROJECT_SOURCE_DIR}/doc/debitor.1)
  set_tests_properties(install.into_prefix install.debian_package install.man_page
                       PROPERTIES LABELS install SKIP_RETURN_CODE 77 TIMEOUT 120)
  # Both install the build tree's files (cpack into a staging tree of its own).
  set_tests_properties(install.into_prefix install.debian_package PROPERTIES RESOURCE_LOCK debitor_install)
endif()
