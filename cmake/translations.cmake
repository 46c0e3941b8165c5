# The program's translations: translations/tavelmira_<lang>.ts, kept with Qt's lupdate (the texts
# in the code are the source, in Chinese) and made into .qm files by lrelease at every build, into
# ${TAVEL_DIST}/translations beside the executable of the portable folder; `cmake --install` puts
# them in share/tavelmira/translations. Debian: qt6-l10n-tools.
#   cmake --build build --target update_translations   adds new texts to the .ts files
set(TAVEL_LANGUAGES en)
set(TAVEL_QT_TOOL_HINTS /usr/lib/qt6/bin /usr/lib/qt6/libexec)
if(QT_HOST_PATH)
  list(PREPEND TAVEL_QT_TOOL_HINTS ${QT_HOST_PATH}/lib/qt6/bin ${QT_HOST_PATH}/bin)
endif()
find_program(TAVEL_LRELEASE NAMES lrelease HINTS ${TAVEL_QT_TOOL_HINTS} REQUIRED
             NO_CMAKE_FIND_ROOT_PATH)
find_program(TAVEL_LUPDATE NAMES lupdate HINTS ${TAVEL_QT_TOOL_HINTS} NO_CMAKE_FIND_ROOT_PATH)

set(TAVEL_QM_FILES)
set(TAVEL_TS_FILES)
foreach(language ${TAVEL_LANGUAGES})
  set(ts ${CMAKE_CURRENT_SOURCE_DIR}/translations/tavelmira_${language}.ts)
  set(qm ${TAVEL_DIST}/translations/tavelmira_${language}.qm)
  add_custom_command(
    OUTPUT ${qm}
    COMMAND ${TAVEL_LRELEASE} -silent ${ts} -qm ${qm}
    DEPENDS ${ts}
    COMMENT "Making translations/tavelmira_${language}.qm"
    VERBATIM)
  list(APPEND TAVEL_QM_FILES ${qm})
  list(APPEND TAVEL_TS_FILES ${ts})
endforeach()
add_custom_target(translations ALL DEPENDS ${TAVEL_QM_FILES})
add_dependencies(tavelmira translations)

# The sources lupdate reads: every file of app/ (the texts of the program, all in the code).
set(TAVEL_LUPDATE_OPTIONS -silent -locations none -no-obsolete -source-language zh_CN)
if(TAVEL_LUPDATE)
  add_custom_target(update_translations
    COMMAND ${TAVEL_LUPDATE} ${TAVEL_LUPDATE_OPTIONS} ${CMAKE_CURRENT_SOURCE_DIR}/app
            -ts ${TAVEL_TS_FILES}
    COMMENT "Adding the program's new texts to translations/*.ts"
    VERBATIM)
endif()
