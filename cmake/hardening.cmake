# Optimised builds (Release, and so the package) take the compile and link flags Debian builds its
# own packages with, all hardening included: fortified functions, stack protector, full RELRO
# (BIND_NOW) and position-independent code. dpkg-buildflags gives them; without it, the same set.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()

find_program(SOMIRA_DPKG_BUILDFLAGS dpkg-buildflags)
mark_as_advanced(SOMIRA_DPKG_BUILDFLAGS)
if(SOMIRA_DPKG_BUILDFLAGS)
  # A packager's own DEB_BUILD_MAINT_OPTIONS come last, so they win.
  set(maint_options "hardening=+all $ENV{DEB_BUILD_MAINT_OPTIONS}")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${maint_options}"
              ${SOMIRA_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${status})")
    endif()
    separate_arguments(somira_${kind} UNIX_COMMAND "${flags}")
  endforeach()
else()
  set(somira_CPPFLAGS -D_FORTIFY_SOURCE=2)
  set(somira_CXXFLAGS -fstack-protector-strong -Wformat -Werror=format-security)
  set(somira_LDFLAGS -Wl,-z,relro -Wl,-z,now)
endif()
# Optimisation and debug information are the build type's to choose.
list(FILTER somira_CXXFLAGS EXCLUDE REGEX "^-(O|g)")
if(SOMIRA_SANITIZE)
  # Fortified calls go round the sanitizers' own checks of the same functions.
  list(FILTER somira_CPPFLAGS EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
endif()

set(optimised $<CONFIG:Release,RelWithDebInfo,MinSizeRel>)
add_compile_options("$<${optimised}:${somira_CPPFLAGS};${somira_CXXFLAGS}>")
add_link_options("$<${optimised}:${somira_LDFLAGS}>")
list(JOIN somira_CPPFLAGS " " shown_cpp)
list(JOIN somira_CXXFLAGS " " shown_cxx)
list(JOIN somira_LDFLAGS " " shown_ld)
message(STATUS "Hardening of optimised builds: ${shown_cpp} ${shown_cxx} ${shown_ld}")
