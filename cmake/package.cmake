# The Debian package (cpack -G DEB): library dependencies come from the binary (dpkg-shlibdeps);
# what the program loads at run time without linking it is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME somira)
set(CPACK_PACKAGE_VENDOR "とけい番")
set(CPACK_PACKAGE_CONTACT "とけい番 <somira@example.jp>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desk clock with two daily schedules and their alarms")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
     "A small window with the date, the weekday, the time to the second and a bar"
     "that grows with the seconds. Two daily schedules count down to their time of"
     "day, raise an alarm window with a beep when it comes, and can warn a set"
     "number of minutes before. The interface is Japanese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # somira_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://example.jp/somira/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program loads without linking it: libcanberra for the bell (at the first beep), Qt's
# Wayland plug-in for a session without X (X's comes with libqt6gui6), Qt's Japanese texts for the
# standard buttons of the pickers and the message box, and the IPA faces that stand in for the
# faces the windows name.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libcanberra0, qt6-wayland, qt6-translations-l10n, fonts-ipafont-mincho, fonts-ipafont-gothic")
# The bell through the sound server rather than ALSA alone; Noto for a real bold Mincho (IPA
# Mincho has none) and as the second choice of faces.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcanberra-pulse, fonts-noto-cjk")
# What `cmake --install` puts in a prefix, and the part that belongs in a Debian package alone.
set(CPACK_INSTALL_CMAKE_PROJECTS
    ${PROJECT_BINARY_DIR} ${PROJECT_NAME} Unspecified /
    ${PROJECT_BINARY_DIR} ${PROJECT_NAME} debian /)
include(CPack)
