# What the Debian package holds and how CPack builds it (scripts/package.sh).
# The installed layout follows the freedesktop conventions, every file named
# by the application identifier.

include(GNUInstallDirs)

set(GENOGRAMME_RESOURCES "${PROJECT_SOURCE_DIR}/resources")
set(GENOGRAMME_STAGED "${PROJECT_BINARY_DIR}/package-files")

install(TARGETS genogramme genogramme-cli RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

configure_file("${GENOGRAMME_RESOURCES}/desktop/genogramme.desktop.in"
               "${GENOGRAMME_STAGED}/${GENOGRAMME_APP_ID}.desktop" @ONLY)
configure_file("${GENOGRAMME_RESOURCES}/desktop/genogramme.metainfo.xml.in"
               "${GENOGRAMME_STAGED}/${GENOGRAMME_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${GENOGRAMME_STAGED}/${GENOGRAMME_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${GENOGRAMME_STAGED}/${GENOGRAMME_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

install(FILES "${GENOGRAMME_RESOURCES}/icons/genogramme.svg"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps" RENAME "${GENOGRAMME_APP_ID}.svg")
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES "${GENOGRAMME_RESOURCES}/icons/png/genogramme-${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" RENAME "${GENOGRAMME_APP_ID}.png")
endforeach()

# Manual pages and the changelog go in compressed the Debian way (gzip -9n:
# no name, no time, so that the same sources give the same package).
set(compressed)
foreach(page genogramme genogramme-cli)
  configure_file("${GENOGRAMME_RESOURCES}/man/${page}.1.in" "${GENOGRAMME_STAGED}/${page}.1" @ONLY)
  list(APPEND compressed "${GENOGRAMME_STAGED}/${page}.1")
endforeach()
configure_file("${GENOGRAMME_RESOURCES}/debian/changelog" "${GENOGRAMME_STAGED}/changelog" COPYONLY)
list(APPEND compressed "${GENOGRAMME_STAGED}/changelog")
set(gzipped)
foreach(file IN LISTS compressed)
  add_custom_command(OUTPUT "${file}.gz" COMMAND gzip -9nc "${file}" > "${file}.gz" DEPENDS "${file}" VERBATIM)
  list(APPEND gzipped "${file}.gz")
endforeach()
add_custom_target(genogramme_package_files ALL DEPENDS ${gzipped})
install(FILES "${GENOGRAMME_STAGED}/genogramme.1.gz" "${GENOGRAMME_STAGED}/genogramme-cli.1.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

set(GENOGRAMME_DOC "${CMAKE_INSTALL_DATADIR}/doc/genogramme")
install(FILES "${GENOGRAMME_RESOURCES}/debian/copyright" "${GENOGRAMME_RESOURCES}/licences/third-party.txt"
              "${GENOGRAMME_STAGED}/changelog.gz"
        DESTINATION "${GENOGRAMME_DOC}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME genogramme)
set(CPACK_PACKAGE_VENDOR Vardelune)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vardelune <contact@vardelune.fr>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vardelune.fr")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "clinical genogram editor, local and encrypted")
# CPack puts the summary on the first line itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Génogramme draws and analyses clinical genograms. A practitioner keeps one
encrypted case file per client and draws the client's family in it; the
program lays the family out by generation, marks consanguinity and incest,
analyses repetitions and missing data, anonymises, prints with a legend and
exports PNG, SVG and JSON backups. Nothing is sent anywhere.
.
genogramme-cli runs the same rules on genogram files from scripts.")
# Libraries found in the binaries, plus what they load at run time: Qt's
# window-system plugins (the program cannot open a window without them), the
# font its drawings are measured with, and Qt's own translations (without
# them Qt's file and print dialogs stay in English in a French interface).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-core, qt6-translations-l10n")
include(CPack)
