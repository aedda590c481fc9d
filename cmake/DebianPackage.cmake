# The Debian package (cpack -G DEB in the build folder): the programs below /usr, the settings
# in /etc/veltrano as a configuration file that an upgrade does not overwrite once edited.
set(CPACK_DEBIAN_PACKAGE_NAME veltrano)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Karsholt Systems <veltrano@karsholt.example>")
# The extended description; CPack puts CPACK_PACKAGE_DESCRIPTION_SUMMARY before it as the
# synopsis. Lines stay within 79 characters, as Debian's tools show them.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Veltrano wakes a magnetostrictive linear-position sensor with an SSI output
over its RS-232 set-up cable, recognises its type, reads and writes its
fields, shows the live magnet position, backs up and restores all parameters
and logs every frame.
.
The package holds the window program, a command-line program for scripts and
production lines, and a simulated sensor on a pseudo-terminal for trying both
without hardware.")
# The libraries come from the programs themselves (dpkg-shlibdeps, in dpkg-dev); Qt's platform
# plugins are loaded at run time, so no program names them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins (>= 6.4)")
# Qt's own buttons and file dialogs in the language chosen.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_STRIP_FILES ON)
file(WRITE "${CMAKE_BINARY_DIR}/debian/conffiles" "/etc/veltrano/veltrano.ini\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_BINARY_DIR}/debian/conffiles")
