; The Windows installer of the desk, made by scripts/build-windows.sh from the portable folder:
;   makensis -DVERSION=0.1.0 -DSOURCE=build-windows\ctprint -DFILES=files.nsh -DOUTFILE=setup.exe ctprint.nsi
; NSIS rather than an MSI from wixl: wixl (msitools 0.101) cannot run a program at install time (no
; custom actions), which the group, `ctprint-admin init` and the backup task need, and an NSIS installer
; is one file that also runs silently (/S) and under Wine.
; It installs the programs to Program Files, the Start-menu entry and the uninstaller; creates the desk
; users' group ctprint, the settings and the database in ProgramData (ctprint-admin init --if-missing)
; and the daily backup task. The uninstaller removes the programs, the entry and the task, and leaves
; the settings, the database and its backups in ProgramData, and the group.

; A 64-bit installer for the 64-bit programs: it runs where they run, and under wine64 alone.
Target amd64-unicode
ManifestSupportedOS all
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define PRODUCT "停车票据打印软件"
!define GATE "停车出口验票"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ctprint"
!define BACKUP_TASK "ctprint backup"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\ctprint"
BrandingText "ctprint ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "ctprint"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "ctprint"

!define MUI_FINISHPAGE_RUN "$INSTDIR\ctprint.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

Var settings

Function .onInit
    SetRegView 64
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section "Install"
    ; The machine's Start menu and ProgramData, for every user of the desk.
    SetShellVarContext all
    StrCpy $settings "$APPDATA\ctprint\ctprint.ini"
    SetOutPath "$INSTDIR"
    File /r "${SOURCE}\*.*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\ctprint.exe"
    CreateShortcut "$SMPROGRAMS\${GATE}.lnk" "$INSTDIR\ctprint-gate.exe"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "ctprint"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\ctprint.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0

    ; The group is left as it is when it exists; then init gives it the settings and the database, or
    ; says what keeps it from doing so, which the installation then shows and the documentation repeats.
    nsExec::ExecToLog 'net localgroup ctprint /add /comment:"Desk users of ${PRODUCT}"'
    Pop $0
    nsExec::ExecToLog '"$INSTDIR\ctprint-admin.exe" --settings "$settings" init --if-missing'
    Pop $0
    ${If} $0 != 0
        MessageBox MB_ICONEXCLAMATION "ctprint-admin init did not finish (exit code $0); see the details, then \
            run it again in a command prompt run as administrator:$\r$\n\
            $\"$INSTDIR\ctprint-admin.exe$\" init" /SD IDOK
    ${EndIf}
    ; As the Debian package's timer: a dated copy every night, by the system account.
    nsExec::ExecToLog 'schtasks /create /f /tn "${BACKUP_TASK}" /sc daily /st 03:30 /ru SYSTEM \
        /tr "\"$INSTDIR\ctprint-admin.exe\" --settings \"$settings\" backup --dated"'
    Pop $0
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    nsExec::ExecToLog 'schtasks /delete /f /tn "${BACKUP_TASK}"'
    Pop $0
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$SMPROGRAMS\${GATE}.lnk"
    ; The files the installer put there, by name, so that nothing else in the folder is touched.
    !include "${FILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
