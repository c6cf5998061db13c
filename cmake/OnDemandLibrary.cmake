# dgx_add_on_demand_library(<target> SOURCES ... LIBS ...)
# A platform library that nobody links, loaded by pf::OnDemandEntry (core/OnDemandLibrary.h) the
# first time it is needed, from the folder of the other platform libraries: built with whatever
# may use it (dgx_on_demand_libraries) and installed beside them in the client package.
add_custom_target(dgx_on_demand_libraries)
function(dgx_add_on_demand_library target)
  cmake_parse_arguments(L "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} SHARED ${L_SOURCES})
  dgx_expose_headers(${target})
  target_link_libraries(${target} PRIVATE ${L_LIBS})
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  add_dependencies(dgx_on_demand_libraries ${target})
  install(TARGETS ${target} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/${DGX_PRODUCT_FOLDER} COMPONENT client)
endfunction()
