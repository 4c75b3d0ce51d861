# Install rules (make install): the two programs, the manual page, the icon, the desktop
# entry of the settings dialog and the description XScreenSaver's settings list.
# Everything is in the component "tessal"; DESTDIR is honoured by cmake --install.
include(GNUInstallDirs)

install(TARGETS tessal tessal-mode RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tessal)
install(FILES data/tessal.1 data/tessal-mode.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tessal)
install(FILES resources/pictures/icon.png RENAME tessal.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps COMPONENT tessal)
install(FILES data/tessal-settings.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT tessal)
install(FILES data/tessal-mode.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config COMPONENT tessal)
install(FILES resources/pictures/icon-256.png RENAME tessal.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps COMPONENT tessal)
# The README is also the settings dialog's home page (an address on this machine).
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT tessal)
install(FILES docs/screenshot.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT tessal)
