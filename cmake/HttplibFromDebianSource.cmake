# cpp-httplib for the Windows cross build: the header-only httplib.h that windows-httplib.sh takes from
# Debian's source of the machine's libcpp-httplib-dev (whose own header holds only the declarations of
# its Linux library). Plain HTTP on Winsock: no TLS and no compression, as on Linux.
set(TEMPRAVOX_WINDOWS_HTTPLIB /var/tmp/tempravox-windows-httplib CACHE PATH
    "Where cmake/windows-httplib.sh keeps cpp-httplib's header for the Windows build")
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/windows-httplib.sh ${TEMPRAVOX_WINDOWS_HTTPLIB}
    OUTPUT_VARIABLE httplib_folder OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake/windows-httplib.sh could not fetch cpp-httplib for the Windows build")
endif()
add_library(tempravox_httplib INTERFACE)
# SYSTEM: the library's own code is not held to the project's warnings. Windows 7's Winsock is all the
# programs may count on.
target_include_directories(tempravox_httplib SYSTEM INTERFACE ${httplib_folder})
target_compile_definitions(tempravox_httplib INTERFACE _WIN32_WINNT=0x0601)
target_link_libraries(tempravox_httplib INTERFACE ws2_32)
add_library(tempravox::httplib ALIAS tempravox_httplib)
