# The Debian package (cpack -G DEB in the build folder): the programs below /usr, the settings
# in /etc/veltrano as a configuration file that an upgrade does not overwrite once edited.
set(CPACK_DEBIAN_PACKAGE_NAME veltrano)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Karsholt Systems <veltrano@karsholt.example>")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "sets up magnetostrictive position sensors over their set-up cable
Veltrano wakes a magnetostrictive linear-position sensor with an SSI output over its RS-232
set-up cable, recognises its type, reads and writes its fields, shows the live magnet
position, backs up and restores all parameters and logs every frame. The package holds the
window program, a command-line program for scripts and production lines, and a simulated
sensor on a pseudo-terminal.")
# Named rather than found by dpkg-shlibdeps, which a build machine need not have.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libc6 (>= 2.36), libstdc++6 (>= 12), libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6serialport6 (>= 6.4), qt6-qpa-plugins (>= 6.4)")
# Qt's own buttons and file dialogs in the language chosen.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_STRIP_FILES ON)
file(WRITE "${CMAKE_BINARY_DIR}/debian/conffiles" "/etc/veltrano/veltrano.ini\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_BINARY_DIR}/debian/conffiles")
