# SPDX-License-Identifier: GPL-3.0-or-later
# `make package`: one Debian package with everything packaging/ and server/
# install. The libraries it needs are found by dpkg-shlibdeps (dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quizora)
set(CPACK_PACKAGE_VENDOR Corvant)
set(CPACK_PACKAGE_CONTACT "Corvant <quizora@corvant.ro>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Trainer pentru examene cu intrebari grila")
# The long description as apt shows it: lines already folded, paragraphs
# apart by an empty line (CPack turns it into " ."). Read whole, as one
# string, so that no list separator lands in it.
file(READ ${PROJECT_SOURCE_DIR}/packaging/description.txt CPACK_PACKAGE_DESCRIPTION)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/packaging/description.txt)
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.corvant.ro/quizora/")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded as plugins, so dpkg-shlibdeps cannot see them: the server's databases.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libqt6sql6-sqlite)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS libqt6sql6-psql)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)
