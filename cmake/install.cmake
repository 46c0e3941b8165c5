# What `cmake --install` lays out under its prefix, and what scripts/package packs: the layout
# that the program takes for an installed one (app/core/installation.h). The folder names are
# fixed, not GNUInstallDirs', because the program finds share/tavelmira from bin/ by them.
#   bin/tavelmira
#   share/tavelmira/{photos,Background,Sounds}      the demo files of build/dist
#   share/tavelmira/translations/tavelmira_*.qm    the program's translations (cmake/translations.cmake)
#   share/applications/<id>.desktop                  the desktop entry
#   share/metainfo/<id>.metainfo.xml                 the AppStream metainfo
#   share/icons/hicolor/<n>x<n>/apps/tavelmira.png   the icon, painted by tools/makeicons.cpp
# <id> is TAVEL_APP_ID. The Windows build stays a portable folder and installs nothing.

# The maker's name for the package's maintainer and the metainfo: the copyright line without
# "Copyright (C) <years>".
string(REGEX REPLACE "^[Cc]opyright *(\\([Cc]\\)|©)? *[0-9][0-9, -]* *" "" TAVEL_MAKER_NAME
                     "${TAVEL_MAKER_COPYRIGHT}")

add_executable(makeicons tools/makeicons.cpp)
target_link_libraries(makeicons PRIVATE tavel_widgets)
set(TAVEL_ICON_THEME ${CMAKE_CURRENT_BINARY_DIR}/icons/hicolor)
set(TAVEL_ICONS_STAMP ${CMAKE_CURRENT_BINARY_DIR}/icons.stamp)
add_custom_command(
  OUTPUT ${TAVEL_ICONS_STAMP}
  COMMAND makeicons ${TAVEL_ICON_THEME}
  COMMAND ${CMAKE_COMMAND} -E touch ${TAVEL_ICONS_STAMP}
  DEPENDS makeicons
  COMMENT "Painting the icon theme's pictures of the program's icon"
  VERBATIM)
add_custom_target(icons ALL DEPENDS ${TAVEL_ICONS_STAMP})

set(TAVEL_PACKAGING ${CMAKE_CURRENT_BINARY_DIR}/packaging)
configure_file(packaging/tavelmira.desktop.in ${TAVEL_PACKAGING}/${TAVEL_APP_ID}.desktop @ONLY)
configure_file(packaging/tavelmira.metainfo.xml.in ${TAVEL_PACKAGING}/${TAVEL_APP_ID}.metainfo.xml
               @ONLY)
# The package's control file but for what scripts/package finds out: Architecture,
# Installed-Size and the libraries in Depends.
configure_file(packaging/control.in ${TAVEL_PACKAGING}/control @ONLY)

install(TARGETS tavelmira RUNTIME DESTINATION bin)
install(DIRECTORY ${TAVEL_DIST}/photos ${TAVEL_DIST}/Background ${TAVEL_DIST}/Sounds
        DESTINATION share/tavelmira)
install(FILES ${TAVEL_QM_FILES} DESTINATION share/tavelmira/translations)
install(FILES ${TAVEL_PACKAGING}/${TAVEL_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${TAVEL_PACKAGING}/${TAVEL_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY ${TAVEL_ICON_THEME} DESTINATION share/icons)
