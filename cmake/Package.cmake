# The Debian package: `cpack -G DEB` in the build folder makes
# tushuguan_<version>_<arch>.deb from the install rules (cmake/Install.cmake).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "图书馆管理系统 — library management for Chinese libraries")
# Lines of the extended description: Debian wants them under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "A desktop program for one library, in Chinese: its catalogue of books,"
    "periodicals and audio-visual items, readers and their cards, circulation"
    "desks with rents, fines and reservations, MARC, Z39.50 and Excel imports,"
    "queries, statistics and label printing, on SQLite or PostgreSQL.")
# The package's changelog (packaging/changelog) has an entry for the version
# it is built with.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^${PROJECT_NAME} \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog: its first entry is not version ${PROJECT_VERSION}")
endif()
set(CPACK_PACKAGE_CONTACT "tushuguan maintainers <maintainers@tushuguan.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the programs and modules link, found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# And what they load at run time, which it cannot see: the Qt database
# drivers, the media back end of the camera (without it Qt Multimedia floods
# the log), a font with Chinese characters and Qt's own Chinese texts. The
# X11 platform plugin comes with libqt6gui6.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, gstreamer1.0-plugins-base, fonts-wqy-microhei, qt6-translations-l10n")
# pg_dump backs up a server database; a real camera is found through the
# video devices of the GStreamer good plugins (v4l2); the maintenance menu's
# text editor and calculator (set_ini/install.ini).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "postgresql-client, gstreamer1.0-plugins-good")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "mousepad, galculator")
# Read when cpack runs (cmake/PackageTime.cmake.in).
configure_file(${PROJECT_SOURCE_DIR}/cmake/PackageTime.cmake.in ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)
include(CPack)
