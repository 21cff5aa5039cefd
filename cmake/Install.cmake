# cmake --install into any prefix:
#   bin/titanshift
#   share/titanshift/                          the data folder (the program finds it as
#                                              ../share/titanshift from its own place)
#   share/applications/io.titanshift.Titanshift.desktop
#   share/icons/hicolor/NxN/apps/io.titanshift.Titanshift.png   (16 to 512)
#   share/metainfo/io.titanshift.Titanshift.metainfo.xml
#   share/man/man6/titanshift.6.gz
#   share/doc/titanshift/copyright, changelog.gz
# and the Debian package by CPack's DEB generator (tools/make-deb).
set(TS_APP_ID io.titanshift.Titanshift)
set(TS_DIST ${CMAKE_SOURCE_DIR}/dist)

install(TARGETS titanshift RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/titanshift)
install(FILES ${TS_DIST}/${TS_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TS_DIST}/${TS_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 22 24 32 48 64 128 256 512)
  install(FILES ${TS_DIST}/icons/${size}x${size}/apps/${TS_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The man page and the changelog go compressed without a time stamp (gzip -n), so that the
# same sources make the same package.
set(TS_GZ_DIR ${CMAKE_BINARY_DIR}/dist)
add_custom_command(OUTPUT ${TS_GZ_DIR}/titanshift.6.gz ${TS_GZ_DIR}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TS_GZ_DIR}
  COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/gzip_n.sh ${TS_DIST}/titanshift.6 ${TS_GZ_DIR}/titanshift.6.gz
  COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/gzip_n.sh ${TS_DIST}/changelog ${TS_GZ_DIR}/changelog.gz
  DEPENDS ${TS_DIST}/titanshift.6 ${TS_DIST}/changelog
  COMMENT "Compressing the man page and the changelog")
add_custom_target(ts_dist_files ALL DEPENDS ${TS_GZ_DIR}/titanshift.6.gz ${TS_GZ_DIR}/changelog.gz)
install(FILES ${TS_GZ_DIR}/titanshift.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${TS_DIST}/copyright ${TS_GZ_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# ---- The Debian package ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME titanshift)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The titanshift developers")
set(CPACK_PACKAGE_CONTACT "The titanshift developers <dev@titanshift.io>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "transforming robot heroes in a city (3D action game)")
# The summary above is the synopsis line; this is the long text under it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "titanshift is a single-player 3D action game. A roster of robot heroes
switches between robot, vehicle and animal bodies, swaps heroes, becomes
a giant, and fights with fists, sword, gun and tornado powers to clear
the enemy areas of each level of a city.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://titanshift.io")
# Dependencies from the shared libraries the program actually links (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# and the fonts the labels are drawn with, which the program opens by path, and the sound
# mixer, which it opens with the sound device (platform/audio/audio_backends.cpp).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-wqy-microhei, libsdl2-mixer-2.0-0 (>= 2.0.2)")
# The window draws through the system's OpenGL driver; F12 asks xdg-user-dir for the
# pictures folder, and links open with xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, xdg-user-dirs, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# Only what `cmake --install` puts under the prefix, no folders of the system's own.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
include(CPack)
