; The Windows installer of tavelmira (NSIS 3, Modern UI 2), made by packaging/windows/makesetup,
; which scripts/windows calls with the portable folder it has just made. Defines it passes:
;   VERSION     the program's version (2.0.0.0)
;   SOURCE      the portable folder: tavelmira.exe, its DLLs and plugins, photos\, Background\,
;               Sounds\, translations\
;   FILES       an include file that deletes exactly the files and folders of SOURCE (made by
;               makesetup from the same folder), for the uninstaller
;   OUTFILE     the installer to write
;   ICON        the program's icon (.ico)
;   PUBLISHER   the maker's name (optional)
;   WEBSITE     the maker's web site (optional)
;   COPYRIGHT   the copyright line (optional)
;
; Per user, without administrator rights: the program goes to %LOCALAPPDATA%\Programs\tavelmira,
; with a Start menu entry, an optional desktop shortcut and an entry in "Apps & features"
; (HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\tavelmira). Beside the executable the
; installer writes tavelmira.installed: that file tells the program it is installed (see
; app/core/installation.h), so that it keeps Setting\ and Records\ in %APPDATA%\tavelmira instead
; of beside the executable. Neither the installer nor an upgrade touches that folder; the
; uninstaller removes it only when the user ticks the box for it (never with /S).
;
; An upgrade first runs the uninstaller of the install it replaces, silently (so keeping the
; settings and the record) and with /upgrade (so keeping the picture cache too): the files the old
; version had and the new one lacks do not stay behind.

; A 64-bit installer for the 64-bit program: it needs no 32-bit Windows (or wine32) to run, and a
; 32-bit Windows refuses it as it would refuse the program.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!ifndef VERSION | SOURCE | FILES | OUTFILE | ICON
  !error "makensis needs -DVERSION= -DSOURCE= -DFILES= -DOUTFILE= -DICON= (see the top of this file)"
!endif

!define NAME "tavelmira"
!define EXE "tavelmira.exe"
!define MARKER "tavelmira.installed"
!define UNINSTALLER "uninstall.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${NAME}"
; The program's folders in the user's profile (app/platform/datahome_win.cpp, cachefolder_win.cpp).
!define DATA_FOLDER "$APPDATA\${NAME}"
!define CACHE_FOLDER "$LOCALAPPDATA\${NAME}"

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${NAME}"
; An upgrade goes where the last install went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${NAME} ${VERSION}"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${NAME}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${NAME} ${VERSION} Setup"
!ifdef PUBLISHER
  VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
!endif
!ifdef COPYRIGHT
  VIAddVersionKey /LANG=0 "LegalCopyright" "${COPYRIGHT}"
!else
  VIAddVersionKey /LANG=0 "LegalCopyright" "${NAME}"
!endif

; --- pages ------------------------------------------------------------------------------------

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!insertmacro MUI_PAGE_FINISH

; The uninstaller's components page is its confirmation: the program (always) and the user's
; settings and records (a box, not ticked).
!define MUI_COMPONENTSPAGE_TEXT_TOP "$(UnComponentsTop)"
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the one for a system whose language is neither: the installer and the
; uninstaller otherwise follow the system's language.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

LangString SecProgramName ${LANG_ENGLISH} "${NAME} (program and Start menu entry)"
LangString SecProgramName ${LANG_SIMPCHINESE} "${NAME}（程序和开始菜单项）"
LangString SecProgramDesc ${LANG_ENGLISH} "The program, its demo photos, background and sounds, a Start menu entry and its entry in Apps & features. Your settings and the party's record are kept in %APPDATA%\${NAME}."
LangString SecProgramDesc ${LANG_SIMPCHINESE} "程序及其示例照片、背景和声音，开始菜单项，以及“应用和功能”中的条目。您的设置和抽奖记录保存在 %APPDATA%\${NAME}。"
LangString SecDesktopName ${LANG_ENGLISH} "Desktop shortcut"
LangString SecDesktopName ${LANG_SIMPCHINESE} "桌面快捷方式"
LangString SecDesktopDesc ${LANG_ENGLISH} "A shortcut to ${NAME} on the desktop."
LangString SecDesktopDesc ${LANG_SIMPCHINESE} "在桌面上创建 ${NAME} 的快捷方式。"
LangString UnComponentsTop ${LANG_ENGLISH} "${NAME} will be removed from your computer. Your settings and the record of winners (%APPDATA%\${NAME}) are kept unless you tick the box below."
LangString UnComponentsTop ${LANG_SIMPCHINESE} "将从您的计算机中删除 ${NAME}。除非勾选下面的选项，否则您的设置和中奖记录（%APPDATA%\${NAME}）将被保留。"
LangString UnSecProgramName ${LANG_ENGLISH} "${NAME}"
LangString UnSecProgramName ${LANG_SIMPCHINESE} "${NAME}"
LangString UnSecDataName ${LANG_ENGLISH} "Also remove my settings and records"
LangString UnSecDataName ${LANG_SIMPCHINESE} "同时删除我的设置和中奖记录"
LangString UnSecDataDesc ${LANG_ENGLISH} "Deletes %APPDATA%\${NAME}: the settings and the party's record of winners. This cannot be undone."
LangString UnSecDataDesc ${LANG_SIMPCHINESE} "删除 %APPDATA%\${NAME}：设置和中奖记录。此操作无法撤销。"
LangString OldNotRemoved ${LANG_ENGLISH} "The installed ${NAME} in $0 could not be removed. Close ${NAME} if it is running and try again."
LangString OldNotRemoved ${LANG_SIMPCHINESE} "无法删除 $0 中已安装的 ${NAME}。如果 ${NAME} 正在运行，请关闭后重试。"

; --- the installer ----------------------------------------------------------------------------

Section "$(SecProgramName)" SecProgram
  SectionIn RO

  ; An install already there (here or where the last one went): its own uninstaller removes
  ; exactly its files, keeping the settings, the record and the cache; it stays in place (_?=).
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == ""
  ${OrIfNot} ${FileExists} "$0\${UNINSTALLER}"
    StrCpy $0 "$INSTDIR"
  ${EndIf}
  ${If} ${FileExists} "$0\${UNINSTALLER}"
    DetailPrint "$0\${UNINSTALLER} /S /upgrade"
    ClearErrors
    ExecWait '"$0\${UNINSTALLER}" /S /upgrade _?=$0' $1
    ${If} ${Errors}
    ${OrIf} $1 != 0
      MessageBox MB_OK|MB_ICONSTOP "$(OldNotRemoved)" /SD IDOK
      Abort
    ${EndIf}
    Delete "$0\${UNINSTALLER}"
    RMDir "$0"
  ${EndIf}

  SetOutPath "$INSTDIR"
  File /r "${SOURCE}\*.*"
  FileOpen $1 "$INSTDIR\${MARKER}" w
  FileWrite $1 "This file tells ${NAME} that it is installed: it keeps its settings and records in %APPDATA%\${NAME}.$\r$\n"
  FileClose $1
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
!ifdef PUBLISHER
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
!endif
!ifdef WEBSITE
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${WEBSITE}"
!endif
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
  IntFmt $1 "0x%08X" $1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $1
SectionEnd

Section "$(SecDesktopName)" SecDesktop
  CreateShortcut "$DESKTOP\${NAME}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "$(SecProgramDesc)"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "$(SecDesktopDesc)"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; --- the uninstaller --------------------------------------------------------------------------

Section "un.$(UnSecProgramName)" UnSecProgram
  SectionIn RO

  ; Exactly the files and folders the installer put here; a folder is removed only once empty,
  ; so whatever else the user put in the install folder stays.
  !include "${FILES}"
  Delete "$INSTDIR\${MARKER}"
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$DESKTOP\${NAME}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"

  ; The prepared pictures (a cache) go with the program, but not when an upgrade removes it.
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/upgrade" $1
  ${If} ${Errors}
  ${AndIf} "$LOCALAPPDATA" != ""
    RMDir /r "${CACHE_FOLDER}"
  ${EndIf}
SectionEnd

; Not ticked unless the user ticks it; /S never does.
Section /o "un.$(UnSecDataName)" UnSecData
  ${If} "$APPDATA" != ""
    RMDir /r "${DATA_FOLDER}"
  ${EndIf}
SectionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${UnSecProgram} "$(UnSecProgramName)"
  !insertmacro MUI_DESCRIPTION_TEXT ${UnSecData} "$(UnSecDataDesc)"
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END
