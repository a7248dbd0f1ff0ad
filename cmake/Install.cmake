# Where a Linux system expects the programs and their files: the GNU
# installation folders, a freedesktop desktop entry (which also makes the
# client the handler of ftp:// links) with icons in the hicolor theme, the
# AppStream description, the HTML help where the client looks for it, and
# the manual pages. CPack turns the same rules into a Debian package
# (cpack -G DEB); its dependencies come from the shared libraries the
# programs use, as dpkg-shlibdeps finds them.
set(DRELM_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/drelmftp)
set(DRELM_APP_ID org.drelmftp.DrelmFTP)

install(TARGETS drelmftp-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET drelmftp)
  install(TARGETS drelmftp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES data/${DRELM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  install(FILES data/${DRELM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
  foreach(size 16 22 24 32 48 64 128 256)
    install(FILES data/icons/drelmftp-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps RENAME drelmftp.png)
  endforeach()
  install(FILES data/icons/drelmftp.svg DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
  install(DIRECTORY docs/help/ DESTINATION ${DRELM_DOC_DIR}/help)
endif()

# Manual pages are installed compressed, as Debian expects them.
find_program(DRELM_GZIP gzip REQUIRED)
set(man_pages drelmftp-cli.1)
if(TARGET drelmftp)
  list(APPEND man_pages drelmftp.1)
endif()
foreach(page ${man_pages})
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${DRELM_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/docs/man/${page} > ${compressed}
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page} VERBATIM)
  list(APPEND compressed_pages ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(drelm_man_pages ALL DEPENDS ${compressed_pages})
install(FILES LICENSE DESTINATION ${DRELM_DOC_DIR} RENAME copyright)

set(CPACK_PACKAGE_NAME drelmftp)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "DrelmFTP developers")
set(CPACK_PACKAGE_CONTACT "DrelmFTP developers <drelmftp@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop FTP client with a transfer queue")
set(CPACK_PACKAGE_DESCRIPTION
    "DrelmFTP shows the local disk and one FTP server side by side and moves files between them through a transfer queue served by several worker connections at once. drelmftp-cli runs the same engine from the command line.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# xdg-open opens files and folders; a player program plays the event sounds.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pulseaudio-utils | pipewire-bin | alsa-utils")
include(CPack)
