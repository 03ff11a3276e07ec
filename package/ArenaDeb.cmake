# The Debian package (`make deb`, CPack's DEB generator): every program with the engine, the
# players, the pictures, the font and the maps in /usr/lib/arena, links in /usr/bin, the player's
# kit, the documents, and the contest server's systemd unit, with the copyright file and the
# changelog Debian wants. Included last, once every install rule is known.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME arena)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "The arena's maintainers <maintainers@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programmed armies battle on a small field, with a contest server")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Two players, each a shared library or a program that speaks the player\n protocol, command soldiers, tanks and artillery on a small field until one\n side is left. The package holds the arena window, the headless runner, the\n replay viewer, the tournament program, the sandboxed player processes, the\n player's kit, and the contest server arena-server, which takes uploads over\n HTTP, plays matches all the time and shows a live leaderboard.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/package/deb/postinst")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

install(FILES "${PROJECT_SOURCE_DIR}/package/deb/arena-server.service"
        DESTINATION lib/systemd/system)
install(FILES "${PROJECT_SOURCE_DIR}/package/deb/copyright" "${PROJECT_SOURCE_DIR}/CHANGELOG.md"
              "${PROJECT_SOURCE_DIR}/docs/server.md"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")
configure_file("${PROJECT_SOURCE_DIR}/package/deb/changelog.in"
               "${CMAKE_BINARY_DIR}/package/changelog" @ONLY)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/package/changelog.gz"
  COMMAND gzip -9nf -k "${CMAKE_BINARY_DIR}/package/changelog"
  DEPENDS "${CMAKE_BINARY_DIR}/package/changelog")
add_custom_target(deb_changelog ALL DEPENDS "${CMAKE_BINARY_DIR}/package/changelog.gz")
install(FILES "${CMAKE_BINARY_DIR}/package/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
include(CPack)
