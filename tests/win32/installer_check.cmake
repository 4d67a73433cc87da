# cmake -DEMULATOR=... -DPREFIX=<wine prefix> -DINSTALLER=<setup.exe> -DPROGRAMS="a.exe;b.exe" -P this
# Installs silently for the user alone, then for everyone, into the build's Wine prefix; checks the
# programs, the Start-menu entry and the uninstaller each time; uninstalls, and checks
# that nothing of it is left.
function(check_installed mode folder menu)
    foreach(program ${PROGRAMS} uninstall.exe)
        if(NOT EXISTS ${folder}/${program})
            message(FATAL_ERROR "${mode}: ${folder}/${program} was not installed")
        endif()
    endforeach()
    if(NOT EXISTS ${menu}/Tempravox.lnk)
        message(FATAL_ERROR "${mode}: no Start-menu entry in ${menu}")
    endif()
endfunction()

function(install_and_remove mode folder menu)
    execute_process(COMMAND ${EMULATOR} ${INSTALLER} /S /${mode} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${mode}: the installer exited with ${status}")
    endif()
    check_installed(${mode} ${folder} ${menu})
    execute_process(COMMAND ${EMULATOR} ${folder}/uninstall.exe /S /${mode} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${mode}: the uninstaller exited with ${status}")
    endif()
    # The uninstaller runs on from a copy of itself, which deletes the original; it has done when the
    # folder is gone.
    foreach(attempt RANGE 100)
        if(NOT EXISTS ${folder})
            break()
        endif()
        execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.2)
    endforeach()
    foreach(left ${PROGRAMS} README.txt COPYRIGHT.txt)
        if(EXISTS ${folder}/${left})
            message(FATAL_ERROR "${mode}: ${folder}/${left} was left behind")
        endif()
    endforeach()
    if(EXISTS ${menu}/Tempravox.lnk)
        message(FATAL_ERROR "${mode}: the Start-menu entry was left behind")
    endif()
endfunction()

file(GLOB users LIST_DIRECTORIES true ${PREFIX}/drive_c/users/*)
list(FILTER users EXCLUDE REGEX "/Public$")
list(GET users 0 home)
install_and_remove(CurrentUser ${home}/AppData/Local/Programs/Tempravox
    "${home}/AppData/Roaming/Microsoft/Windows/Start Menu/Programs")
install_and_remove(AllUsers "${PREFIX}/drive_c/Program Files/Tempravox"
    "${PREFIX}/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs")
