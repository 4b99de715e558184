# Installing and packaging: the programs in bin, the desktop entries, icons, AppStream metainfo
# and manual pages in share, and one Debian package, dergi-katalog (cpack -G DEB).
include(GNUInstallDirs)

set(DERGI_BROWSER_ID tr.com.zarvo.dergigez)
set(DERGI_EDITOR_ID tr.com.zarvo.dergiduzen)
set(DERGI_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(DERGI_PACKAGING_BINARY_DIR ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS dergi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages, gzipped as Debian keeps them (no name or time stamp inside).
find_program(DERGI_GZIP gzip REQUIRED)
set(DERGI_MAN_PAGES dergi)
if(DERGI_GUI)
  list(APPEND DERGI_MAN_PAGES dergigez dergiduzen)
endif()
# The Turkish pages (man/tr) beside the English ones, as the programs speak Turkish.
foreach(lang en tr)
  set(dir man)
  set(dest ${CMAKE_INSTALL_MANDIR}/man1)
  if(NOT lang STREQUAL en)
    set(dir man/${lang})
    set(dest ${CMAKE_INSTALL_MANDIR}/${lang}/man1)
  endif()
  set(outputs)
  foreach(page ${DERGI_MAN_PAGES})
    set(out ${DERGI_PACKAGING_BINARY_DIR}/${dir}/${page}.1)
    configure_file(${DERGI_PACKAGING_DIR}/${dir}/${page}.1 ${out} @ONLY)
    add_custom_command(OUTPUT ${out}.gz
      COMMAND ${DERGI_GZIP} -9nkf ${out}
      DEPENDS ${out} ${DERGI_PACKAGING_DIR}/${dir}/${page}.1)
    list(APPEND outputs ${out}.gz)
  endforeach()
  add_custom_target(dergi_man_pages_${lang} ALL DEPENDS ${outputs})
  install(FILES ${outputs} DESTINATION ${dest})
endforeach()

# The package's own documents: copyright and changelog where Debian looks for them.
configure_file(${DERGI_PACKAGING_DIR}/changelog.Debian.in ${DERGI_PACKAGING_BINARY_DIR}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${DERGI_PACKAGING_BINARY_DIR}/changelog.Debian.gz
  COMMAND ${DERGI_GZIP} -9nkf ${DERGI_PACKAGING_BINARY_DIR}/changelog.Debian
  DEPENDS ${DERGI_PACKAGING_BINARY_DIR}/changelog.Debian)
add_custom_target(dergi_changelog ALL DEPENDS ${DERGI_PACKAGING_BINARY_DIR}/changelog.Debian.gz)
install(FILES ${DERGI_PACKAGING_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/dergi-katalog)
# The changelog goes only into the package, with the lintian overrides (debianpackage.cmake).

if(DERGI_GUI)
  install(TARGETS dergigez dergiduzen RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${DERGI_PACKAGING_DIR}/${DERGI_BROWSER_ID}.desktop ${DERGI_PACKAGING_DIR}/${DERGI_EDITOR_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  foreach(id ${DERGI_BROWSER_ID} ${DERGI_EDITOR_ID})
    configure_file(${DERGI_PACKAGING_DIR}/${id}.metainfo.xml.in ${DERGI_PACKAGING_BINARY_DIR}/${id}.metainfo.xml @ONLY)
    install(FILES ${DERGI_PACKAGING_BINARY_DIR}/${id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
  endforeach()

  # The icons, drawn by make_icons at build time into the hicolor theme's layout.
  find_package(Qt6 REQUIRED COMPONENTS Gui Svg)
  add_executable(dergi_make_icons ${DERGI_PACKAGING_DIR}/icons/make_icons.cpp
    ${DERGI_PACKAGING_DIR}/icons/programicon.cpp ${DERGI_PACKAGING_DIR}/icons/programicon.h)
  target_link_libraries(dergi_make_icons PRIVATE Qt6::Gui Qt6::Svg)
  target_compile_definitions(dergi_make_icons PRIVATE DERGI_BROWSER_ID="${DERGI_BROWSER_ID}"
    DERGI_EDITOR_ID="${DERGI_EDITOR_ID}")
  set(DERGI_ICON_DIR ${DERGI_PACKAGING_BINARY_DIR}/icons)
  set(DERGI_ICON_OUTPUTS)
  foreach(id ${DERGI_BROWSER_ID} ${DERGI_EDITOR_ID})
    foreach(size 48 128 256)
      list(APPEND DERGI_ICON_OUTPUTS ${DERGI_ICON_DIR}/${size}x${size}/apps/${id}.png)
    endforeach()
    list(APPEND DERGI_ICON_OUTPUTS ${DERGI_ICON_DIR}/scalable/apps/${id}.svg)
  endforeach()
  add_custom_command(OUTPUT ${DERGI_ICON_OUTPUTS}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:dergi_make_icons> ${DERGI_ICON_DIR}
    DEPENDS dergi_make_icons
    COMMENT "Drawing the desktop icons")
  add_custom_target(dergi_icons ALL DEPENDS ${DERGI_ICON_OUTPUTS})
  install(DIRECTORY ${DERGI_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor)
endif()


# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dergi-katalog)
set(CPACK_PACKAGE_VENDOR "Zarvo Yayıncılık")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catalogue of the programs on a magazine's cover CDs")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
configure_file(${DERGI_PACKAGING_DIR}/debianpackage.cmake.in ${DERGI_PACKAGING_BINARY_DIR}/debianpackage.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${DERGI_PACKAGING_BINARY_DIR}/debianpackage.cmake)
set(CPACK_DEBIAN_PACKAGE_NAME dergi-katalog)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Kerem Aydın <kerem.aydin@zarvo.com.tr>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_PACKAGE_DESCRIPTION "The catalogue of the programs that a computer magazine puts on the cover CDs
of its issues, with a Turkish interface: the browser dergigez (Zarvo CD
Gezgini) lists and searches every program of every issue, the editor
dergiduzen creates issue databases and changes their records, and the
command-line tool dergi lists, searches, exports and checks them.

Every issue database is a Microsoft Jet 4.0 (.mdb) file, read and written by
the programs' own engine.")
include(CPack)

if(DERGI_TESTS)
  # The validators on the desktop entries, metainfo and manual pages; the package built, checked
  # by lintian, unpacked and run (and under CI installed and removed with apt-get).
  add_test(NAME packaging.validate
    COMMAND sh ${DERGI_PACKAGING_DIR}/tests/validate.sh ${DERGI_PACKAGING_DIR} ${DERGI_PACKAGING_BINARY_DIR})
  set_tests_properties(packaging.validate PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
  # The cover CD's read-me and autorun entry, as scripts/windows.sh copies them onto the CD.
  add_test(NAME windows.cd_files
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/windows/check-cd-files.sh ${PROJECT_SOURCE_DIR}/scripts/windows)
  set_tests_properties(windows.cd_files PROPERTIES TIMEOUT 60)
  if(DERGI_GUI)
    add_test(NAME packaging.deb COMMAND sh ${DERGI_PACKAGING_DIR}/tests/package.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
    set_tests_properties(packaging.deb PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
  endif()
endif()
