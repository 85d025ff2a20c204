; The per-user installer. Built by the windows_packages target, which passes
;   -DVERSION=x.y.z -DSTAGE=<folder with the programs> -DICON=<rukt.ico> -DOUTFILE=<setup.exe>
; It needs no administrator rights: everything goes into the user's own folders and HKCU.
; The installer never ships RUKT.CFG, so an upgrade leaves the user's settings as they are.

; A 64-bit installer for 64-bit programs: it also runs where no 32-bit layer is installed.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!define APP "RUK Tolvane"
!define PUBLISHER "RUK Tolvane developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\RUK Tolvane"
!define SHORTCUT "$SMPROGRAMS\${APP}.lnk"

Name "${APP} ${VERSION}"
BrandingText "${APP} ${VERSION}"
OutFile "${OUTFILE}"
; The user's own programs folder (FOLDERID_UserProgramFiles); an earlier install's folder wins.
InstallDir "$LOCALAPPDATA\Programs\${APP}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

!include MUI2.nsh
!include FileFunc.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Japanese"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductName" "${APP}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileDescription" "${APP} セットアップ"
VIAddVersionKey /LANG=${LANG_JAPANESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "LegalCopyright" "${PUBLISHER}"

Section "-Programs"
  ; The shortcut's working folder is the output folder: the program's start folder, which
  ; holds ruk.exe and RUKT.CFG, is then the install folder.
  SetOutPath "$INSTDIR"
  File "${STAGE}/rukt.exe"
  File "${STAGE}/ruk.exe"
  File "${STAGE}/Rukt.hlp"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; --menu: the folder list opens on the user's Pictures, never on the install folder.
  CreateShortcut "${SHORTCUT}" "$INSTDIR\rukt.exe" "--menu" "$INSTDIR\rukt.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\rukt.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function StartProgram
  SetOutPath "$INSTDIR"
  Exec '"$INSTDIR\rukt.exe"'
FunctionEnd

Section "un.プログラム" SectionPrograms
  SectionIn RO
  Delete "${SHORTCUT}"
  Delete "$INSTDIR\rukt.exe"
  Delete "$INSTDIR\ruk.exe"
  Delete "$INSTDIR\Rukt.hlp"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd

; Off unless the user ticks it, so a silent uninstall keeps the settings.
Section /o "un.設定 (RUKT.CFG)" SectionSettings
  Delete "$INSTDIR\RUKT.CFG"
  RMDir "$INSTDIR"
SectionEnd

LangString DescriptionPrograms ${LANG_JAPANESE} "rukt.exe、ruk.exe、ヘルプ、スタートメニューの項目を削除します。"
LangString DescriptionSettings ${LANG_JAPANESE} "保存された設定 RUKT.CFG も削除します。残しておくと、もう一度インストールしたときに同じ設定で始まります。"

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionPrograms} $(DescriptionPrograms)
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionSettings} $(DescriptionSettings)
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END
