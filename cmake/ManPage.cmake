# tempravox_add_man_page(<program> <section> [COMPONENT <component>]): the page
# docs/man/<program>.<section>, with @PROJECT_VERSION@ filled in and compressed as Debian wants it,
# installed under share/man in the program's package. Called beside the program's install(TARGETS ...).
include(GNUInstallDirs)

function(tempravox_add_man_page program section)
    cmake_parse_arguments(ARG "" "COMPONENT" "" ${ARGN})
    if(NOT ARG_COMPONENT)
        set(ARG_COMPONENT ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME})
    endif()
    if(WIN32)
        return()  # Windows programs carry their help in --help and the README
    endif()
    set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${program}.${section})
    configure_file(${PROJECT_SOURCE_DIR}/docs/man/${program}.${section} ${page} @ONLY)
    add_custom_command(OUTPUT ${page}.gz
        COMMAND gzip -9 -n -c ${page} > ${page}.gz
        DEPENDS ${page}
        COMMENT "Manual page ${program}(${section})")
    add_custom_target(${program}_man_page ALL DEPENDS ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${ARG_COMPONENT})
endfunction()
