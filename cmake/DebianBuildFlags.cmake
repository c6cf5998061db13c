# Toolchain file of the release preset: the compiler and linker flags Debian's own packages are
# built with, hardening included (fortified libc calls, stack protector, relocations read-only
# and bound at start), so that the packages made here carry the same protections.
# DEB_BUILD_MAINT_OPTIONS from the environment wins; unset, every hardening feature is on.
if(NOT DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
  set(ENV{DEB_BUILD_MAINT_OPTIONS} "hardening=+all")
endif()
foreach(kind CFLAGS CXXFLAGS CPPFLAGS LDFLAGS)
  # From the source folder, so that the file-prefix map it adds names paths from there.
  execute_process(COMMAND dpkg-buildflags --get ${kind}
                  WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/..
                  OUTPUT_VARIABLE dgx_dpkg_${kind} ERROR_VARIABLE dgx_dpkg_error
                  RESULT_VARIABLE dgx_dpkg_result OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT dgx_dpkg_result EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${dgx_dpkg_result}): ${dgx_dpkg_error}\n"
                        "The release preset takes its flags from it (${CMAKE_CURRENT_LIST_FILE}); "
                        "install dpkg-dev (tools/deps).")
  endif()
endforeach()
set(CMAKE_C_FLAGS_INIT "${dgx_dpkg_CPPFLAGS} ${dgx_dpkg_CFLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${dgx_dpkg_CPPFLAGS} ${dgx_dpkg_CXXFLAGS}")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "${dgx_dpkg_LDFLAGS}")
endforeach()
