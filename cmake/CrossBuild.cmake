# What a cross build for Windows needs from the build machine.
#
# Programs that run during the build or beside the tests (the catalogue tool, the stand-alone
# simulator, the test's pseudo-terminal peer, the native command-line program to compare with)
# are built for the build machine: taken from the
# native build that VELTRANO_HOST_BUILD_DIR names, or built here into host-tools/.
set(VELTRANO_HOST_BUILD_DIR "" CACHE PATH
    "A native build of this project whose catalogue tool, simulator and test peer a cross build uses; empty: build them")

if(VELTRANO_HOST_BUILD_DIR)
  set(host_dir "${VELTRANO_HOST_BUILD_DIR}")
  set(VELTRANO_HOST_TOOLS_TARGET "")
else()
  include(ExternalProject)
  set(host_dir "${CMAKE_BINARY_DIR}/host-tools")
  ExternalProject_Add(veltrano_host_tools
    SOURCE_DIR "${PROJECT_SOURCE_DIR}"
    BINARY_DIR "${host_dir}"
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANO_HOST_TOOLS_ONLY=ON
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS "${host_dir}/bin/veltrano-langtool" "${host_dir}/bin/veltrano-sim"
                     "${host_dir}/tests/peer/veltrano-pty-peer" "${host_dir}/bin/veltrano-cli")
  set(VELTRANO_HOST_TOOLS_TARGET veltrano_host_tools)
endif()
set(VELTRANO_HOST_LANGTOOL "${host_dir}/bin/veltrano-langtool")
set(VELTRANO_HOST_SIM "${host_dir}/bin/veltrano-sim")
set(VELTRANO_HOST_PTY_PEER "${host_dir}/tests/peer/veltrano-pty-peer")
set(VELTRANO_HOST_CLI "${host_dir}/bin/veltrano-cli")

# Windows programs among the tests run under wine, headless, in a wine prefix of this build
# folder (made on first use), with nothing that could wait for a dialog.
if(WIN32 AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(VELTRANO_WINE wine)
  if(VELTRANO_WINE)
    set(VELTRANO_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix")
    set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/cmake/wine-run.sh;${VELTRANO_WINEPREFIX}")
  endif()
endif()
