# CLI11 and nlohmann-json are header-only, so a cross build takes Debian's headers. Each is reached
# through a folder holding it alone: the rest of the machine's /usr/include (its C library among it)
# must stay out of the cross compiler's sight. A package file of the build's own stands in for each,
# so that find_package finds them as on Linux.
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
foreach(library CLI11:CLI11:CLI nlohmann_json:nlohmann_json:nlohmann)
    string(REPLACE ":" ";" parts ${library})
    list(GET parts 0 package)
    list(GET parts 1 target)
    list(GET parts 2 folder)
    file(MAKE_DIRECTORY ${host_headers}/include ${host_headers}/${package})
    if(EXISTS /usr/include/${folder} AND NOT EXISTS ${host_headers}/include/${folder})
        file(CREATE_LINK /usr/include/${folder} ${host_headers}/include/${folder} SYMBOLIC)
    endif()
    file(WRITE ${host_headers}/${package}/${package}Config.cmake "\
if(NOT TARGET ${package}::${target})
    add_library(${package}::${target} INTERFACE IMPORTED)
    target_include_directories(${package}::${target} SYSTEM INTERFACE ${host_headers}/include)
endif()
")
    set(${package}_DIR ${host_headers}/${package} CACHE PATH "" FORCE)
endforeach()
