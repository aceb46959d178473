# 32-bit Windows (PE32, Intel 80386): the program's own target.
set(MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
# SSE2 arithmetic, as on x86-64: the x87 registers' wider range and precision would make
# this program's doubles differ from every other build's. Windows keeps the stack only
# 4-byte aligned, so it is realigned where SSE needs it.
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
