# libmicrohttpd for the Windows cross build, for which mingw-w64 has no package: the static library that
# windows-microhttpd.sh builds from Debian's source of the machine's libmicrohttpd-dev, without TLS.
set(TEMPRAVOX_WINDOWS_MICROHTTPD /var/tmp/tempravox-windows-microhttpd CACHE PATH
    "Where cmake/windows-microhttpd.sh keeps libmicrohttpd for the Windows build")
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/windows-microhttpd.sh ${TEMPRAVOX_WINDOWS_MICROHTTPD}
    OUTPUT_VARIABLE microhttpd_folder OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake/windows-microhttpd.sh could not build libmicrohttpd for the Windows build")
endif()
add_library(tempravox_microhttpd STATIC IMPORTED GLOBAL)
set_target_properties(tempravox_microhttpd PROPERTIES IMPORTED_LOCATION ${microhttpd_folder}/lib/libmicrohttpd.a)
target_include_directories(tempravox_microhttpd SYSTEM INTERFACE ${microhttpd_folder}/include)
target_link_libraries(tempravox_microhttpd INTERFACE ws2_32)
add_library(tempravox::microhttpd ALIAS tempravox_microhttpd)
