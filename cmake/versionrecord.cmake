# The file version of an executable, in the fixed file information record (52 bytes, signature
# 0xFEEF04BD) that the program reads back from its own file at start-up.
#   Windows: the record is the one of the VERSIONINFO resource.
#   ELF systems: the build writes the same record into the section ".tavel_version".
#
# tavel_add_version_record(<target> <major.minor.release.build>) gives an executable its record.
# The object holding the record is compiled into the executable itself: in a static library
# nothing would refer to it and the linker would leave it out.

set(TAVEL_VERSION_GENERATED ${CMAKE_BINARY_DIR}/generated/versionrecord)

# Splits "2.0.0.0" into <prefix>_MAJOR, _MINOR, _RELEASE and _BUILD (missing parts are 0).
function(tavel_split_version version prefix)
  string(REPLACE "." ";" parts "${version}")
  list(LENGTH parts count)
  if(count GREATER 4 OR NOT version MATCHES "^[0-9]+(\\.[0-9]+)*$")
    message(FATAL_ERROR "File version '${version}' is not of the form major.minor.release.build")
  endif()
  while(count LESS 4)
    list(APPEND parts 0)
    math(EXPR count "${count} + 1")
  endwhile()
  set(names MAJOR MINOR RELEASE BUILD)
  foreach(i RANGE 3)
    list(GET parts ${i} value)
    list(GET names ${i} name)
    if(value GREATER 65535)
      message(FATAL_ERROR "File version '${version}': ${value} does not fit in 16 bits")
    endif()
    set(${prefix}_${name} ${value} PARENT_SCOPE)
  endforeach()
endfunction()

function(tavel_add_version_record target version)
  tavel_split_version("${version}" V)
  if(WIN32)
    set(output ${TAVEL_VERSION_GENERATED}/${target}.rc)
    file(CONFIGURE OUTPUT ${output} @ONLY CONTENT [=[
// Generated from the build's version settings.
#include <winver.h>

VS_VERSION_INFO VERSIONINFO
 FILEVERSION @V_MAJOR@,@V_MINOR@,@V_RELEASE@,@V_BUILD@
 PRODUCTVERSION @V_MAJOR@,@V_MINOR@,@V_RELEASE@,@V_BUILD@
 FILEFLAGSMASK VS_FFI_FILEFLAGSMASK
 FILEFLAGS 0x0L
 FILEOS VOS__WINDOWS32
 FILETYPE VFT_APP
 FILESUBTYPE VFT2_UNKNOWN
BEGIN
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x804, 1200
  END
END
]=])
    target_sources(${target} PRIVATE ${output})
  elseif(NOT APPLE)
    math(EXPR V_MS "(${V_MAJOR} << 16) | ${V_MINOR}" OUTPUT_FORMAT HEXADECIMAL)
    math(EXPR V_LS "(${V_RELEASE} << 16) | ${V_BUILD}" OUTPUT_FORMAT HEXADECIMAL)
    set(output ${TAVEL_VERSION_GENERATED}/${target}.cpp)
    file(CONFIGURE OUTPUT ${output} @ONLY CONTENT [=[
// Generated from the build's version settings: file version @V_MAJOR@.@V_MINOR@.@V_RELEASE@.@V_BUILD@.
#include <cstdint>

// Nothing in the program refers to the record; it is read back from the file. "used" keeps the
// compiler from dropping it, "retain" keeps a linker that collects unused sections from doing so.
#if defined(__has_attribute)
#if __has_attribute(retain)
#define TAVEL_RETAIN retain,
#endif
#endif
#ifndef TAVEL_RETAIN
#define TAVEL_RETAIN
#endif

extern "C" __attribute__((section(".tavel_version"), TAVEL_RETAIN used, aligned(4)))
const uint32_t tavel_version_record[13] = {
    0xFEEF04BDu, // signature
    0x00010000u, // structure version 1.0
    @V_MS@u, // file version: major << 16 | minor
    @V_LS@u, // file version: release << 16 | build
    @V_MS@u, // product version, the same
    @V_LS@u,
    0x3Fu, // valid flag bits
    0x0u,  // flags: none
    0x0u,  // operating system: not a Windows file
    0x1u,  // file type: application
    0x0u,  // subtype
    0x0u,  // date, unused
    0x0u,
};
]=])
    target_sources(${target} PRIVATE ${output})
  endif()
endfunction()

if(TARGET tavelmira)
  tavel_split_version("${PROJECT_VERSION}" TAVEL_FILEVERSION)
  if(WIN32)
    # resources/tavelmira.rc takes its numbers from here, so the project VERSION stays the one
    # place where the version is set; and the icon that cmake/assets.cmake makes.
    file(CONFIGURE OUTPUT ${TAVEL_VERSION_GENERATED}/tavelversion.h @ONLY CONTENT [=[
// Generated from the project VERSION and the build folder for the resource script.
#define TAVEL_ICON_FILE "@TAVEL_ICON_FILE@"
#define TAVEL_FILEVERSION @TAVEL_FILEVERSION_MAJOR@,@TAVEL_FILEVERSION_MINOR@,@TAVEL_FILEVERSION_RELEASE@,@TAVEL_FILEVERSION_BUILD@
#define TAVEL_FILEVERSION_TEXT "@TAVEL_FILEVERSION_MAJOR@.@TAVEL_FILEVERSION_MINOR@.@TAVEL_FILEVERSION_RELEASE@.@TAVEL_FILEVERSION_BUILD@"
]=])
    target_include_directories(tavelmira PRIVATE ${TAVEL_VERSION_GENERATED})
  else()
    tavel_add_version_record(tavelmira "${PROJECT_VERSION}")
  endif()
endif()
