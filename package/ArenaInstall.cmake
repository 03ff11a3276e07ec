# Where the arena goes when it is installed. The programs keep the layout of build/bin in one
# folder of their own, so they find the engine, the players, the pictures, the font and the maps
# beside them exactly as they do in the build; bin/ only holds links to them.
include(GNUInstallDirs)

set(ARENA_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/arena")
set(ARENA_INSTALL_INCLUDE_DIR "${CMAKE_INSTALL_INCLUDEDIR}/arena")
set(ARENA_INSTALL_SHARE_DIR "${CMAKE_INSTALL_DATADIR}/arena")
set(ARENA_INSTALL_PACKAGE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/ArenaPlayer")

# Installs a program into the arena's folder, with a link to it in bin/. The program resolves its
# own folder through the link (/proc/self/exe names the file itself).
function(arena_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION "${ARENA_INSTALL_DIR}")
  file(RELATIVE_PATH link_target "/${CMAKE_INSTALL_BINDIR}" "/${ARENA_INSTALL_DIR}/${target}")
  install(CODE "
    set(arena_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${arena_bin}\")
    message(STATUS \"Installing: \${arena_bin}/${target} -> ${link_target}\")
    file(CREATE_LINK \"${link_target}\" \"\${arena_bin}/${target}\" SYMBOLIC)
  ")
endfunction()
