# SPDX-License-Identifier: GPL-3.0-or-later
# Hardened programs: the compiler and linker flags that Debian's
# dpkg-buildflags gives with hardening=+all, so that a file crafted to break
# the player (an ambience pack is downloaded from anywhere) meets checked
# buffers, stack canaries, a read-only relocation table and a position-
# independent executable. On by default in the optimised builds (Release,
# RelWithDebInfo, MinSizeRel: the package, the benchmarks and the tests run
# the same code); off in Debug builds and beside the sanitizers, which check
# memory their own way. `hardening-check` (devscripts) passes on the result.
# Included before any target is made, so it reaches every one.
set(_optimised Release RelWithDebInfo MinSizeRel)
if(QUENVALE_SANITIZE OR QUENVALE_FUZZ OR NOT CMAKE_BUILD_TYPE IN_LIST _optimised)
  set(_harden_default OFF)
else()
  set(_harden_default ON)
endif()
option(QUENVALE_HARDEN "Build with the hardening flags of Debian's dpkg-buildflags" ${_harden_default})

if(QUENVALE_HARDEN)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  # Newer Debian releases add these two, and hardening-check looks for them.
  # The second exists only on x86, and shows in a program only where the C
  # library's start files carry its property too (not on Debian 12).
  include(CheckCXXCompilerFlag)
  foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "QUENVALE_HAS${flag}" supported)
    check_cxx_compiler_flag(${flag} ${supported})
    if(${supported})
      add_compile_options(${flag})
    endif()
  endforeach()
  # The checked string and memory functions exist only when the compiler
  # optimises; glibc warns about every file otherwise.
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)
endif()
