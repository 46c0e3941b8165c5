# The demo installation in ${TAVEL_DIST}: participant photos, the stage background and the two
# sounds, all drawn and synthesised by tools/makeassets.cpp at build time, so the dist folder is a
# working installation as soon as the build is done.

add_executable(makeassets tools/makeassets.cpp)
target_link_libraries(makeassets PRIVATE Qt6::Gui)
if(NOT MSVC)
  # It runs in every build; its per-pixel and per-sample loops are far too slow unoptimised.
  target_compile_options(makeassets PRIVATE -O2)
endif()

set(TAVEL_ASSETS_STAMP ${CMAKE_CURRENT_BINARY_DIR}/assets.stamp)
add_custom_command(
  OUTPUT ${TAVEL_ASSETS_STAMP}
         ${TAVEL_DIST}/Background/bg.bmp
         ${TAVEL_DIST}/Sounds/music.wav
         ${TAVEL_DIST}/Sounds/result.wav
  COMMAND makeassets ${TAVEL_DIST}
  COMMAND ${CMAKE_COMMAND} -E touch ${TAVEL_ASSETS_STAMP}
  DEPENDS makeassets
  COMMENT "Drawing the demo photos, the stage background and the sounds"
  VERBATIM)
add_custom_target(assets ALL DEPENDS ${TAVEL_ASSETS_STAMP})
