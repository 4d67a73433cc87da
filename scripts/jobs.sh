# Sourced by the scripts: how many compilers and tests run side by side. CMAKE_BUILD_PARALLEL_LEVEL
# (which cmake --build honours by itself) limits it on a shared or small machine; every processor else.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs
