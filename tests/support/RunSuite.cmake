# Runs one QTest suite built for Windows (through EMULATOR, Wine, when cross-compiling) with its
# report written to REPORT, prints the report and fails unless the suite ended well and the report
# counts no failure: under Wine the suite's own output reaches the debugger's log, not the console.
# The suite's console output goes to a file as well, never to CTest's pipe, which the Wine
# processes it starts would otherwise hold open after it ended.
# Usage: cmake -DEMULATOR=... -DSUITE=tst_x.exe -DREPORT=tst_x.txt -P RunSuite.cmake
file(REMOVE "${REPORT}" "${REPORT}.console")
execute_process(COMMAND ${EMULATOR} "${SUITE}" -o "${REPORT},txt" RESULT_VARIABLE result
                INPUT_FILE /dev/null OUTPUT_FILE "${REPORT}.console" ERROR_FILE "${REPORT}.console")
if(EXISTS "${REPORT}.console")
    file(READ "${REPORT}.console" console)
    if(NOT console STREQUAL "")
        message("${console}")
    endif()
endif()
if(NOT EXISTS "${REPORT}")
    message(FATAL_ERROR "${SUITE} wrote no report (exit ${result})")
endif()
file(READ "${REPORT}" report)
message("${report}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${SUITE} exited with ${result}")
endif()
if(NOT report MATCHES "\nTotals: [0-9]+ passed, 0 failed, [0-9]+ skipped")
    message(FATAL_ERROR "${SUITE} reports failures or no totals")
endif()
