@echo off
rem board-hook.bat: the board runs Huemark on a message through this file.
rem   board-hook.bat MESSAGEFILE SETTINGSFILE
rem Set BOARD to the board's working directory and HUEMARK to the program.
rem The status Huemark ends with is the status of this file, for the board
rem to act on (0 done, 1 and 2 not a message, 3 no taglines, 255 stopped,
rem any other a failure code; see huemark.txt).
rem
rem A board that can call C:\huemark\huemark.exe itself had better do so:
rem at Ctrl-C, cmd asks "Terminate batch job (Y/N)?" once Huemark has
rem ended, and answered Y it ends this file before the last line, with a
rem status of its own instead of Huemark's 255.
setlocal
set BOARD=C:\BBS
set HUEMARK=C:\huemark\huemark.exe
rem The board's working directory, on its own drive too (/d); a directory
rem that is not there is a path not found, 3.
if not exist "%BOARD%\" exit /b 3
cd /d "%BOARD%"
rem The two paths go on as the board gave them; Huemark splits its command
rem line at blanks itself and takes quotes as part of a name.
"%HUEMARK%" %1 %2
exit /b %ERRORLEVEL%
