# One static library per folder. Each may include only from the folders its layer allows
# (checked by the layers test), and links only the libraries of those folders.
function(folivane_library name)
  cmake_parse_arguments(L "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_LINKS})
  target_compile_options(${name} PRIVATE ${FOLIVANE_WARNINGS})
endfunction()

# A link in bin/ to an installed program in the program folder, so that it is on the search path
# and still finds what lies beside it.
function(folivane_install_bin_link name)
  install(CODE "
    set(_app \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${FOLIVANE_INSTALL_APPDIR}\")
    set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${_bin}\")
    file(RELATIVE_PATH _rel \"\${_bin}\" \"\${_app}\")
    message(STATUS \"Linking: \${_bin}/${name}\")
    file(CREATE_LINK \"\${_rel}/${name}\" \"\${_bin}/${name}\" SYMBOLIC)
  ")
endfunction()
