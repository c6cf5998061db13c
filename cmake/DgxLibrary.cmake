# Shared by the main build and the fuzz build.

# The name of the product's folders: settings (~/.config/<it>), report definitions and libraries
# (<prefix>/share/<it>, <libdir>/<it>), the server's state. The code reads it through
# pf::ProductFolder(), the install rules from this variable.
set(DGX_PRODUCT_FOLDER dgx51200)

# dgx_expose_headers(<target>)
# A library's headers are included as "<folder>/Header.h", and a target finds only the headers of
# the libraries it links: each library's include root is a folder of the build tree that holds one
# link, <folder> -> its source folder, and nothing else. A server file that includes a GUI
# library's header, or a library that reaches into one it does not link, does not compile.
function(dgx_expose_headers target)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()
