# A cross build for Windows runs its programs (the tests, their discovery, the smoke test) under Wine,
# through a wrapper that gives the build a prefix of its own.
find_program(TEMPRAVOX_WINE NAMES wine REQUIRED)
find_program(TEMPRAVOX_WINEBOOT NAMES wineboot REQUIRED)
find_program(TEMPRAVOX_WINESERVER NAMES wineserver REQUIRED
    PATHS /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine)
set(TEMPRAVOX_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE
    @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
