# What every Debian package carries besides its programs: the copyright file, the changelog, the
# manual pages of the programs on the PATH and the lintian tags it accepts, under
# /usr/share/doc/<package>, /usr/share/man and /usr/share/lintian/overrides.
# Included by packaging/CMakeLists.txt.

# The changelog's latest entry is the packages' version: a new version needs its entry first.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog dgx_changelog_top LIMIT_COUNT 1)
set(dgx_package_version ${PROJECT_VERSION}-${DGX_PACKAGE_REVISION})
if(NOT dgx_changelog_top MATCHES "^dgx51200 \\(([^)]+)\\) ")
  message(FATAL_ERROR "packaging/debian/changelog: its first line '${dgx_changelog_top}' is no "
                      "changelog entry's heading ('dgx51200 (VERSION) unstable; urgency=medium').")
elseif(NOT CMAKE_MATCH_1 STREQUAL dgx_package_version)
  message(FATAL_ERROR "packaging/debian/changelog: its latest entry is ${CMAKE_MATCH_1}, the packages "
                      "are ${dgx_package_version} (project version and DGX_PACKAGE_REVISION): add an "
                      "entry for ${dgx_package_version} at its top.")
endif()
# The date of that entry dates the manual pages too, so that the same sources make the same pages.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog dgx_changelog_trailer REGEX "^ -- " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- .*>  " "" dgx_changelog_date "${dgx_changelog_trailer}")
execute_process(COMMAND date -d "${dgx_changelog_date}" +%s OUTPUT_VARIABLE dgx_source_date
                RESULT_VARIABLE dgx_date_result OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT dgx_date_result EQUAL 0)
  message(FATAL_ERROR "packaging/debian/changelog: the date '${dgx_changelog_date}' of its latest "
                      "entry is not one date(1) reads; write it as 'date -R' does.")
endif()

# Compressed without a name or time in the header, as Debian's tools do.
set(dgx_docs ${CMAKE_CURRENT_BINARY_DIR}/debian/docs)
file(MAKE_DIRECTORY ${dgx_docs})
execute_process(COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog
                OUTPUT_FILE ${dgx_docs}/changelog.Debian.gz RESULT_VARIABLE dgx_gzip_result)
if(NOT dgx_gzip_result EQUAL 0)
  message(FATAL_ERROR "gzip could not compress packaging/debian/changelog into ${dgx_docs}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog)
set(dgx_components client server)
set(dgx_packages dgx51200-client dgx51200-appserver)
foreach(component package IN ZIP_LISTS dgx_components dgx_packages)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/debian/copyright ${dgx_docs}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  # The lintian tags this package accepts, each with its reason; lintian reads them from there.
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/lintian/${package}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT ${component})
endforeach()

# The manual pages are the programs' own --help, so they cannot fall behind the options.
find_program(DGX_HELP2MAN help2man)
if(NOT DGX_HELP2MAN)
  message(WARNING "help2man not found: the packages are made without the manual pages of dgx-host "
                  "and appserver (tools/deps installs it).")
  add_custom_target(dgx_man_pages)
  return()
endif()
set(dgx_man_dir ${CMAKE_CURRENT_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${dgx_man_dir})
set(dgx_man_pages)
# program, section, component, the line under NAME (ASCII: help2man reads its arguments as Latin-1)
foreach(page "dgx-host;1;client;criteria screen of the returns report DGX512"
             "appserver;8;server;application server of the returns report DGX512")
  list(GET page 0 program)
  list(GET page 1 section)
  list(GET page 2 component)
  list(GET page 3 name)
  set(out ${dgx_man_dir}/${program}.${section})
  # The programs run here as built: without a display, and without a leak check of sanitizer
  # builds failing the build over a page of text. The help is UTF-8, so is the page.
  add_custom_command(OUTPUT ${out}.gz
    COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            SOURCE_DATE_EPOCH=${dgx_source_date}
            ${DGX_HELP2MAN} --locale=C.UTF-8 --no-info --no-discard-stderr --section ${section} --name ${name}
            --output ${out} $<TARGET_FILE:${program}>
    COMMAND gzip -9nf ${out}
    DEPENDS ${program}
    COMMENT "Manual page of ${program} from its --help"
    VERBATIM)
  install(FILES ${out}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
  list(APPEND dgx_man_pages ${out}.gz)
endforeach()
add_custom_target(dgx_man_pages ALL DEPENDS ${dgx_man_pages})
