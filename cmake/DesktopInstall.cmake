# What a Linux installation holds besides the programs, catalogues and guides.

# The settings go where the program looks for them (InstallLayout): <prefix>/etc/veltrano, or
# /etc/veltrano for the prefix /usr. The prefix is known only when installing (cmake --install
# --prefix, or a package), so the folder is chosen then.
install(CODE [[
  set(veltrano_prefix "${CMAKE_INSTALL_PREFIX}")
  cmake_path(GET veltrano_prefix FILENAME veltrano_last)
  if(veltrano_last STREQUAL "usr")
    cmake_path(GET veltrano_prefix PARENT_PATH veltrano_prefix)
  endif()
  cmake_path(APPEND veltrano_prefix etc veltrano OUTPUT_VARIABLE veltrano_settings_dir)
]])
install(CODE "file(INSTALL DESTINATION \"\${veltrano_settings_dir}\" TYPE FILE FILES \"${CMAKE_BINARY_DIR}/veltrano.ini\")")

set(VELTRANO_APP_ID com.karsholt.Veltrano)
configure_file(data/${VELTRANO_APP_ID}.metainfo.xml "${CMAKE_BINARY_DIR}/${VELTRANO_APP_ID}.metainfo.xml" @ONLY)
install(FILES data/${VELTRANO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${VELTRANO_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES "${CMAKE_BINARY_DIR}/${VELTRANO_APP_ID}.metainfo.xml" DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Manual pages and the changelog compressed as Debian keeps them: gzip -9, without the file's
# name and time, so that the same source gives the same package.
find_program(VELTRANO_GZIP gzip REQUIRED)
function(veltrano_gzip source target)
  execute_process(COMMAND "${VELTRANO_GZIP}" -9nc "${source}" OUTPUT_FILE "${target}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${source}: ${failed}")
  endif()
endfunction()
foreach(page veltrano.1 veltrano-cli.1 veltrano-sim.1)
  configure_file(man/${page} "${CMAKE_BINARY_DIR}/man/${page}" @ONLY)
  veltrano_gzip("${CMAKE_BINARY_DIR}/man/${page}" "${CMAKE_BINARY_DIR}/man/${page}.gz")
  install(FILES "${CMAKE_BINARY_DIR}/man/${page}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The package's history and its terms, where Debian's tools look for them.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS data/debian/changelog)
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/debian")
veltrano_gzip("${PROJECT_SOURCE_DIR}/data/debian/changelog" "${CMAKE_BINARY_DIR}/debian/changelog.gz")
install(FILES "${CMAKE_BINARY_DIR}/debian/changelog.gz" data/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/veltrano)
