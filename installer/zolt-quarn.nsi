; The Windows installer: a per-user install (no administrator) of the program and the WebView2
; loader into %LOCALAPPDATA%\Programs\ZOLT Quarn, a Start-menu shortcut that carries the program's
; AppUserModelID, an entry in "Apps", and an uninstaller that removes exactly what was placed and
; what the program made.
;
;   makensis -DVERSION=1.0.4 -DAPP_ID=<id> -DPROGRAM=<zolt-quarn.exe> -DLOADER=<WebView2Loader.dll>
;            -DOUTPUT=<setup.exe> zolt-quarn.nsi
Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "LogicLib.nsh"
!include "Win\COM.nsh"
!include "Win\Propkey.nsh"

!define PRODUCT "ZOLT Quarn"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"

Name "${PRODUCT}"
OutFile "${OUTPUT}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "LegalCopyright" "ZOLT"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

;  Makes the Start-menu shortcut at ${SHORTCUT} to the installed program, carrying the program's
; AppUserModelID (PKEY_AppUserModel_ID), so that Windows ties the shortcut, the taskbar entries
; and the notices to one program. CreateShortCut cannot set that property.
Function CreateProgramShortcut
  !insertmacro ComHlpr_CreateInProcInstance ${CLSID_ShellLink} ${IID_IShellLinkW} r0 ""
  ${If} $0 P<> 0
    ${IShellLink::SetPath} $0 '("$INSTDIR\zolt-quarn.exe")'
    ${IShellLink::SetWorkingDirectory} $0 '("$INSTDIR")'
    ${IUnknown::QueryInterface} $0 '("${IID_IPropertyStore}",.r1)'
    ${If} $1 P<> 0
      System::Call '*${SYSSTRUCT_PROPERTYKEY}(${PKEY_AppUserModel_ID})p.r2'
      System::Call '*(&w${NSIS_MAX_STRLEN} "${APP_ID}")p.r3'
      System::Call '*${SYSSTRUCT_PROPVARIANT}(${VT_LPWSTR},,p r3)p.r4'
      ${IPropertyStore::SetValue} $1 '($2,$4)'
      ${IPropertyStore::Commit} $1 ""
      System::Free $2
      System::Free $3
      System::Free $4
      ${IUnknown::Release} $1 ""
    ${EndIf}
    ${IUnknown::QueryInterface} $0 '("${IID_IPersistFile}",.r1)'
    ${If} $1 P<> 0
      ${IPersistFile::Save} $1 '("${SHORTCUT}",1)'
      ${IUnknown::Release} $1 ""
    ${EndIf}
    ${IUnknown::Release} $0 ""
  ${EndIf}
FunctionEnd

Section "Install"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "/oname=zolt-quarn.exe" "${PROGRAM}"
  File "/oname=WebView2Loader.dll" "${LOADER}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS"
  Call CreateProgramShortcut

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "ZOLT"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zolt-quarn.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The uninstaller runs as a copy of itself in a folder of its own under %TEMP%, so that it can
; remove uninstall.exe. Windows would remove that copy at the next start only for an administrator's
; uninstaller (delayed deletion is the machine's), and this one is the user's: a hidden command
; started now removes the folder once the copy has ended, a second from now and again a few seconds
; later (a plain sequence: Wine's cmd misreads redirections and quotes inside parentheses). Only a
; copy running from such a folder does this, never an uninstaller run in place.
Function un.RemoveOwnCopy
  StrCpy $0 "$TEMP\~nsu"
  StrLen $1 $0
  StrCpy $2 "$EXEDIR" $1
  ${If} $2 == $0
    SetOutPath "$TEMP"  ; the command's working folder, which must not be the one it removes
    ExecShell "open" "$SYSDIR\cmd.exe" \
      '/c ping -n 2 127.0.0.1 >nul & rd /s /q "$EXEDIR" & ping -n 5 127.0.0.1 >nul & rd /s /q "$EXEDIR"' \
      SW_HIDE
  ${EndIf}
FunctionEnd

; Only what the installer placed, by name: a folder the user chose keeps anything else in it. The
; web view's profile under %LOCALAPPDATA%\${PRODUCT} is the program's own, and goes too; the
; Programs folder and the Uninstall key go only when nothing else is in them.
Section "Uninstall"
  SetShellVarContext current
  Delete "${SHORTCUT}"
  Delete "$INSTDIR\zolt-quarn.exe"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$LOCALAPPDATA\Programs"
  RMDir /r "$LOCALAPPDATA\${PRODUCT}\WebView2"
  RMDir "$LOCALAPPDATA\${PRODUCT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Microsoft\Windows\CurrentVersion\Uninstall"
  Call un.RemoveOwnCopy
SectionEnd
