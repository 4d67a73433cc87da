# The resources every Windows program carries: the icon, a version record and a manifest (common
# controls 6, DPI awareness, the Windows versions it is written for).
#
# The icon is packaging/icons' images at each size Windows draws it, as one .ico.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TEMPRAVOX_ICON_FILE ${CMAKE_BINARY_DIR}/packaging/tempravox.ico)
set(icon_images)
foreach(size 16 32 48 64 128 256)
    list(APPEND icon_images ${PROJECT_SOURCE_DIR}/packaging/icons/tempravox-${size}.png)
endforeach()
add_custom_command(OUTPUT ${TEMPRAVOX_ICON_FILE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/packaging/windows/make_ico.py ${TEMPRAVOX_ICON_FILE}
            ${icon_images}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/windows/make_ico.py ${icon_images}
    COMMENT "Program icon")
add_custom_target(tempravox_icon DEPENDS ${TEMPRAVOX_ICON_FILE})

# 1.07 -> 1,7,0,0 and 1.7.0.0
math(EXPR minor "${PROJECT_VERSION_MINOR}")
set(TEMPRAVOX_FILE_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${minor},0,0")
set(TEMPRAVOX_FILE_VERSION_DOTTED "${PROJECT_VERSION_MAJOR}.${minor}.0.0")

# tempravox_windows_resources(<target> <description>)
function(tempravox_windows_resources target description)
    set(TEMPRAVOX_PROGRAM ${target})
    set(TEMPRAVOX_DESCRIPTION ${description})
    set(dir ${CMAKE_BINARY_DIR}/packaging/${target})
    set(TEMPRAVOX_MANIFEST_FILE ${dir}/${target}.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in ${TEMPRAVOX_MANIFEST_FILE} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${dir}/${target}.rc @ONLY)
    set_source_files_properties(${dir}/${target}.rc PROPERTIES
        OBJECT_DEPENDS "${TEMPRAVOX_ICON_FILE};${TEMPRAVOX_MANIFEST_FILE}")
    target_sources(${target} PRIVATE ${dir}/${target}.rc)
    add_dependencies(${target} tempravox_icon)
endfunction()
