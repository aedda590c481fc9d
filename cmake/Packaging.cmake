# Packages of the installed programs, made with CPack from the install rules: a Windows
# installer (NSIS) in a Windows build, a Debian package elsewhere.
set(CPACK_PACKAGE_NAME Veltrano)
set(CPACK_PACKAGE_VENDOR "Karsholt Systems")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Sets up magnetostrictive linear-position sensors over their RS-232 set-up cable")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Veltrano)
# Values reach the generators as they are written here, backslashes and all.
set(CPACK_VERBATIM_VARIABLES ON)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsInstaller.cmake)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/DebianPackage.cmake)
endif()

include(CPack)
