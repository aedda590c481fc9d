# The Windows installer: the programs with the Qt libraries and plugins the window program
# loads and the compiler's run-time libraries they need, the catalogues and guides, the
# installation's settings written to the registry, and a Start-menu entry.
set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_FILE_NAME "Veltrano-${PROJECT_VERSION}-win64")
set(CPACK_NSIS_PACKAGE_NAME Veltrano)
set(CPACK_NSIS_DISPLAY_NAME "Veltrano ${PROJECT_VERSION}")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
# A 64-bit installer for the 64-bit programs: it needs no 32-bit subsystem (nor wine's).
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
# An upgrade installs over the old version instead of uninstalling it first: the uninstaller
# removes the installation's settings, and a site's own ones (its password, its port map) must
# survive an upgrade.
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL OFF)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY "${CMAKE_INSTALL_BINDIR}")
set(CPACK_NSIS_INSTALLED_ICON_NAME "${CMAKE_INSTALL_BINDIR}\\veltrano.exe")
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
set(CPACK_PACKAGE_EXECUTABLES veltrano Veltrano)  # the Start-menu entry

# Qt, and what Qt and the plugins need: the program and the command-line tools are linked
# statically, Qt's libraries are not.
if(VELTRANO_BUILD_GUI)
  install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
          DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION ${CMAKE_INSTALL_BINDIR}/platforms)
  install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION ${CMAKE_INSTALL_BINDIR}/styles)
  # Qt's own texts in the program's languages; qt.conf tells Qt where they and the plugins are.
  foreach(language de fr es it)
    install(FILES "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}/qtbase_${language}.qm" DESTINATION translations)
  endforeach()
  file(WRITE "${CMAKE_BINARY_DIR}/qt.conf" "[Paths]\nPrefix = ..\nPlugins = ${CMAKE_INSTALL_BINDIR}\nTranslations = translations\n")
  install(FILES "${CMAKE_BINARY_DIR}/qt.conf" DESTINATION ${CMAKE_INSTALL_BINDIR})
  foreach(library libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
                    OUTPUT_VARIABLE library_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${library_path}")
      message(FATAL_ERROR "The compiler does not know where ${library} is")
    endif()
    install(FILES "${library_path}" DESTINATION ${CMAKE_INSTALL_BINDIR})
  endforeach()
endif()

# The installation's settings go to HKEY_LOCAL_MACHINE, where the program reads them (in the
# registry's 64-bit view, as the program is a 64-bit one): each value of the settings file as
# a string, the install path as where the installer put the files. As Debian does with a
# changed configuration file, an upgrade keeps a value the site has changed and brings the new
# default of any other: the installer records the defaults it wrote under a key of its own and
# replaces only a value that is missing or still equal to the recorded default.
set(VELTRANO_INSTALLED_DEFAULTS_KEY "SOFTWARE\\Karsholt Systems\\Veltrano Installed Defaults")
function(veltrano_registry_commands ini_file install_out uninstall_out)
  file(STRINGS "${ini_file}" lines ENCODING UTF-8)
  set(install "SetRegView 64\nPush $0\nPush $1")
  set(key "")
  set(defaults_key "")
  set(count 0)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^;")
      continue()
    elseif(line MATCHES "^\\[(.+)\\]$")
      set(key "SOFTWARE\\${CMAKE_MATCH_1}")
      string(REPLACE "SOFTWARE\\Karsholt Systems\\Veltrano" "${VELTRANO_INSTALLED_DEFAULTS_KEY}" defaults_key "${key}")
    elseif(line MATCHES "^([^=]+)=(.*)$" AND NOT key STREQUAL "")
      set(name "${CMAKE_MATCH_1}")
      set(value "${CMAKE_MATCH_2}")
      if(name STREQUAL "Path")  # always where this installer put the files
        string(APPEND install "\nWriteRegStr HKLM \"${key}\" \"${name}\" \"$INSTDIR\\${CMAKE_INSTALL_DATADIR}\\veltrano\\\"")
        continue()
      endif()
      string(REPLACE "$" "$$" value "${value}")
      string(REPLACE "\"" "$\\\"" value "${value}")
      math(EXPR count "${count} + 1")
      set(write "veltrano_setting_${count}_write")
      set(recorded "veltrano_setting_${count}_recorded")
      string(APPEND install "
ClearErrors
ReadRegStr $0 HKLM \"${key}\" \"${name}\"
IfErrors ${write}
ReadRegStr $1 HKLM \"${defaults_key}\" \"${name}\"
IfErrors ${recorded}
StrCmpS $0 $1 ${write} ${recorded}
${write}:
WriteRegStr HKLM \"${key}\" \"${name}\" \"${value}\"
${recorded}:
WriteRegStr HKLM \"${defaults_key}\" \"${name}\" \"${value}\"")
    endif()
  endforeach()
  string(APPEND install "\nPop $1\nPop $0\nSetRegView lastused")
  set(${install_out} "${install}" PARENT_SCOPE)
  set(${uninstall_out} [[
SetRegView 64
DeleteRegKey HKLM "SOFTWARE\Karsholt Systems\Veltrano"
DeleteRegKey HKLM "SOFTWARE\Karsholt Systems\Veltrano Installed Defaults"
DeleteRegKey /ifempty HKLM "SOFTWARE\Karsholt Systems"
SetRegView lastused]] PARENT_SCOPE)
endfunction()
veltrano_registry_commands("${CMAKE_BINARY_DIR}/veltrano.ini"
                           CPACK_NSIS_EXTRA_INSTALL_COMMANDS CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS)
