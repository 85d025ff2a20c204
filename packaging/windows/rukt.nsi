; The per-user installer. Built by the windows_packages target, which passes
;   -DVERSION=x.y.z -DSTAGE=<folder with the programs> -DICON=<rukt.ico> -DOUTFILE=<setup.exe>
; and, to sign the uninstaller and the installer, -DSIGN=<a command signing the file "%1">.
; It needs no administrator rights: everything goes into the user's own folders and HKCU.
; The installer never ships RUKT.CFG, so an upgrade leaves the user's settings as they are.

; A 64-bit installer for 64-bit programs: it also runs where no 32-bit layer is installed.
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma
!ifdef SIGN
  !uninstfinalize '${SIGN}'
  !finalize '${SIGN}'
!endif

!define APP "RUK Tolvane"
!define PUBLISHER "RUK Tolvane developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\RUK Tolvane"
!define SHORTCUT "$SMPROGRAMS\${APP}.lnk"
; How the Start-menu entry and the finish page start the window: --menu opens the folder
; list on the user's Pictures, never on the install folder.
!define START_ARGS "--menu"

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

; A running program's file cannot be opened for writing (its image holds it without write
; sharing), while it can still be renamed: writing is what tells. Sets $R0 to the name of
; the first program in the install folder that runs, or to "".
!macro ProgramChecks un
Function ${un}RunningProgram
  Push $0
  StrCpy $R0 ""
  IfFileExists "$INSTDIR\rukt.exe" 0 window_free
    ClearErrors
    FileOpen $0 "$INSTDIR\rukt.exe" a
    IfErrors 0 +3
      StrCpy $R0 "rukt.exe"
      Goto done
    FileClose $0
  window_free:
  IfFileExists "$INSTDIR\ruk.exe" 0 done
    ClearErrors
    FileOpen $0 "$INSTDIR\ruk.exe" a
    IfErrors 0 +3
      StrCpy $R0 "ruk.exe"
      Goto done
    FileClose $0
  done:
  Pop $0
FunctionEnd

; Asks the user to close the programs until none runs. Cancel, which is also the answer of
; a silent run, ends the setup before anything is changed, with exit code 2.
Function ${un}CloseProgramsFirst
  again:
    Call ${un}RunningProgram
    StrCmp $R0 "" done
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(ProgramRunning)" /SD IDCANCEL IDRETRY again
    SetErrorLevel 2
    Quit
  done:
FunctionEnd
!macroend
!insertmacro ProgramChecks ""
!insertmacro ProgramChecks "un."

; Asked before the pages, for the folder of an earlier install, and again before the files
; are written, for the folder chosen and for a program started meanwhile.
Function .onInit
  Call CloseProgramsFirst
FunctionEnd

Section "-Programs"
  Call CloseProgramsFirst
  ; The shortcut's working folder is the output folder: the program's start folder, which
  ; holds ruk.exe and RUKT.CFG, is then the install folder.
  SetOutPath "$INSTDIR"
  File "${STAGE}/rukt.exe"
  File "${STAGE}/ruk.exe"
  File "${STAGE}/Rukt.hlp"
  File "${STAGE}/LICENSE.txt"
  File "${STAGE}/THIRD-PARTY-NOTICES.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "${SHORTCUT}" "$INSTDIR\rukt.exe" "${START_ARGS}" "$INSTDIR\rukt.exe" 0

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
  Exec '"$INSTDIR\rukt.exe" ${START_ARGS}'
FunctionEnd

Function un.onInit
  Call un.CloseProgramsFirst
FunctionEnd

Section "un.プログラム" SectionPrograms
  SectionIn RO
  ; Asked again: the program may have been started while the pages were shown.
  Call un.CloseProgramsFirst
  Delete "$INSTDIR\rukt.exe"
  Delete "$INSTDIR\ruk.exe"
  Delete "$INSTDIR\Rukt.hlp"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  ; The entry and the uninstaller go only with the programs, so what is left can still be
  ; uninstalled.
  IfFileExists "$INSTDIR\rukt.exe" programs_left
  IfFileExists "$INSTDIR\ruk.exe" programs_left
  IfFileExists "$INSTDIR\Rukt.hlp" programs_left
  Delete "${SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Return
  programs_left:
    MessageBox MB_OK|MB_ICONSTOP "$(ProgramsLeft)" /SD IDOK
    SetErrorLevel 2
    Abort
SectionEnd

; Off unless the user ticks it, so a silent uninstall keeps the settings.
Section /o "un.設定 (RUKT.CFG)" SectionSettings
  Delete "$INSTDIR\RUKT.CFG"
  RMDir "$INSTDIR"
SectionEnd

LangString ProgramRunning ${LANG_JAPANESE} "RUK Tolvane ($R0) が実行中です。$\r$\n$\r$\nRUK Tolvane を終了してから「再試行」を押して下さい。「キャンセル」を押すと、何も変更せずに終わります。"
LangString ProgramsLeft ${LANG_JAPANESE} "$INSTDIR の中に、削除できないファイルが残りました。$\r$\n$\r$\nRUK Tolvane や、そのファイルを開いているプログラムを終了してから、もう一度アンインストールして下さい。インストールされているアプリの一覧の項目は、それまで残しておきます。"
LangString DescriptionPrograms ${LANG_JAPANESE} "rukt.exe、ruk.exe、ヘルプ、スタートメニューの項目を削除します。"
LangString DescriptionSettings ${LANG_JAPANESE} "保存された設定 RUKT.CFG も削除します。残しておくと、もう一度インストールしたときに同じ設定で始まります。"

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionPrograms} $(DescriptionPrograms)
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionSettings} $(DescriptionSettings)
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END
