# What a package installs and how cpack builds it (scripts/package.sh runs
# `cpack -G DEB` in the build folder). The programs live in one folder,
# R931_PROGRAM_DIR, with the skin and the factory profiles they find beside
# themselves; bin/ holds links to them. Around them: the menu entry, the
# start at login, the icon, the AppStream data, the copyright and the manual
# pages.
# Included after src/, so that the targets it installs are known.

set(_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(_generated ${CMAKE_BINARY_DIR}/packaging)

# r931ctl reads the skin's text catalogues, so it lives beside the program
# too.
set(_programs r931)
if(TARGET r931ctl)
  list(APPEND _programs r931ctl)
endif()
install(TARGETS ${_programs} RUNTIME DESTINATION ${R931_PROGRAM_DIR})

# Relative links, so that the tree works wherever it is unpacked. The
# programs resolve their own folder through /proc/self/exe, which names the
# link's target.
file(MAKE_DIRECTORY ${_generated}/links)
file(RELATIVE_PATH _to_programs /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${R931_PROGRAM_DIR})
foreach(program IN LISTS _programs)
  file(CREATE_LINK ${_to_programs}/${program} ${_generated}/links/${program} SYMBOLIC)
  install(FILES ${_generated}/links/${program} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# The program waits in the tray until the mouse comes, so the same command
# serves the menu and the start at login. XDG looks for autostart entries in
# /etc/xdg/autostart; a prefix of /usr puts them there, as GNUInstallDirs
# does with /usr's configuration, any other prefix below itself.
install(FILES ${_packaging}/r931.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(_r931_autostart /etc/xdg/autostart)
  else()
    set(_r931_autostart \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_SYSCONFDIR}/xdg/autostart)
  endif()
  file(INSTALL DESTINATION \${_r931_autostart} TYPE FILE
    RENAME r931.desktop FILES \"${_packaging}/r931-autostart.desktop\")")

foreach(size 48 128 256)
  install(FILES ${_packaging}/icons/r931_${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME r931.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/art/common/logo.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME r931.svg)

set(R931_APPSTREAM_ID io.github.r931.r931)
configure_file(${_packaging}/r931.metainfo.xml.in
  ${_generated}/${R931_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${_generated}/${R931_APPSTREAM_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# r931's GNOME Shell extension, where the shell finds the system's own; off
# until the user enables it. Debian 12's shell (43) takes the older form;
# R931_GNOME_SHELL_MODULE packages the module form for GNOME Shell 45 and
# later instead.
option(R931_GNOME_SHELL_MODULE "package the GNOME Shell extension for GNOME Shell 45 and later" OFF)
if(R931_GNOME_SHELL_MODULE)
  set(_gnome_form 45)
else()
  set(_gnome_form 43)
endif()
install(DIRECTORY ${R931_GNOME_EXTENSIONS}/${_gnome_form}/${R931_GNOME_EXTENSION_UUID}
  DESTINATION ${CMAKE_INSTALL_DATADIR}/gnome-shell/extensions)

# Debian's documentation folder: the copyright in machine-readable form and
# the changelog, compressed without a time stamp so that builds agree.
configure_file(${_packaging}/changelog.in ${_generated}/changelog @ONLY)
find_program(R931_GZIP gzip REQUIRED)
execute_process(COMMAND ${R931_GZIP} -9nc ${_generated}/changelog
  OUTPUT_FILE ${_generated}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${_packaging}/copyright ${_generated}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/r931)

# The manual pages, compressed as Debian wants them, the same way; an edited
# page configures again.
foreach(program IN LISTS _programs)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_packaging}/man/${program}.1)
  execute_process(COMMAND ${R931_GZIP} -9nc ${_packaging}/man/${program}.1
    OUTPUT_FILE ${_generated}/${program}.1.gz COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${_generated}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The package. Installed under /usr whatever prefix the build was configured
# with; CPACK_SET_DESTDIR keeps CMAKE_INSTALL_PREFIX at /usr during the
# install, so that the autostart entry lands in /etc.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME r931)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the r931 developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configuration utility for the R931 gaming mouse")
# The long description; cpack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Sets up the R931 gaming mouse: what each of its seven buttons does, its
five DPI stages and their colours, the report rate, the lighting and the
macros stored on the mouse, in three profiles. The program waits in the
tray, shows its window when the mouse is plugged in and writes the
selected profile to it. The package brings the udev rule that lets the
logged-in user open the mouse.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the r931 developers <r931-developers@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without a font that has their characters the Chinese texts show as boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ${R931_RUNTIME_FONT_PACKAGE})
# The autostart entry is a configuration file the administrator may edit.
file(WRITE ${_generated}/control/conffiles "/etc/xdg/autostart/r931.desktop\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${_packaging}/postinst ${_generated}/control/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
