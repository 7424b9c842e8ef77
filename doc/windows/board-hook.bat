@echo off
rem board-hook.bat: the board runs Huemark on a message through this file.
rem   board-hook.bat MESSAGEFILE SETTINGSFILE
rem Set BOARD to the board's working directory and HUEMARK to the program.
rem The status Huemark ends with is the status of this file, for the board
rem to act on (0 done, 1 and 2 not a message, 3 no taglines or a path not
rem found, 255 stopped, any other a failure code; see huemark.txt).
rem
rem A board that can call C:\huemark\huemark.exe itself had better do so:
rem at Ctrl-C, cmd asks "Terminate batch job (Y/N)?" once Huemark has
rem ended, and answered Y it ends this file before the last line, with a
rem status of its own instead of Huemark's 255.
setlocal
set BOARD=C:\BBS
set HUEMARK=C:\huemark\huemark.exe
rem A HUEMARK that names no file and a BOARD it cannot change to end with
rem status 3 (path not found), the message untouched, and a line on the
rem standard error that says which to set.
if not exist "%HUEMARK%" goto no_program
rem The board's working directory, on its own drive too (/d). cd sets
rem ERRORLEVEL when it fails and leaves it as it was when it works, so it
rem is set to 0 first ("call" with nothing to call).
(call )
cd /d "%BOARD%" 2>nul
if errorlevel 1 goto no_board
rem The two paths go on as the board gave them; Huemark splits its command
rem line at blanks itself and takes quotes as part of a name.
"%HUEMARK%" %1 %2
exit /b %ERRORLEVEL%

:no_program
>&2 echo board-hook.bat: there is no program %HUEMARK%: set HUEMARK in this file to the path of huemark.exe
exit /b 3

:no_board
>&2 echo board-hook.bat: cannot change to the board's directory %BOARD% (it is not there, or this account may not enter it): set BOARD in this file to the board's working directory
exit /b 3
