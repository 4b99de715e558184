# Debian's build flags (dpkg-buildflags, with every hardening feature): _FORTIFY_SOURCE, the
# stack protector, format-string checks, and a read-only relocation table bound at start
# (relro, now), as Debian builds its own packages. On by default for optimised Linux builds
# where dpkg-buildflags is found; the optimisation and debug-information flags stay those of
# CMAKE_BUILD_TYPE. Not with the sanitizers or the fuzzer, whose runtime replaces the checked
# functions, nor in an unoptimised build, where _FORTIFY_SOURCE does nothing but warn.
find_program(DERGI_DPKG_BUILDFLAGS dpkg-buildflags)
set(DERGI_DEBIAN_FLAGS_DEFAULT OFF)
if(DERGI_DPKG_BUILDFLAGS AND NOT WIN32 AND NOT DERGI_SANITIZE AND NOT DERGI_FUZZ
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  set(DERGI_DEBIAN_FLAGS_DEFAULT ON)
endif()
option(DERGI_DEBIAN_FLAGS "Build with Debian's hardening flags (dpkg-buildflags)" ${DERGI_DEBIAN_FLAGS_DEFAULT})

if(DERGI_DEBIAN_FLAGS)
  if(NOT DERGI_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "DERGI_DEBIAN_FLAGS needs dpkg-buildflags (Debian's dpkg-dev)")
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${DERGI_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # The build type chooses the optimisation and debug information; the build folder's
    # paths stay in the debug information, for the debugger.
    list(FILTER flags EXCLUDE REGEX "^(-g|-O[0-9s]?|-ffile-prefix-map=.*|-fdebug-prefix-map=.*)$")
    set(DERGI_DEBIAN_${kind} ${flags})
  endforeach()
  add_compile_options(${DERGI_DEBIAN_CPPFLAGS} ${DERGI_DEBIAN_CXXFLAGS})
  add_link_options(${DERGI_DEBIAN_LDFLAGS})
  message(STATUS "Debian's build flags: ${DERGI_DEBIAN_CPPFLAGS} ${DERGI_DEBIAN_CXXFLAGS} ${DERGI_DEBIAN_LDFLAGS}")
endif()
