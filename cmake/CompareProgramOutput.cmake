# cmake -DPROGRAM=... [-DEMULATOR=...] [-DARGS=a;b] [-DINPUT=file] -DEXPECTED=file -DOUTPUT=file -P this
# Runs PROGRAM (through EMULATOR when given) with ARGS and INPUT as its argument, and fails unless it
# exits 0 and its standard output is EXPECTED, byte for byte.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGS} ${INPUT}
    OUTPUT_FILE ${OUTPUT} ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} exited with ${status}: ${errors}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${EXPECTED} RESULT_VARIABLE different)
if(different)
    message(FATAL_ERROR "${OUTPUT} differs from ${EXPECTED}")
endif()
