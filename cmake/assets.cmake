# The demo installation in ${TAVEL_DIST}: participant photos, the stage background and the two
# sounds, all drawn and synthesised by tools/makeassets.cpp at build time, so the dist folder is a
# working installation as soon as the build is done. The same tool writes the program's icon for
# the Windows resources (${TAVEL_ICON_FILE}).
#
# A cross build cannot run a tool it compiles: it takes the one of a native build instead,
# TAVEL_HOST_MAKEASSETS (scripts/windows passes the Linux build's).

set(TAVEL_ICON_FILE ${CMAKE_BINARY_DIR}/generated/tavelmira.ico)

if(CMAKE_CROSSCOMPILING)
  set(TAVEL_HOST_MAKEASSETS "" CACHE FILEPATH
      "The asset tool of a native build, which a cross build runs to make the demo files")
  if(NOT EXISTS "${TAVEL_HOST_MAKEASSETS}")
    message(FATAL_ERROR "A cross build needs TAVEL_HOST_MAKEASSETS, the makeassets of a native "
                        "build (scripts/windows passes it)")
  endif()
  set(TAVEL_MAKEASSETS ${TAVEL_HOST_MAKEASSETS})
else()
  add_executable(makeassets tools/makeassets.cpp app/widgets/icons.cpp)
  target_include_directories(makeassets PRIVATE app)
  target_link_libraries(makeassets PRIVATE Qt6::Gui)
  if(NOT MSVC)
    # It runs in every build; its per-pixel and per-sample loops are far too slow unoptimised.
    target_compile_options(makeassets PRIVATE -O2)
  endif()
  set(TAVEL_MAKEASSETS makeassets)
endif()

set(TAVEL_ASSETS_STAMP ${CMAKE_CURRENT_BINARY_DIR}/assets.stamp)
add_custom_command(
  OUTPUT ${TAVEL_ASSETS_STAMP}
         ${TAVEL_DIST}/Background/bg.bmp
         ${TAVEL_DIST}/Sounds/music.wav
         ${TAVEL_DIST}/Sounds/result.wav
         ${TAVEL_ICON_FILE}
  COMMAND ${TAVEL_MAKEASSETS} ${TAVEL_DIST} ${TAVEL_ICON_FILE}
  COMMAND ${CMAKE_COMMAND} -E touch ${TAVEL_ASSETS_STAMP}
  DEPENDS ${TAVEL_MAKEASSETS}
  COMMENT "Drawing the demo photos, the stage background, the sounds and the program's icon"
  VERBATIM)
add_custom_target(assets ALL DEPENDS ${TAVEL_ASSETS_STAMP})

if(WIN32 AND TARGET tavelmira)
  # resources/tavelmira.rc names the icon through the generated tavelversion.h.
  set_source_files_properties(${PROJECT_SOURCE_DIR}/resources/tavelmira.rc PROPERTIES
                              OBJECT_DEPENDS ${TAVEL_ICON_FILE})
  add_dependencies(tavelmira assets)
endif()
