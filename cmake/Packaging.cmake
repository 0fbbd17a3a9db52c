# The Debian package, made by CPack: scripts/package.sh builds it as
# tavrenix_<version>_<architecture>.deb. dpkg-shlibdeps finds the Qt libraries it needs.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrenix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Ostrawel)
set(CPACK_PACKAGE_CONTACT "Ostrawel <tavrenix@ostrawel.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripPackagedFiles.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE http://www.ostrawel.example)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's dialogs speak the user's language through Qt's translations; the windows' font
# stands in for the one they were drawn with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[turn a folder into an ISO 9660 CD image
Tavrenix is a small window that makes an ISO 9660 CD image of one folder, with
Joliet long names, Rock Ridge records and full-length ISO 9660 names. Choose
the folder, the image file, a volume label and the charset of the file names,
then follow the build on a progress bar.

The image builders, Debian's genisoimage and xorriso, are embedded in the
program: genisoimage builds what it can, xorriso the rest, such as files of
4 GiB or more. A failed build leaves no partial image and keeps any image that
was there.]=])

include(CPack)
