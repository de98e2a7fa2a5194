# Debian packages the build uses (scripts/deps installs them).
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(TURBOJPEG IMPORTED_TARGET libturbojpeg)
find_package(Threads REQUIRED)
# FluidSynth loads SoundFonts with OpenMP; the game sets its team size (no linking of our own code
# into parallel regions).
find_package(OpenMP REQUIRED COMPONENTS CXX)
if(KESTRANE_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KESTRANE_BENCH AND NOT KESTRANE_FUZZ)
  find_package(benchmark REQUIRED)
endif()
