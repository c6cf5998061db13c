# Run by cpack after it made the packages (CPACK_POST_BUILD_SCRIPTS). CPack's debug-symbol
# packages (-dbgsym, .ddeb) list their files in md5sums by the path they had in the build folder,
# so that dpkg --verify and debsums miss every one, and they have no /usr/share/doc of their own.
# Each is unpacked, its md5sums named by installed path, its documentation folder made the link
# to its package's that Debian's debug packages carry (they depend on that exact version), and
# packed again with the same compression.
set(dgx_compression -Zgzip -z6)  # cpack's own when none is set: dpkg-deb's -9 takes thrice as long
if(CPACK_DEBIAN_COMPRESSION_TYPE AND NOT CPACK_DEBIAN_COMPRESSION_TYPE STREQUAL "gzip")
  set(dgx_compression -Z${CPACK_DEBIAN_COMPRESSION_TYPE})
endif()
foreach(ddeb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT ddeb MATCHES "/([^/_]+)-dbgsym_[^/]*\\.ddeb$")
    continue()
  endif()
  set(package ${CMAKE_MATCH_1})
  set(tree ${ddeb}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${ddeb} ${tree} RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb could not unpack ${ddeb} to repair it: ${error}")
  endif()
  file(READ ${tree}/DEBIAN/md5sums sums)
  string(REGEX REPLACE "  /[^\n]*/usr/lib/debug/" "  usr/lib/debug/" sums "${sums}")
  file(WRITE ${tree}/DEBIAN/md5sums "${sums}")
  file(MAKE_DIRECTORY ${tree}/usr/share/doc)
  file(CREATE_LINK ${package} ${tree}/usr/share/doc/${package}-dbgsym SYMBOLIC)
  execute_process(COMMAND dpkg-deb --root-owner-group ${dgx_compression} --build ${tree} ${ddeb}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb could not pack the repaired ${ddeb}: ${error}")
  endif()
  file(REMOVE_RECURSE ${tree})
endforeach()
