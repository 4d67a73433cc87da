# SQLite for the Windows cross build, for which mingw-w64 has no package: the amalgamation that
# windows-sqlite.sh makes from Debian's source of the machine's libsqlite3-dev, compiled here as a static
# library under the name find_package(SQLite3) gives on Linux.
set(TEMPRAVOX_WINDOWS_SQLITE /var/tmp/tempravox-windows-sqlite CACHE PATH
    "Where cmake/windows-sqlite.sh keeps SQLite's amalgamation for the Windows build")
execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/windows-sqlite.sh ${TEMPRAVOX_WINDOWS_SQLITE}
    OUTPUT_VARIABLE sqlite_amalgamation OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake/windows-sqlite.sh could not make SQLite for the Windows build")
endif()
enable_language(C)
add_library(tempravox_sqlite3 STATIC ${sqlite_amalgamation}/sqlite3.c)
# Threads may share the library; no extension is ever loaded; a double-quoted word is a name, never a
# string. SQLite's own code is not held to the project's warnings.
target_compile_definitions(tempravox_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DQS=0
                                                     SQLITE_DEFAULT_MEMSTATUS=0)
target_compile_options(tempravox_sqlite3 PRIVATE -w)
target_include_directories(tempravox_sqlite3 SYSTEM INTERFACE ${sqlite_amalgamation})
add_library(SQLite::SQLite3 ALIAS tempravox_sqlite3)
